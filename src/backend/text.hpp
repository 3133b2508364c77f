#pragma once
// Small text helpers shared by the request roads and the commands.
#include <string>
#include <string_view>

namespace quelvar {

// Removes every Unicode white-space character (White_Space property) from both
// ends of a UTF-8 text.
std::string_view trim_unicode(std::string_view text);

// Replaces the first "{}" of `pattern` with `value`.
std::string fill(std::string_view pattern, std::string_view value);

// The value of one hexadecimal digit, or -1.
int hex_value(char c);

// The value of four hexadecimal digits (the first four of `digits`), or -1.
int hex4_value(std::string_view digits);

// The system's text for an errno value, with its number.
std::string os_error(int code);

}  // namespace quelvar
