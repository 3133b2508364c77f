#pragma once
// Where a word begins and ends in a UTF-8 text, by Unicode's classes: a
// letter, a combining mark (part of the letter it follows) or a decimal
// digit belongs to a word; anything else (punctuation, blanks of every kind,
// symbols, emoji, U+FFFD, a byte that begins no valid sequence) borders one.
#include <cstddef>
#include <string_view>

namespace quelvar::backend {

bool is_word_char(char32_t c);

// The character at text[i] (i < size), or a lone invalid byte there.
struct TextChar {
    char32_t value;
    std::size_t size;  // its bytes, at least 1
    bool word;
};
TextChar char_at(std::string_view text, std::size_t i);

// Whether the character that begins at text[i] belongs to a word; false at
// the end.
bool word_at(std::string_view text, std::size_t i);

// Whether the character that ends right before text[i] belongs to a word;
// false at the start.
bool word_before(std::string_view text, std::size_t i);

}  // namespace quelvar::backend
