/*
 * Asks where a download should go, then has it written through a staging file.
 * install_download_handler starts a chain of signals: a started download asks for its destination,
 * the dialog's response picks it, and write_privately sets it. The download's end then commits or
 * discards the target. State passes between the steps as heap objects behind the signals' data
 * pointers, freed in on_save_response and on_finished.
 */
#include <memory>
#include <string>

#include "app/webview_gtk.hpp"
#include "desktop/download_target.hpp"

namespace quelvar::app {
namespace {

struct SaveRequest {
    WebKitDownload* download;
};

// One download's private place, from the dialog's answer to its end.
struct Writing {
    desktop::DownloadTarget target;
    bool failed = false;
};

// WebKit emits "finished" after "failed" too, so this only sets a flag and on_finished does the
// cleanup.
void on_failed(WebKitDownload*, GError*, gpointer data) { static_cast<Writing*>(data)->failed = true; }

void on_finished(WebKitDownload* download, gpointer data) {
    auto* writing = static_cast<Writing*>(data);
    // Nobody to tell of a failure here: like a cancelled dialog, the page's
    // save simply leaves no file.
    if (writing->failed) writing->target.discard();
    else (void)writing->target.commit();
    // Both handlers hold this pointer, so they are disconnected before it is freed.
    g_signal_handlers_disconnect_by_data(download, writing);
    delete writing;
}

void write_privately(WebKitDownload* download, const std::string& chosen) {
    auto target = desktop::DownloadTarget::beside(chosen);
    if (!target) {
        webkit_download_cancel(download);
        return;
    }
    auto* writing = new Writing{std::move(*target)};
    // Connected before the destination is set, so that no outcome can slip by; from here on
    // on_finished is what frees the object.
    g_signal_connect(download, "failed", G_CALLBACK(on_failed), writing);
    g_signal_connect(download, "finished", G_CALLBACK(on_finished), writing);
    GFile* staging = g_file_new_for_path(writing->target.staging_path().c_str());
    char* uri = g_file_get_uri(staging);
    webkit_download_set_destination(download, uri);
    g_free(uri);
    g_object_unref(staging);
}

void on_save_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<SaveRequest> request(static_cast<SaveRequest*>(data));
    GFile* file = response == GTK_RESPONSE_ACCEPT ? gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)) : nullptr;
    // Null for a cancelled dialog and for a choice without a local path; both cancel the download.
    char* path = file ? g_file_get_path(file) : nullptr;
    if (path) {
        // The dialog has already asked before replacing an existing file.
        write_privately(request->download, path);
    } else {
        webkit_download_cancel(request->download);
    }
    g_free(path);
    if (file) g_object_unref(file);
    // Gives back the reference taken in on_decide_destination, which the unique_ptr does not
    // cover.
    g_object_unref(request->download);
    g_object_unref(dialog);
}

gboolean on_decide_destination(WebKitDownload* download, gchar* suggested_name, gpointer parent) {
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        "Guardar archivo", GTK_WINDOW(parent), GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    gtk_file_chooser_set_do_overwrite_confirmation(chooser, TRUE);
    gtk_file_chooser_set_local_only(chooser, TRUE);
    // The user's download folder, not wherever the program was started.
    const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
    if (!folder || !g_file_test(folder, G_FILE_TEST_IS_DIR)) folder = g_get_home_dir();
    gtk_file_chooser_set_current_folder(chooser, folder);
    if (suggested_name && *suggested_name) gtk_file_chooser_set_current_name(chooser, suggested_name);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    // The dialog answers after this function returns, so the request holds its own reference to
    // the download until then.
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
