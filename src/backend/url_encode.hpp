#pragma once
// Percent-encoding and -decoding with the URL Standard's encode sets.
#include <string>
#include <string_view>

namespace quelvar::url_detail {

enum class EncodeSet { C0Control, Fragment, Query, SpecialQuery, Path, Userinfo };

bool in_encode_set(unsigned char c, EncodeSet set);
void percent_encode_append(std::string& out, std::string_view bytes, EncodeSet set);
std::string percent_encode(std::string_view bytes, EncodeSet set);
std::string percent_decode(std::string_view text);

}  // namespace quelvar::url_detail
