#pragma once
// Scripts the shell installs in the page before the page's own module runs:
// the bridge global `window.__QUELVAR__.core.invoke` and the link opener's
// click handler. Both keep the invoke key in their closure.
#include <string>
#include <string_view>

namespace quelvar::ui {

// Names of the script message handlers that carry page calls to the shell.
inline constexpr std::string_view kInvokeHandler = "quelvar";
inline constexpr std::string_view kOpenerHandler = "quelvar_opener";

// The script text with the key written in; the key is hex digits only.
std::string page_scripts(std::string_view invoke_key);

}  // namespace quelvar::ui
