#pragma once
// The public root certificates built into the program (PEM), against which
// every HTTPS peer is verified.
#include <string_view>

namespace quelvar::http {

std::string_view root_certificates();

}  // namespace quelvar::http
