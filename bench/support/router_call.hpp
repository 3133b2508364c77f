// What the benchmarks that send calls through the router share: a backend's
// listening socket on loopback, sending whole, the process's own memory
// figures and a call waited for.
#pragma once

#include <malloc.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

#include "app/bridge_reply.hpp"
#include "app/router.hpp"

namespace bench_support {

// A socket listening on a free loopback port; the port through `port`.
inline int listen_loopback(std::uint16_t& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    ::listen(fd, 16);
    socklen_t len = sizeof addr;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
    port = ntohs(addr.sin_port);
    return fd;
}

inline void send_all(int c, std::string_view text) {
    for (std::size_t at = 0; at < text.size();) {
        const ssize_t n = ::send(c, text.data() + at, text.size() - at, MSG_NOSIGNAL);
        if (n <= 0) return;
        at += std::size_t(n);
    }
}

// A field of /proc/self/status in kB (VmHWM:, VmRSS:), or -1.
inline long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t len = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, len, field) == 0) return std::stol(line.substr(len + 1));
    return -1;
}

// Starts a new peak: VmHWM drops to the current resident size, once the heap
// has given back what an earlier case left free (else that case's leftovers
// would hide this one's peak in the base).
inline void reset_peak() {
    malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
}

// One call through the router; waits for the answer, which the `finish` step
// turns into what the page gets on the thread that answered.
struct Call {
    std::mutex m;
    std::condition_variable cv;
    std::optional<std::shared_ptr<quelvar::app::BridgeReply>> reply;
    quelvar::app::Responder responder() {
        return [this](quelvar::app::Answer a) {
            auto made = std::make_shared<quelvar::app::BridgeReply>(std::move(a));
            std::lock_guard lock(m);
            reply = std::move(made);
            cv.notify_all();
        };
    }
    std::shared_ptr<quelvar::app::BridgeReply> wait() {
        std::unique_lock lock(m);
        cv.wait(lock, [&] { return reply.has_value(); });
        return *reply;
    }
};

}  // namespace bench_support
