#include <fcntl.h>
#include <glib.h>
#include <unistd.h>

#include <cstdio>

#include "app/shell_gtk.hpp"

namespace quelvar::app {
namespace {

constexpr guint kTickMs = 2;
constexpr gint64 kReportedUs = 5000;

struct Probe {
    int fd;
    gint64 last;
};

gboolean on_tick(gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    const gint64 now = g_get_monotonic_time();
    const gint64 late = now - probe->last - gint64(kTickMs) * 1000;
    probe->last = now;
    if (late >= kReportedUs) {
        char line[64];
        const int n = std::snprintf(line, sizeof line, "%lld %lld\n", static_cast<long long>(now),
                                    static_cast<long long>(late));
        if (n > 0) (void)!::write(probe->fd, line, size_t(n));
    }
    return G_SOURCE_CONTINUE;
}

}  // namespace

void install_stall_probe() {
    const char* path = g_getenv("QUELVAR_STALL_PROBE");
    if (!path || !*path) return;
    const int fd = ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd < 0) return;
    // Lives as long as the process.
    g_timeout_add(kTickMs, on_tick, new Probe{fd, g_get_monotonic_time()});
}

}  // namespace quelvar::app
