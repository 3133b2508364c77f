#pragma once
// A JSON text with every character beyond ASCII written as its \u escape.
// The engine keeps an all-ASCII text in one byte per character: the page's
// pieces then cost half as much to make, to carry and to hold, and the shell
// skips decoding them; the value the page parses is the same.
#include <string>
#include <string_view>

namespace quelvar::app {

// Whether `text` has a byte beyond ASCII.
bool beyond_ascii(std::string_view text);

// `json` with its characters beyond ASCII escaped. Only valid UTF-8 is
// escaped; a byte that begins no valid sequence is kept as it is.
std::string ascii_json(std::string_view json);

}  // namespace quelvar::app
