/*
 * Decodes the application's PNG icons and sets them on the window and as the default for other
 * windows, skipping images that fail to decode.
 */
#include "app/webview_gtk.hpp"

namespace quelvar::app {

void set_window_icons(GtkWindow* window, const ui::AppContext& app) {
    GList* list = nullptr;
    for (const ui::IconImage& icon : app.icons) {
        GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type("png", nullptr);
        if (!loader) break;
        const bool written = gdk_pixbuf_loader_write(loader, icon.png.data(), icon.png.size(), nullptr);
        const bool closed = gdk_pixbuf_loader_close(loader, nullptr);
        GdkPixbuf* pixbuf = written && closed ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
        // The loader owns the pixbuf, so the list takes its own reference before the loader is
        // released.
        if (pixbuf) list = g_list_append(list, g_object_ref(pixbuf));
        g_object_unref(loader);
    }
    if (!list) return;  // an unreadable icon only costs the window its icon
    gtk_window_set_icon_list(window, list);
    gtk_window_set_default_icon_list(list);
    g_list_free_full(list, g_object_unref);
}

}  // namespace quelvar::app
