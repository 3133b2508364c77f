#pragma once
// The fixed description of the desktop program that the shell is built from:
// name, version, identifier, the one window, the embedded page and the icons.
// Built once at start and read-only afterwards.
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "backend/result.hpp"
#include "ui/assets.hpp"

namespace quelvar::ui {

// Names the web view's data folder, where the page's local storage lives; it
// must never change, or saved servers, theme and logo are lost.
inline constexpr std::string_view kApplicationId = "mx.quelvar.desktop";
inline constexpr std::string_view kProductName = "Quelvar";

struct WindowConfig {
    std::string label;
    std::string page;   // resolved against the embedded assets
    std::string title;
    int width = 0;      // inner size in logical pixels
    int height = 0;
};

struct IconImage {
    int size = 0;                         // square, in pixels
    std::span<const unsigned char> png;
};
using IconTable = std::span<const IconImage>;

struct AppContext {
    std::string product_name;
    std::string version;
    std::string identifier;
    std::vector<WindowConfig> windows;
    AssetTable assets;
    std::vector<IconImage> icons;  // empty: no window icon
};

// Fails when the assets cannot serve the window's page.
Result<AppContext> generated_context(AssetTable assets, IconTable icons);

}  // namespace quelvar::ui
