#include "backend/json/top_level_string.hpp"

#include "backend/json/utf8.hpp"

namespace quelvar::json {

std::optional<std::string> top_level_string(std::string_view text, Source source, std::string_view name) {
    // Bytes read whole reject invalid UTF-8 inside strings; outside them any
    // byte above ASCII is a syntax fault anyway. So checking the whole text
    // first, then scanning it as text, judges it alike.
    if (source == Source::Bytes && !is_valid_utf8(text)) return std::nullopt;
    Reader r(text, Source::Text);
    // Skipped members must read as values would: numbers in range, escapes
    // that name characters.
    r.check_skipped_values();
    if (r.peek() != '{') return std::nullopt;
    if (!r.enter()) return std::nullopt;
    r.advance();
    std::optional<std::string> found;
    bool first = true, more = true;
    while (true) {
        if (!r.next_member(first, more)) return std::nullopt;
        if (!more) break;
        std::string_view key;
        if (!r.read_key(key) || !r.colon()) return std::nullopt;
        if (key != name) {
            if (!r.skip_value()) return std::nullopt;
        } else if (r.peek() == '"') {
            std::string value;
            if (!r.read_string(value)) return std::nullopt;
            found = std::move(value);
        } else {
            // A later member of the same name replaces an earlier string.
            found.reset();
            if (!r.skip_value()) return std::nullopt;
        }
    }
    r.advance();
    r.leave();
    if (!r.finish()) return std::nullopt;
    return found;
}

}  // namespace quelvar::json
