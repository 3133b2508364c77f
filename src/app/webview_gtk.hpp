#pragma once
// Pieces of the window's web view, each in a file of its own.
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

#include "ui/context.hpp"
#include "ui/invoke_key.hpp"

namespace quelvar::app {

// Serves the embedded assets under the application origin.
void register_app_scheme(WebKitWebContext* context, const ui::AppContext& app);

// A content manager carrying the page scripts and the handlers of page calls
// and of the link opener, which only the top frame of the application's page
// can reach. `view` is filled in once the web view exists; calls while it
// shows any other page are refused.
WebKitUserContentManager* create_bridge(const ui::InvokeKey& key, WebKitWebView* const* view);

// Keeps the window on the application origin, shows no other document in a
// subframe, and hands new-window links of the accepted schemes to the system.
void install_navigation_policy(WebKitWebView* view);

// Opens an address with the system's default handler (http, https, mailto, tel only).
void open_with_system(const std::string& uri);

// Asks the page's confirmations in the program's own dialog, over `window`.
void install_script_dialogs(WebKitWebView* view, GtkWindow* window);

// Shows the engine's edit actions in Spanish, and nothing else, on a right click.
void install_context_menu(WebKitWebView* view);

// Asks where to save each download the page starts.
void install_download_handler(WebKitWebContext* context, GtkWindow* parent);

// Sets the embedded icons on the window; without icons nothing changes.
void set_window_icons(GtkWindow* window, const ui::AppContext& app);

// Lets WebKitWebDriver drive this window.
void enable_automation(WebKitWebContext* context, WebKitWebView* view, const ui::AppContext& app);

// Builds the window "main" with its web view and shows it.
void open_main_window(const ui::AppContext& app, const ui::InvokeKey& key, bool automation);

}  // namespace quelvar::app
