/*
 * Measures how late the GLib main loop comes back to a 2 ms timer and appends a line to a file for
 * each tick that is late enough. Installing it opens the file and hands a heap-held record to the
 * timer, whose callback compares each tick with the one before and stores its times there for the
 * next.
 */
#include <fcntl.h>
#include <glib.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>

#include "app/shell_gtk.hpp"

namespace quelvar::app {
namespace {

constexpr guint kTickMs = 2;
constexpr gint64 kReportedUs = 5000;

// Counts the calling thread only, so the first reading and the later ones must come from the same
// thread.
gint64 thread_cpu_us() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return gint64(t.tv_sec) * 1'000'000 + t.tv_nsec / 1000;
}

struct Probe {
    int fd;
    gint64 last;
    gint64 last_cpu;
};

gboolean on_tick(gpointer data) {
    auto* probe = static_cast<Probe*>(data);
    const gint64 now = g_get_monotonic_time();
    const gint64 cpu = thread_cpu_us();
    // A tick 9 ms after the last is 9000 - 2000 = 7000 µs late and is written; one after 6 ms is
    // 4000 µs late and is not.
    const gint64 late = now - probe->last - gint64(kTickMs) * 1000;
    const gint64 busy = cpu - probe->last_cpu;
    probe->last = now;
    probe->last_cpu = cpu;
    if (late >= kReportedUs) {
        char line[96];
        const int n = std::snprintf(line, sizeof line, "%lld %lld %lld\n", static_cast<long long>(now),
                                    static_cast<long long>(late), static_cast<long long>(busy));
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
    g_timeout_add(kTickMs, on_tick, new Probe{fd, g_get_monotonic_time(), thread_cpu_us()});
}

}  // namespace quelvar::app
