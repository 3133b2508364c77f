#include <memory>

#include "app/webview_gtk.hpp"

namespace quelvar::app {
namespace {

struct SaveRequest {
    WebKitDownload* download;
};

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<SaveRequest> request(static_cast<SaveRequest*>(data));
    GFile* file = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)) : nullptr;
    if (file) {
        char* uri = g_file_get_uri(file);
        // The dialog has already asked before replacing an existing file.
        webkit_download_set_allow_overwrite(request->download, TRUE);
        webkit_download_set_destination(request->download, uri);
        g_free(uri);
        g_object_unref(file);
    } else {
        webkit_download_cancel(request->download);
    }
    g_object_unref(request->download);
    g_object_unref(dialog);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer parent) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "Guardar archivo", GTK_WINDOW(parent), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    if (suggested_name && *suggested_name) gtk_file_chooser_set_current_name(chooser, suggested_name);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    g_signal_connect(dialog, "response", G_CALLBACK(on_save_response),
                     new SaveRequest{WEBKIT_DOWNLOAD(g_object_ref(download))});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
    return TRUE;  // the destination is given once the dialog answers
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer parent) {
    g_signal_connect(download, "decide-destination", G_CALLBACK(on_decide_destination), parent);
}

}  // namespace

void install_download_handler(WebKitWebContext* context, GtkWindow* parent) {
    g_signal_connect(context, "download-started", G_CALLBACK(on_download_started), parent);
}

}  // namespace quelvar::app
