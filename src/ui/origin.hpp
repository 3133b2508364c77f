#pragma once
// The page's own origin and what the window may do with addresses: the
// window stays on the application origin, bridge calls come only from it,
// and new-window links of a few schemes go to the system's default handler.
#include <optional>
#include <string>
#include <string_view>

namespace quelvar::ui {

inline constexpr std::string_view kAppScheme = "quelvar";
inline constexpr std::string_view kAppOrigin = "quelvar://app";
inline constexpr std::string_view kAppStartUri = "quelvar://app/index.html";

// The raw (still percent-encoded) path of an address on the application
// origin, without query or fragment; nullopt for any other address.
std::optional<std::string> app_request_path(std::string_view uri);

bool is_app_uri(std::string_view uri);

// Schemes that the link opener hands to the system: http, https, mailto, tel.
bool opener_accepts(std::string_view uri);

enum class Navigation { Allow, Block, OpenExternally };

// new_window: the page asked for another window (target "_blank",
// window.open); the program has one window, so such a request either goes to
// the system's handler or nowhere.
Navigation decide_navigation(std::string_view uri, bool new_window);

enum class Response { Show, Download, Block };

// What becomes of a document about to be shown in a frame. Only the
// application's own pages are shown; any other document in the top frame is
// one of the page's object addresses, saved as a download; a subframe shows
// nothing else, so no document of another origin (an object address in a
// sandboxed frame included) ever runs inside the window.
Response decide_response(std::string_view uri, bool main_frame);

}  // namespace quelvar::ui
