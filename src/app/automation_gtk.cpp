/*
 * Lets a WebDriver session drive the window that is already open: once the context allows
 * automation, WebKit announces each session, and the handler names the application to it and
 * answers its request for a view with the existing one.
 */
#include "app/webview_gtk.hpp"

namespace quelvar::app {
namespace {

// Both pointers are borrowed, so the view and the app context must outlive any session; the
// product name is read only when one starts.
struct Automation {
    WebKitWebView* view;
    const ui::AppContext* app;
};

WebKitWebView* on_create_web_view(WebKitAutomationSession*, gpointer data) {
    // One window only: the driver gets the window that is already open.
    return static_cast<Automation*>(data)->view;
}

void on_automation_started(WebKitWebContext*, WebKitAutomationSession* session, gpointer data) {
    auto* automation = static_cast<Automation*>(data);
    WebKitApplicationInfo* info = webkit_application_info_new();
    webkit_application_info_set_name(info, automation->app->product_name.c_str());
    webkit_application_info_set_version(info, 1, 0, 0);
    webkit_automation_session_set_application_info(session, info);
    // The session keeps its own reference, so the one made here is dropped.
    webkit_application_info_unref(info);
    g_signal_connect(session, "create-web-view", G_CALLBACK(on_create_web_view), automation);
}

}  // namespace

void enable_automation(WebKitWebContext* context, WebKitWebView* view, const ui::AppContext& app) {
    webkit_web_context_set_automation_allowed(context, TRUE);
    auto* automation = new Automation{view, &app};  // for the life of the process
    g_signal_connect(context, "automation-started", G_CALLBACK(on_automation_started), automation);
}

}  // namespace quelvar::app
