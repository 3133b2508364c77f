// The system's default handlers through GIO, and the freedesktop file-manager
// interface for showing a file in its folder. No command line is ever built.
#include <gio/gio.h>

#include <mutex>

#include "desktop/opener.hpp"

namespace quelvar::desktop {
namespace {

// Takes ownership of the error: the message is copied before the structure is freed, so the caller
// must not touch its pointer afterwards. A null error yields the fallback text.
std::string take_message(GError* error) {
    std::string text = error ? error->message : "error desconocido";
    g_clear_error(&error);
    return text;
}

std::string file_uri(const std::string& path) {
    GFile* file = g_file_new_for_path(path.c_str());
    gchar* uri = g_file_get_uri(file);
    std::string out = uri ? uri : "";
    g_free(uri);
    g_object_unref(file);
    return out;
}

class GioOpener final : public Opener {
public:
    // Also serves open_folder, which passes a file URI, so the default handler for folders is
    // found by the same lookup.
    Result<Unit> open_uri(const std::string& uri) override {
        GError* error = nullptr;
        if (!g_app_info_launch_default_for_uri(uri.c_str(), nullptr, &error)) return fail(take_message(error));
        return Unit{};
    }

    Result<Unit> open_file(const std::string& path, std::string_view head) override {
        // The application is chosen by the content type and handed the file:
        // an executable file is opened by its handler, never run.
        gchar* type = g_content_type_guess(path.c_str(), reinterpret_cast<const guchar*>(head.data()), head.size(),
                                           nullptr);
        GAppInfo* app = type ? g_app_info_get_default_for_type(type, FALSE) : nullptr;
        // Copied before the release below because the failure text still needs the type.
        const std::string type_text = type ? type : "desconocido";
        g_free(type);
        if (!app) return fail("no hay una aplicación asociada al tipo " + type_text);
        GFile* file = g_file_new_for_path(path.c_str());
        // The list borrows the file without adding a reference, so freeing the list and dropping
        // the file are separate steps, both done after the launch.
        GList* files = g_list_append(nullptr, file);
        GError* error = nullptr;
        const bool launched = g_app_info_launch(app, files, nullptr, &error);
        g_list_free(files);
        g_object_unref(app);
        g_object_unref(file);
        if (!launched) return fail(take_message(error));
        return Unit{};
    }

    Result<Unit> open_folder(const std::string& path) override { return open_uri(file_uri(path)); }

    Result<Unit> show_file(const std::string& path) override {
        GError* error = nullptr;
        GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, &error);
        if (bus) {
            // The second entry stays null because the ^as format reads strings up to a null
            // terminator.
            const gchar* uris[] = {nullptr, nullptr};
            std::string uri = file_uri(path);
            uris[0] = uri.c_str();
            // Blocks the calling thread for up to 5000 ms. The call consumes the floating
            // parameters, so they need no release here.
            GVariant* reply = g_dbus_connection_call_sync(
                bus, "org.freedesktop.FileManager1", "/org/freedesktop/FileManager1", "org.freedesktop.FileManager1",
                "ShowItems", g_variant_new("(^ass)", uris, ""), nullptr, G_DBUS_CALL_FLAGS_NONE, 5000, nullptr,
                &error);
            g_object_unref(bus);
            if (reply) {
                g_variant_unref(reply);
                return Unit{};
            }
        }
        // Reached with no bus or with a failed call; the error is dropped because the fallback
        // reports its own result.
        g_clear_error(&error);
        // No file manager speaks the interface: open the folder instead.
        GFile* file = g_file_new_for_path(path.c_str());
        // Null when the path is the root, which has no folder above it.
        GFile* parent = g_file_get_parent(file);
        g_object_unref(file);
        if (!parent) return fail("la ruta no tiene carpeta");
        gchar* parent_path = g_file_get_path(parent);
        g_object_unref(parent);
        std::string folder = parent_path ? parent_path : "";
        g_free(parent_path);
        return open_folder(folder);
    }
};

std::mutex& opener_mutex() {
    static std::mutex m;
    return m;
}
std::shared_ptr<Opener>& current() {
    static std::shared_ptr<Opener> o;
    return o;
}

}  // namespace

Opener& opener() {
    static GioOpener system;
    // The lock covers the choice, not the use: the returned reference shares no ownership, so a
    // replacement must stay installed while callers hold it.
    std::lock_guard lock(opener_mutex());
    return current() ? *current() : system;
}

void set_opener_for_tests(std::shared_ptr<Opener> replacement) {
    std::lock_guard lock(opener_mutex());
    current() = std::move(replacement);
}

}  // namespace quelvar::desktop
