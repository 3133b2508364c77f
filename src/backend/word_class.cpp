/*
 * Decodes UTF-8 one character at a time and tells word characters from borders. ASCII is answered
 * from a table built at compile time, other code points by their ICU general category. The lookups
 * on either side of a position both decode through char_at, so they agree on what a valid
 * character is.
 */
#include "backend/word_class.hpp"

#include <unicode/uchar.h>

#include <array>

namespace quelvar::backend {
namespace {

constexpr std::array<bool, 128> ascii_words() {
    std::array<bool, 128> t{};
    for (int c = 0; c < 128; ++c) t[c] = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    return t;
}
constexpr std::array<bool, 128> kAsciiWord = ascii_words();

bool continuation(unsigned char b) { return (b & 0xC0) == 0x80; }

}  // namespace

bool is_word_char(char32_t c) {
    // The table has 128 entries, so this test must guard the index.
    if (c < 128) return kAsciiWord[c];
    const auto mask = U_GET_GC_MASK(static_cast<UChar32>(c));
    return (mask & (U_GC_L_MASK | U_GC_M_MASK | U_GC_ND_MASK)) != 0;
}

TextChar char_at(std::string_view text, std::size_t i) {
    const auto b = static_cast<unsigned char>(text[i]);
    if (b < 0x80) return {b, 1, kAsciiWord[b]};
    const TextChar invalid{b, 1, false};
    std::size_t n;
    char32_t c;
    // C0 and C1 could begin only overlong forms; starting at C2 spares two-byte sequences the
    // range check below.
    if (b >= 0xC2 && b < 0xE0) n = 2, c = b & 0x1F;
    else if (b >= 0xE0 && b < 0xF0) n = 3, c = b & 0x0F;
    else if (b >= 0xF0 && b < 0xF5) n = 4, c = b & 0x07;
    else return invalid;
    if (i + n > text.size()) return invalid;
    for (std::size_t k = 1; k < n; ++k) {
        const auto next = static_cast<unsigned char>(text[i + k]);
        if (!continuation(next)) return invalid;
        // Each continuation byte adds six bits: C3 A9 gives 0x03, then 0x03 << 6 | 0x29 = 0xE9.
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are no characters.
    if ((n == 3 && c < 0x800) || (n == 4 && (c < 0x10000 || c > 0x10FFFF)) || (c >= 0xD800 && c < 0xE000)) {
        return invalid;
    }
    return {c, n, is_word_char(c)};
}

bool word_at(std::string_view text, std::size_t i) { return i < text.size() && char_at(text, i).word; }

bool word_before(std::string_view text, std::size_t i) {
    if (i == 0 || i > text.size()) return false;
    const auto last = static_cast<unsigned char>(text[i - 1]);
    if (last < 0x80) return kAsciiWord[last];
    // The lead byte is at most three continuation bytes back; the character
    // counts only when it ends exactly here.
    std::size_t start = i - 1;
    while (start > 0 && i - start < 4 && continuation(static_cast<unsigned char>(text[start]))) --start;
    const TextChar c = char_at(text, start);
    // In C3 A9 A9 with i = 3, start walks back to 0, but the character there ends at 2, so the
    // stray byte is a border.
    return start + c.size == i && c.word;
}

}  // namespace quelvar::backend
