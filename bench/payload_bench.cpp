// A 50 MB backup restored and downloaded through the native side as the
// shell carries it, without a window: restore_backup from the base64 pieces
// the page sends, download_backup until its answer is cut into the pieces
// the page fetches. Per direction: the longest step on the caller's thread
// (one piece taken in, or the call handed to the router), and the peak
// resident memory above what the process held before (the page's pieces and
// the backend's body are counted in that base). The backend is a sink on
// loopback: it drops an upload unread and serves the export from memory.
// The window's own figures come from bench/payloads.sh.
#include <benchmark/benchmark.h>
#include <glib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "app/bridge_reply.hpp"
#include "app/router.hpp"
#include "support/router_call.hpp"
#include "app/transfers.hpp"
#include "backend/json/json.hpp"
#include "ui/page_scripts.hpp"

namespace {

using bench_support::Call;
using bench_support::reset_peak;
using bench_support::send_all;
using bench_support::status_kb;

using quelvar::app::Answer;
using quelvar::app::BridgeReply;
using quelvar::app::Transfers;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kFileBytes = 50'000'000;

// Accepts one connection at a time: answers a GET with `body`, and anything
// else, its body dropped, with {"ok":true}.
class Sink {
public:
    explicit Sink(std::string body) : body_(std::move(body)) {
        fd_ = bench_support::listen_loopback(port_);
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
                const std::string& reply = head.starts_with("GET") ? body_ : kOk;
                send_all(c, "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                std::to_string(reply.size()) + "\r\nConnection: close\r\n\r\n");
                send_all(c, reply);
            }
            ::close(c);
        }
    }
    inline static const std::string kOk = "{\"ok\":true}";
    std::string body_;
    int fd_ = -1;
    uint16_t port_ = 0;
};

std::vector<std::uint8_t> random_file() {
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(kFileBytes);
    for (auto& b : bytes) b = static_cast<std::uint8_t>(random());
    return bytes;
}

// What the page sends of the file: the base64 text of each run of bytes.
std::vector<std::string> page_pieces(const std::vector<std::uint8_t>& file) {
    const std::size_t run = quelvar::ui::kBridgePieceBytes / 4 * 3;
    std::vector<std::string> pieces;
    for (std::size_t at = 0; at < file.size(); at += run) {
        gchar* text = g_base64_encode(file.data() + at, std::min(run, file.size() - at));
        pieces.emplace_back(text);
        g_free(text);
    }
    return pieces;
}

struct Figures {
    double step_ms = 0, over_base_mb = 0, total_mb = 0;
    void note(double step, long base_kb) {
        step_ms = std::max(step_ms, step);
        const long peak_kb = status_kb("VmHWM:");
        over_base_mb = std::max(over_base_mb, double(peak_kb - base_kb) * 1024 / 1e6);
        total_mb = std::max(total_mb, double(peak_kb) * 1024 / 1e6);
    }
    void report(benchmark::State& state) const {
        state.counters["longest_step_ms"] = step_ms;
        state.counters["peak_over_base_MB"] = over_base_mb;
        state.counters["peak_over_base_x_file"] = over_base_mb / (double(kFileBytes) / 1e6);
        state.counters["peak_process_MB"] = total_mb;
    }
};

double ms_since(Clock::time_point begun) { return std::chrono::duration<double, std::milli>(Clock::now() - begun).count(); }

void BM_RestoreBackup50MB(benchmark::State& state) {
    static Sink sink("[]");
    const std::string args = "{\"url\":\"" + sink.url() + "\"}";
    Figures figures;
    for (auto _ : state) {
        std::vector<std::string> pieces = page_pieces(random_file());
        reset_peak();
        const long base_kb = status_kb("VmRSS:");
        const auto begun = Clock::now();
        double longest = 0;
        Transfers transfers;
        Transfers::Token upload = 0;
        for (std::string& piece : pieces) {
            const auto step = Clock::now();
            // The first piece says the size of the whole, as the page's does.
            upload = transfers.add_bytes(upload, "content", std::move(piece), upload == 0 ? kFileBytes : 0);
            longest = std::max(longest, ms_since(step));
        }
        const auto step = Clock::now();
        auto call = transfers.finish(upload, args);
        Call answered;
        quelvar::app::dispatch_command("restore_backup", std::move(call->text), std::move(call->bytes), answered.responder());
        longest = std::max(longest, ms_since(step));
        const auto reply = answered.wait();
        state.SetIterationTime(ms_since(begun) / 1e3);
        figures.note(longest, base_kb);
        if (!reply->whole() || reply->piece(0) != "1{\"ok\":true}") state.SkipWithError(std::string(reply->piece(0).substr(0, 200)).c_str());
    }
    figures.report(state);
}
BENCHMARK(BM_RestoreBackup50MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_DownloadBackup50MB(benchmark::State& state) {
    static Sink sink(quelvar::json::to_json(random_file()));
    const std::string args = "{\"url\":\"" + sink.url() + "\"}";
    Figures figures;
    for (auto _ : state) {
        reset_peak();
        const long base_kb = status_kb("VmRSS:");
        const auto begun = Clock::now();
        Call answered;
        quelvar::app::dispatch_command("download_backup", args, answered.responder());
        const double longest = ms_since(begun);
        const auto reply = answered.wait();
        state.SetIterationTime(ms_since(begun) / 1e3);
        figures.note(longest, base_kb);
        if (!reply->bytes() || reply->size() != kFileBytes) state.SkipWithError(std::string(reply->piece(0).substr(0, 200)).c_str());
    }
    figures.report(state);
}
BENCHMARK(BM_DownloadBackup50MB)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
