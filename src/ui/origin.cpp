#include "ui/origin.hpp"

#include <array>
#include <cctype>

namespace quelvar::ui {
namespace {

std::string lower_ascii(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// The scheme of an absolute address, lower-cased; empty when it has none.
std::string scheme_of(std::string_view uri) {
    const size_t colon = uri.find(':');
    if (colon == std::string_view::npos || colon == 0) return {};
    std::string_view s = uri.substr(0, colon);
    if (!std::isalpha(static_cast<unsigned char>(s[0]))) return {};
    for (char c : s) {
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '+' && c != '-' && c != '.') return {};
    }
    return lower_ascii(s);
}

}  // namespace

std::optional<std::string> app_request_path(std::string_view uri) {
    // WebKit hands over addresses already normalised by its URL parser, so the
    // scheme and host are lower case and the authority carries no user or port.
    const std::string prefix = std::string(kAppOrigin);
    if (uri.substr(0, prefix.size()) != prefix) return std::nullopt;
    std::string_view rest = uri.substr(prefix.size());
    if (!rest.empty() && rest.front() != '/' && rest.front() != '?' && rest.front() != '#') return std::nullopt;
    const size_t end = rest.find_first_of("?#");
    std::string_view path = rest.substr(0, end);
    if (path.empty()) return std::string("/");
    return std::string(path);
}

bool is_app_uri(std::string_view uri) { return app_request_path(uri).has_value(); }

bool opener_accepts(std::string_view uri) {
    static constexpr std::array<std::string_view, 4> schemes{"http", "https", "mailto", "tel"};
    const std::string scheme = scheme_of(uri);
    for (std::string_view s : schemes) {
        if (scheme == s) return true;
    }
    return false;
}

Navigation decide_navigation(std::string_view uri, bool new_window) {
    if (new_window) return opener_accepts(uri) ? Navigation::OpenExternally : Navigation::Block;
    if (is_app_uri(uri)) return Navigation::Allow;
    // The page saves files through object addresses of its own origin; WebKit
    // turns such a navigation into a download.
    constexpr std::string_view blob = "blob:";
    if (uri.substr(0, blob.size()) == blob && is_app_uri(uri.substr(blob.size()))) return Navigation::Allow;
    return Navigation::Block;
}

Response decide_response(std::string_view uri, bool main_frame) {
    if (is_app_uri(uri)) return Response::Show;
    return main_frame ? Response::Download : Response::Block;
}

}  // namespace quelvar::ui
