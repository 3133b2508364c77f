#pragma once
// Scripts the shell installs in the window's top frame before the page's own
// module runs. The page's bridge global `window.__QUELVAR__.core.invoke`
// lives in the page's world; the message handlers that reach the shell, the
// invoke key and the link opener's click handler live in a script world of
// their own, which no page script and no subframe can enter. The two halves
// speak through an event target that only they hold.
#include <cstddef>
#include <string>
#include <string_view>

namespace quelvar::ui {

// Names of the script message handlers that carry page calls to the shell,
// and of the script world in which alone they exist.
inline constexpr std::string_view kInvokeHandler = "quelvar";
inline constexpr std::string_view kOpenerHandler = "quelvar_opener";
inline constexpr std::string_view kBridgeWorld = "quelvar-bridge";

// The most one message between the page and the shell carries of a call's
// argument text, of a member sent as bytes, or of an answer: a larger call
// or answer crosses in pieces, so that no step holds either side for long.
// The shell's main thread turns each piece into a script string and hands it
// over at 10 to 40 ms a megabyte, more on a busy machine: a quarter of one
// keeps each step inside a frame, and the pieces of an answer asked for
// ahead are given a few milliseconds' worth per turn of its main loop.
inline constexpr std::size_t kBridgePieceBytes = std::size_t{1} << 18;

// The page's half: defines the bridge global. Holds no key.
std::string page_bridge_script();

// The private half, with the key written in; the key is hex digits only.
std::string private_bridge_script(std::string_view invoke_key);

}  // namespace quelvar::ui
