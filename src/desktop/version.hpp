#pragma once
#include <string_view>

namespace quelvar::desktop {

// The client's version: answered to the page and carried by the application context.
inline constexpr std::string_view kVersion = "1.0.0";

}  // namespace quelvar::desktop
