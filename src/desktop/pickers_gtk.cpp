#include "desktop/pickers_gtk.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <string>

#include "desktop/pickers.hpp"

namespace quelvar::desktop {
namespace {

// Only one folder dialog at a time: the command holds its page call until the
// dialog closes, and a second request meanwhile is answered with no folder.
bool dialog_open = false;

struct PendingPick {
    FolderAnswer done;
};

std::optional<std::string> chosen_folder(GtkFileChooser* chooser) {
    GFile* file = gtk_file_chooser_get_file(chooser);
    if (!file) return std::nullopt;
    char* path = g_file_get_path(file);  // null for locations without a local path
    g_object_unref(file);
    if (!path) return std::nullopt;
    std::optional<std::string> answer;
    // A name that is not valid UTF-8 cannot travel as JSON text without
    // becoming a different path; answer no folder instead.
    if (g_utf8_validate(path, -1, nullptr)) answer = std::string(path);
    g_free(path);
    return answer;
}

void on_response(GtkNativeDialog* dialog, gint response, gpointer data) {
    std::unique_ptr<PendingPick> pending(static_cast<PendingPick*>(data));
    std::optional<std::string> answer;
    if (response == GTK_RESPONSE_ACCEPT) answer = chosen_folder(GTK_FILE_CHOOSER(dialog));
    dialog_open = false;
    g_object_unref(dialog);
    pending->done(std::move(answer));
}

void show_folder_dialog(const std::string& title, FolderAnswer done) {
    if (dialog_open) {
        done(std::nullopt);
        return;
    }
    GtkFileChooserNative* dialog = gtk_file_chooser_native_new(
        title.c_str(), nullptr, GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER, nullptr, nullptr);
    gtk_file_chooser_set_local_only(GTK_FILE_CHOOSER(dialog), TRUE);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    dialog_open = true;
    g_signal_connect(dialog, "response", G_CALLBACK(on_response), new PendingPick{std::move(done)});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
}

}  // namespace

void install_gtk_folder_picker() { set_folder_picker(show_folder_dialog); }

}  // namespace quelvar::desktop
