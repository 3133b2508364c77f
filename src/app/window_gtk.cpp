#include <string>

#include "app/webview_gtk.hpp"
#include "ui/origin.hpp"

namespace quelvar::app {
namespace {

WebKitWebView* main_view = nullptr;  // read by the bridge to check each call's page

WebKitWebContext* create_web_context(const ui::AppContext& app) {
    // Persistent data under the application identifier: the page's local
    // storage (servers, last connection, theme, logo) survives restarts.
    char* data_dir = g_build_filename(g_get_user_data_dir(), app.identifier.c_str(), nullptr);
    char* cache_dir = g_build_filename(g_get_user_cache_dir(), app.identifier.c_str(), nullptr);
    WebKitWebsiteDataManager* data = webkit_website_data_manager_new(
        "base-data-directory", data_dir, "base-cache-directory", cache_dir, nullptr);
    g_free(data_dir);
    g_free(cache_dir);
    WebKitWebContext* context = webkit_web_context_new_with_website_data_manager(data);
    g_object_unref(data);
    // The page speaks es-MX: date and time fields take their format from the
    // web view's language, not from the page, so it is set here rather than
    // left to the system's locale.
    const char* languages[] = {"es-MX", nullptr};
    webkit_web_context_set_preferred_languages(context, languages);
    register_app_scheme(context, app);
    return context;
}

// A web process that ended takes the page with it and leaves the window
// blank: the page is loaded again and starts over, while the native side,
// the session slot with it, carries on as it was.
void on_web_process_terminated(WebKitWebView* view, WebKitWebProcessTerminationReason, gpointer start) {
    webkit_web_view_load_uri(view, static_cast<const std::string*>(start)->c_str());
}

gboolean on_view_close(WebKitWebView*, gpointer window) {
    gtk_widget_destroy(GTK_WIDGET(window));
    return TRUE;
}

}  // namespace

void open_main_window(const ui::AppContext& app, const ui::InvokeKey& key, bool automation) {
    const ui::WindowConfig& config = app.windows.front();
    WebKitWebContext* context = create_web_context(app);
    WebKitUserContentManager* content = create_bridge(key, &main_view);
    main_view = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW,
                                             "web-context", context,
                                             "user-content-manager", content,
                                             "is-controlled-by-automation", automation ? TRUE : FALSE,
                                             nullptr));
    install_navigation_policy(main_view);

    GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(window), config.title.c_str());
    gtk_window_set_default_size(GTK_WINDOW(window), config.width, config.height);
    set_window_icons(GTK_WINDOW(window), app);
    gtk_container_add(GTK_CONTAINER(window), GTK_WIDGET(main_view));
    // Closing the window ends the loop; nothing is asked or saved.
    g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
    install_download_handler(context, GTK_WINDOW(window));
    install_script_dialogs(main_view, GTK_WINDOW(window));
    install_context_menu(main_view);
    if (automation) {
        enable_automation(context, main_view, app);
        // The driver closes its session by closing the page.
        g_signal_connect(main_view, "close", G_CALLBACK(on_view_close), window);
    }

    static const std::string start = std::string(ui::kAppOrigin) + "/" + config.page;
    g_signal_connect(main_view, "web-process-terminated", G_CALLBACK(on_web_process_terminated),
                     const_cast<std::string*>(&start));
    webkit_web_view_load_uri(main_view, start.c_str());
    gtk_widget_show_all(window);
}

}  // namespace quelvar::app
