/*
 * Trims, fills and reads hexadecimal digits in text that may be malformed. The trim decodes UTF-8
 * strictly and stops at the first bytes that do not decode, leaving them in place. The digit
 * readers answer -1 for bad input, so a caller must test for it before using the value.
 */
#include "backend/text.hpp"

#include <cstdint>
#include <cstring>

namespace quelvar {
namespace {

bool is_white_space(char32_t c) {
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Length of a well-formed UTF-8 sequence at `i`, or 0 when the bytes there are
// not one.
std::size_t sequence_length(std::string_view s, std::size_t i, char32_t& cp) {
    auto b = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    unsigned char c = b(i);
    if (c < 0x80) {
        cp = c;
        return 1;
    }
    std::size_t n;
    char32_t min;
    // The lead byte's top bits give the length, and min is the smallest code point that needs that
    // many bytes.
    if ((c & 0xE0) == 0xC0) n = 2, cp = c & 0x1F, min = 0x80;
    else if ((c & 0xF0) == 0xE0) n = 3, cp = c & 0x0F, min = 0x800;
    else if ((c & 0xF8) == 0xF0) n = 4, cp = c & 0x07, min = 0x10000;
    else return 0;
    if (i + n > s.size()) return 0;
    for (std::size_t k = 1; k < n; ++k) {
        if ((b(i + k) & 0xC0) != 0x80) return 0;
        cp = (cp << 6) | (b(i + k) & 0x3F);
    }
    // Refuses overlong forms, surrogates and values past U+10FFFF: C0 A0 would decode to 0x20, a
    // space, but lies below its min of 0x80.
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return 0;
    return n;
}

}  // namespace

std::string_view trim_unicode(std::string_view text) {
    // Leading side: walk forward code point by code point.
    std::size_t start = 0;
    while (start < text.size()) {
        char32_t cp;
        std::size_t n = sequence_length(text, start, cp);
        if (n == 0 || !is_white_space(cp)) break;
        start += n;
    }
    // Trailing side: find the start of the last code point and test it.
    std::size_t end = text.size();
    while (end > start) {
        // Steps back over at most three continuation bytes to a possible lead byte. The sequence
        // found must end exactly at `end`: for a no-break space, C2 A0, k lands on C2 and n is 2,
        // while a stray continuation byte stops the trim.
        std::size_t k = end - 1;
        while (k > start && (static_cast<unsigned char>(text[k]) & 0xC0) == 0x80 && end - k < 4) --k;
        char32_t cp;
        std::size_t n = sequence_length(text, k, cp);
        if (n == 0 || k + n != end || !is_white_space(cp)) break;
        end = k;
    }
    return text.substr(start, end - start);
}

std::string fill(std::string_view pattern, std::string_view value) {
    std::string out(pattern);
    auto at = out.find("{}");
    // One replacement only, so a "{}" inside the value stays as text; a pattern without the mark
    // comes back unchanged.
    if (at != std::string::npos) out.replace(at, 2, value);
    return out;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

int hex4_value(std::string_view digits) {
    if (digits.size() < 4) return -1;
    int v = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const int d = hex_value(digits[k]);
        if (d < 0) return -1;
        // "00e9" ends as 14 * 16 + 9 = 233.
        v = v * 16 + d;
    }
    return v;
}

std::string os_error(int code) { return std::string(std::strerror(code)) + " (os error " + std::to_string(code) + ")"; }

}  // namespace quelvar
