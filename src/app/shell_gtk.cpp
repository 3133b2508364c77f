#include "app/shell_gtk.hpp"

#include <pthread.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>

#include "app/webview_gtk.hpp"
#include "desktop/pickers_gtk.hpp"
#include "ui/context.hpp"
#include "ui/embedded.hpp"
#include "ui/invoke_key.hpp"

namespace quelvar::app {
namespace {

constexpr size_t kContextStack = 8 * 1024 * 1024;

[[noreturn]] void end_process(int code) {
    // Commands still running are abandoned: no waiting for their threads,
    // no destructors, no answer to the page.
    std::fflush(stdout);
    std::fflush(stderr);
    _exit(code);
}

void* build_context(void* slot) {
    static_cast<std::optional<Result<ui::AppContext>>*>(slot)->emplace(
        ui::generated_context(ui::embedded_assets(), ui::embedded_icons()));
    return nullptr;
}

ui::AppContext context_from_thread() {
    std::optional<Result<ui::AppContext>> slot;
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, kContextStack);
    pthread_t thread;
    const int rc = pthread_create(&thread, &attr, build_context, &slot);
    pthread_attr_destroy(&attr);
    if (rc != 0) {
        std::fprintf(stderr, "unable to create thread with 8MiB stack: %s (os error %d)\n", std::strerror(rc), rc);
        end_process(1);
    }
    pthread_join(thread, nullptr);
    if (!slot || !*slot) {
        std::fprintf(stderr, "the generated application context failed during creation: %s\n",
                     slot ? slot->error().c_str() : "no context");
        end_process(101);
    }
    return std::move(**slot);
}

bool has_flag(int argc, char** argv, std::string_view flag) {
    for (int i = 1; i < argc; ++i) {
        if (argv[i] == flag) return true;
    }
    return false;
}

}  // namespace

void run(int argc, char** argv) {
    auto key = ui::InvokeKey::generate();
    if (!key) {
        std::fprintf(stderr, "the application could not be run: %s\n", key.error().c_str());
        end_process(1);
    }
    static const ui::AppContext app = context_from_thread();

    // The page is drawn on the CPU unless the user says otherwise: the GPU
    // path keeps a software GL's textures and caches in the web process where
    // no GPU driver serves it, for some 70 MiB more, with the same look.
    g_setenv("WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1", FALSE);
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "the application could not be run: cannot open the display\n");
        end_process(1);
    }
    // Hands the window to WebKitWebDriver; only for end-to-end tests.
    const bool automation = has_flag(argc, argv, "--automation");
    desktop::install_gtk_folder_picker();
    install_stall_probe();
    open_main_window(app, *key, automation);
    gtk_main();
    end_process(0);
}

}  // namespace quelvar::app
