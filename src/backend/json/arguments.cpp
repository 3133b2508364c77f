/*
 * Splits one JSON object into its members without decoding the values: each is skipped, and the
 * stretch the cursor passed over is kept as a view, so the caller's text must outlive the result.
 * A failure at any point, even after the closing brace, discards the members gathered so far.
 */
#include "backend/json/api.hpp"

#include <string>
#include <unordered_map>

namespace quelvar::json {

Result<RawMembers, Error> object_members(std::string_view text) {
    Reader r(text, Source::Text);
    // The split must refuse what reading the whole object would.
    r.check_skipped_values();
    RawMembers members;
    // Key -> its place in `members`, so that a repeated key is found at once.
    std::unordered_map<std::string, size_t> where;
    int c = r.peek();
    if (c != '{') {
        if (c == Reader::kEnd) r.fail_eof_value();
        else r.fail_invalid_type("a map");
        return fail(r.take_error());
    }
    r.enter();
    r.advance();
    bool first = true, more = true;
    while (true) {
        if (!r.next_member(first, more)) return fail(r.take_error());
        if (!more) break;
        std::string_view key;
        if (!r.read_key(key)) return fail(r.take_error());
        std::string name(key);
        if (!r.colon()) return fail(r.take_error());
        r.peek();
        const char* start = r.cursor();
        if (!r.skip_value()) return fail(r.take_error());
        std::string_view raw(start, static_cast<size_t>(r.cursor() - start));
        // In {"a":1,"b":2,"a":3} the second "a" finds place 0 already taken, so the result is a=3,
        // b=2.
        auto [place, added] = where.try_emplace(name, members.size());
        if (added)
            members.emplace_back(std::move(name), raw);
        else
            members[place->second].second = raw;
    }
    r.advance();
    r.leave();
    if (!r.finish()) return fail(r.take_error());
    return members;
}

}  // namespace quelvar::json
