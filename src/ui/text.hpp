#pragma once
// Small text helpers of the shell's portable side.
#include <string>
#include <string_view>

namespace quelvar::ui {

// Percent-decodes a URL path; "%" not followed by two hex digits stays as it
// is, and byte sequences that are not UTF-8 become U+FFFD.
std::string percent_decode_lossy(std::string_view text);

}  // namespace quelvar::ui
