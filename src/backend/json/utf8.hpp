#pragma once
// UTF-8 checks for byte replies and the lossy decoding of reply texts.
#include <string>
#include <string_view>

namespace quelvar::json {

bool is_valid_utf8(std::string_view bytes);

// Every invalid sequence becomes U+FFFD (one per maximal invalid subpart).
std::string lossy_utf8(std::string_view bytes);

}  // namespace quelvar::json
