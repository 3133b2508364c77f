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

// Decodes UTF-8 leniently: each invalid sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace quelvar
