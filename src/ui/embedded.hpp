#pragma once
// Tables generated at build time from the page build and the icon images;
// linked into the desktop program only.
#include "ui/assets.hpp"
#include "ui/context.hpp"

namespace quelvar::ui {

AssetTable embedded_assets();
IconTable embedded_icons();

}  // namespace quelvar::ui
