#include <gio/gio.h>

#include "app/webview_gtk.hpp"
#include "ui/origin.hpp"

namespace quelvar::app {

void open_with_system(const std::string& uri) {
    if (!ui::opener_accepts(uri)) return;
    // The system's handler decides what opens it; a failure has nobody to be
    // shown to, as with any link the system cannot open.
    g_app_info_launch_default_for_uri_async(uri.c_str(), nullptr, nullptr, nullptr, nullptr);
}

}  // namespace quelvar::app
