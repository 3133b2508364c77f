// restore_backup with a 50 MB file, as the page sends it: how long the
// dispatch call holds the caller's thread, and the command's peak resident
// memory above what the process held before the call (the argument text is
// the caller's and counts in that base). The backend is a sink on loopback
// that drops the body unread, so only the client's memory shows.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>

#include "app/router.hpp"

namespace {

constexpr std::size_t kFileBytes = 50'000'000;

// Accepts one connection at a time, drops the request and answers {"ok":true}.
class Sink {
public:
    Sink() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(fd_, 16);
        socklen_t len = sizeof addr;
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&addr), &len);
        port_ = ntohs(addr.sin_port);
        std::thread([this] { serve(); }).detach();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    void serve() {
        for (;;) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char buf[65536];
            std::size_t end = std::string::npos;
            ssize_t n = 0;
            while (end == std::string::npos && (n = ::recv(c, buf, sizeof buf, 0)) > 0) {
                head.append(buf, std::size_t(n));
                end = head.find("\r\n\r\n");
            }
            if (end != std::string::npos) {
                std::size_t length = 0;
                if (auto p = head.find("Content-Length: "); p != std::string::npos) length = std::stoull(head.substr(p + 16));
                std::size_t have = head.size() - end - 4;
                while (have < length && (n = ::recv(c, buf, sizeof buf, 0)) > 0) have += std::size_t(n);
                static const char kReply[] =
                    "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 11\r\n"
                    "Connection: close\r\n\r\n{\"ok\":true}";
                ::send(c, kReply, sizeof kReply - 1, MSG_NOSIGNAL);
            }
            ::close(c);
        }
    }
    int fd_ = -1;
    uint16_t port_ = 0;
};

long status_kb(const char* field) {
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t len = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, len, field) == 0) return std::stol(line.substr(len + 1));
    return -1;
}

// Starts a new peak: VmHWM drops to the current resident size.
void reset_peak() { std::ofstream("/proc/self/clear_refs") << "5"; }

std::string restore_args(const std::string& url) {
    std::mt19937 random(7);
    std::string text = "{\"url\":\"" + url + "\",\"content\":[";
    text.reserve(kFileBytes * 4);
    for (std::size_t i = 0; i < kFileBytes; ++i) {
        if (i) text += ',';
        text += std::to_string(random() & 0xFF);
    }
    text += "]}";
    text.shrink_to_fit();
    return text;
}

void BM_RestoreBackup50MB(benchmark::State& state) {
    static Sink sink;
    double dispatch_ms = 0, own_mb = 0, total_mb = 0, text_mb = 0;
    for (auto _ : state) {
        std::string args = restore_args(sink.url());
        text_mb = double(args.size()) / 1e6;
        reset_peak();
        const long base_kb = status_kb("VmRSS:");

        std::mutex m;
        std::condition_variable cv;
        bool done = false;
        quelvar::app::Answer answer;
        const auto begun = std::chrono::steady_clock::now();
        quelvar::app::dispatch_command("restore_backup", std::move(args), [&](quelvar::app::Answer a) {
            std::lock_guard lock(m);
            answer = std::move(a);
            done = true;
            cv.notify_all();
        });
        const auto returned = std::chrono::steady_clock::now();
        // The caller lets go of its text once the call returns, as the shell does.
        std::string().swap(args);
        {
            std::unique_lock lock(m);
            cv.wait(lock, [&] { return done; });
        }
        const double seconds = std::chrono::duration<double>(returned - begun).count();
        state.SetIterationTime(seconds);
        const long peak_kb = status_kb("VmHWM:");
        // The worst of the runs counts.
        dispatch_ms = std::max(dispatch_ms, seconds * 1e3);
        own_mb = std::max(own_mb, double(peak_kb - base_kb) * 1024 / 1e6);
        total_mb = std::max(total_mb, double(peak_kb) * 1024 / 1e6);
        if (!answer.ok || answer.text != "{\"ok\":true}") state.SkipWithError(answer.text.substr(0, 200).c_str());
    }
    state.counters["argument_MB"] = text_mb;
    state.counters["dispatch_ms"] = dispatch_ms;
    state.counters["peak_over_base_MB"] = own_mb;
    state.counters["peak_over_base_x_file"] = own_mb / (double(kFileBytes) / 1e6);
    state.counters["peak_process_MB"] = total_mb;
}
BENCHMARK(BM_RestoreBackup50MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
