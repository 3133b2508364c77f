#include "app/webview_gtk.hpp"

namespace quelvar::app {
namespace {

// The engine's own confirmation box is titled with the page's address and
// speaks the system's language ("Cancel", "OK" on an English or C locale):
// the page's questions are asked in a dialog of the program instead, titled
// like its window and in Spanish whatever the locale.
constexpr const char* kCancel = "_Cancelar";
constexpr const char* kAccept = "_Aceptar";

void on_response(GtkDialog* box, gint response, gpointer data) {
    auto* question = static_cast<WebKitScriptDialog*>(data);
    webkit_script_dialog_confirm_set_confirmed(question, response == GTK_RESPONSE_ACCEPT);
    // The page's script goes on from here, with the answer.
    webkit_script_dialog_close(question);
    webkit_script_dialog_unref(question);
    gtk_widget_destroy(GTK_WIDGET(box));
}

gboolean on_script_dialog(WebKitWebView*, WebKitScriptDialog* question, gpointer window) {
    // The page asks only confirmations; anything else keeps the engine's box.
    if (webkit_script_dialog_get_dialog_type(question) != WEBKIT_SCRIPT_DIALOG_CONFIRM) return FALSE;
    GtkWindow* parent = GTK_WINDOW(window);
    GtkWidget* box = gtk_message_dialog_new(parent, static_cast<GtkDialogFlags>(GTK_DIALOG_MODAL | GTK_DIALOG_DESTROY_WITH_PARENT),
                                            GTK_MESSAGE_QUESTION, GTK_BUTTONS_NONE, "%s",
                                            webkit_script_dialog_get_message(question));
    gtk_window_set_title(GTK_WINDOW(box), gtk_window_get_title(parent));
    gtk_dialog_add_buttons(GTK_DIALOG(box), kCancel, GTK_RESPONSE_CANCEL, kAccept, GTK_RESPONSE_ACCEPT, nullptr);
    // Enter accepts, as in the engine's box; Escape and closing cancel.
    gtk_dialog_set_default_response(GTK_DIALOG(box), GTK_RESPONSE_ACCEPT);
    // Answered once the user chooses; the main loop runs on meanwhile.
    g_signal_connect(box, "response", G_CALLBACK(on_response), webkit_script_dialog_ref(question));
    gtk_widget_show_all(box);
    return TRUE;
}

}  // namespace

void install_script_dialogs(WebKitWebView* view, GtkWindow* window) {
    g_signal_connect(view, "script-dialog", G_CALLBACK(on_script_dialog), window);
}

}  // namespace quelvar::app
