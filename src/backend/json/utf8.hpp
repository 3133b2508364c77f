#pragma once
// UTF-8 checks for byte replies, the lossy decoding of reply texts, and the
// ASCII form of a JSON text.
#include <string>
#include <string_view>

namespace quelvar::json {

bool is_valid_utf8(std::string_view bytes);

// Every invalid sequence becomes U+FFFD (one per maximal invalid subpart).
std::string lossy_utf8(std::string_view bytes);

// Whether `text` has a byte beyond ASCII.
bool beyond_ascii(std::string_view text);

// `json` with every valid character beyond ASCII written as its \u escape (a
// surrogate pair beyond the basic plane); a byte that begins no valid
// sequence is kept as it is. The value a reader gets is the same.
std::string ascii_json(std::string_view json);

// Appends one code point as UTF-8.
void append_utf8(std::string& out, char32_t cp);

// Appends the \u escape of one UTF-16 code unit.
void append_unicode_escape(std::string& out, unsigned unit);

}  // namespace quelvar::json
