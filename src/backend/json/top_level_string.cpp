#include "backend/json/top_level_string.hpp"

#include "backend/json/utf8.hpp"

namespace quelvar::json {
namespace {

// The text without a character cut off at its end.
std::string_view whole_characters(std::string_view text) {
    std::size_t i = text.size();
    for (std::size_t back = 0; i > 0 && back < 4; ++back) {
        const auto b = static_cast<unsigned char>(text[i - 1]);
        if ((b & 0xC0) != 0x80) {
            // A lead byte: keep it when its sequence is complete.
            const std::size_t need = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC0 ? 2 : 1;
            return need > back + 1 ? text.substr(0, i - 1) : text;
        }
        --i;
    }
    return text;
}

}  // namespace

std::optional<std::string> top_level_string(std::string_view text, Source source, std::string_view name, bool head) {
    if (head) text = whole_characters(text);
    // Bytes read whole reject invalid UTF-8 inside strings; outside them any
    // byte above ASCII is a syntax fault anyway. So checking the whole text
    // first, then scanning it as text, judges it alike.
    if (source == Source::Bytes && !is_valid_utf8(text)) return std::nullopt;
    Reader r(text, Source::Text);
    // Skipped members must read as values would: numbers in range, escapes
    // that name characters.
    r.check_skipped_values();
    std::optional<std::string> found;
    // A head that ends before the object does answers the member read
    // before its end; any other fault answers none.
    auto stopped = [&]() -> std::optional<std::string> {
        if (!head) return std::nullopt;
        const Error e = r.take_error();
        if (r.cursor() >= r.end() || e.message.starts_with("EOF")) return found;
        return std::nullopt;
    };
    if (r.peek() != '{') return std::nullopt;
    if (!r.enter()) return std::nullopt;
    r.advance();
    bool first = true, more = true;
    while (true) {
        if (!r.next_member(first, more)) return stopped();
        if (!more) break;
        std::string_view key;
        if (!r.read_key(key) || !r.colon()) return stopped();
        if (key != name) {
            if (!r.skip_value()) return stopped();
        } else if (r.peek() == '"') {
            std::string value;
            if (!r.read_string(value)) return stopped();
            found = std::move(value);
        } else {
            // A later member of the same name replaces an earlier string.
            found.reset();
            if (!r.skip_value()) return stopped();
        }
    }
    r.advance();
    r.leave();
    if (!r.finish()) return std::nullopt;
    return found;
}

}  // namespace quelvar::json
