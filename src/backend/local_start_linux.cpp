// Starting the backend installed on this computer: a systemd user unit stands
// in for the scheduled task of the Windows installation.
#include <glib.h>

#include <sys/wait.h>

#include <cstdlib>
#include <mutex>

#include "backend/health.hpp"
#include "backend/process.hpp"

namespace quelvar::backend {
namespace {

std::mutex& start_mutex() {
    static std::mutex m;
    return m;
}
std::optional<LocalStart>& start_override() {
    static std::optional<LocalStart> s;
    return s;
}

}  // namespace

LocalStart default_local_start() {
    // --no-block: the start is only requested, as the scheduled task's run is;
    // a slow unit must not hold the command before its own wait for the API.
    return LocalStart{{"systemctl", "--user", "start", "--no-block", "QuelvarBackendUser.service"}};
}

void set_local_start_for_tests(std::optional<LocalStart> start) {
    std::lock_guard lock(start_mutex());
    start_override() = std::move(start);
}

LocalStart current_local_start() {
    std::lock_guard lock(start_mutex());
    return start_override() ? *start_override() : default_local_start();
}

std::string computer_name() {
    if (const char* name = std::getenv("COMPUTERNAME"); name && g_utf8_validate(name, -1, nullptr)) return name;
    return g_get_host_name();
}

Result<ProcessOutput> run_process(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    gchar* out = nullptr;
    gchar* err = nullptr;
    gint status = 0;
    GError* error = nullptr;
    // Arguments go straight to the program: nothing is interpreted by a shell.
    gboolean ran = g_spawn_sync(nullptr, args.data(), nullptr,
                                GSpawnFlags(G_SPAWN_SEARCH_PATH | G_SPAWN_STDIN_FROM_DEV_NULL), nullptr, nullptr, &out,
                                &err, &status, &error);
    if (!ran) {
        std::string message = error ? error->message : "error desconocido";
        g_clear_error(&error);
        return fail(std::move(message));
    }
    ProcessOutput result{out ? out : "", err ? err : "", 0};
    g_free(out);
    g_free(err);
    if (WIFEXITED(status)) result.exit_code = WEXITSTATUS(status);
    else result.exit_code = -1;
    return result;
}

}  // namespace quelvar::backend
