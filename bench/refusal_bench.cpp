// Peak resident memory against the body's size for the replies a command
// judges without keeping them: a 30 MB refusal (its "error" is all it wants),
// a 100 MB byte array written with a blank after each comma, as Python's JSON
// writer does, and a 150 MB tight byte array whose last element is 256. Each
// goes through the router as the shell calls it; the peak is counted above
// what the process held before (the backend's body is in that base). The
// backend is a sink on loopback serving the body from memory.
#include <benchmark/benchmark.h>
#include <malloc.h>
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

#include "app/bridge_reply.hpp"
#include "app/router.hpp"
#include "support/router_call.hpp"

namespace {

using bench_support::Call;
using bench_support::reset_peak;
using bench_support::send_all;
using bench_support::status_kb;

using quelvar::app::Answer;
using quelvar::app::BridgeReply;
using Clock = std::chrono::steady_clock;

// Accepts one connection at a time and answers every request with `status`
// and `body`, its length announced or the body ended by closing.
class Backend {
public:
    Backend(int status, std::string body, bool announced = true)
        : status_(status), body_(std::move(body)), announced_(announced) {
        fd_ = bench_support::listen_loopback(port_);
        std::thread([this] { serve(); }).detach();
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::size_t size() const { return body_.size(); }

private:
    void serve() {
        for (;;) {
            int c = ::accept(fd_, nullptr, nullptr);
            if (c < 0) return;
            std::string head;
            char buf[65536];
            ssize_t n = 0;
            while (head.find("\r\n\r\n") == std::string::npos && (n = ::recv(c, buf, sizeof buf, 0)) > 0)
                head.append(buf, std::size_t(n));
            const std::string length =
                announced_ ? "Content-Length: " + std::to_string(body_.size()) + "\r\n" : std::string();
            send_all(c, "HTTP/1.1 " + std::to_string(status_) + " X\r\nContent-Type: application/json\r\n" + length +
                            "Connection: close\r\n\r\n");
            send_all(c, body_);
            ::shutdown(c, SHUT_WR);
            while (::recv(c, buf, sizeof buf, 0) > 0) {
            }
            ::close(c);
        }
    }
    int status_;
    std::string body_;
    bool announced_;
    int fd_ = -1;
    uint16_t port_ = 0;
};

// Runs `command` against `backend` and reports the peak above the base, in
// MB and in multiples of the body; `check` tells a right answer.
template <class Check>
void measure(benchmark::State& state, const Backend& backend, const char* command, Check check) {
    const std::string args = "{\"url\":\"" + backend.url() + "\"}";
    double over_base_mb = 0;
    for (auto _ : state) {
        reset_peak();
        const long base_kb = status_kb("VmRSS:");
        const auto begun = Clock::now();
        Call answered;
        quelvar::app::dispatch_command(command, args, answered.responder());
        const auto reply = answered.wait();
        state.SetIterationTime(std::chrono::duration<double>(Clock::now() - begun).count());
        over_base_mb = std::max(over_base_mb, double(status_kb("VmHWM:") - base_kb) * 1024 / 1e6);
        if (!check(*reply)) state.SkipWithError(std::string(reply->piece(0).substr(0, 300)).c_str());
    }
    state.counters["body_MB"] = double(backend.size()) / 1e6;
    state.counters["peak_over_base_MB"] = over_base_mb;
    state.counters["peak_over_base_x_body"] = over_base_mb / (double(backend.size()) / 1e6);
}

// Random bytes as a JSON array, each element followed by `separator` but the last.
std::string byte_array(std::size_t size, std::string_view separator, std::string_view last) {
    std::mt19937 random(7);
    std::string out = "[";
    while (out.size() + 4 + last.size() < size) {
        out += std::to_string(random() & 0xFF);
        out += separator;
    }
    out += last;
    out += ']';
    return out;
}

// Answered with a text of the command's own, not the program's lack of memory.
bool refused(const BridgeReply& r) {
    return r.whole() && !r.ok() && r.piece(0).find("memoria insuficiente") == std::string_view::npos;
}

// A backend's dump of many small objects, the error after it.
std::string refusal_body() {
    std::string body = R"({"detalle":[)";
    while (body.size() < 30'000'000) body += R"({"id":1,"texto":"línea"},)";
    body.back() = ']';
    body += R"(,"error":"Falla interna"})";
    return body;
}

void BM_Refusal30MB(benchmark::State& state) {
    static const Backend backend(500, refusal_body());
    measure(state, backend, "get_iva_favor", refused);
}
BENCHMARK(BM_Refusal30MB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

// The same with no length announced: the body is read until the refusal's bound.
void BM_Refusal30MBUnannounced(benchmark::State& state) {
    static const Backend backend(500, refusal_body(), false);
    measure(state, backend, "get_iva_favor", refused);
}
BENCHMARK(BM_Refusal30MBUnannounced)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_BlankByteArray100MB(benchmark::State& state) {
    static const Backend backend(200, byte_array(100'000'000, ", ", "1"));
    measure(state, backend, "download_backup", [](const BridgeReply& r) { return r.bytes(); });
}
BENCHMARK(BM_BlankByteArray100MB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_TightByteArrayEndingIn256_150MB(benchmark::State& state) {
    static const Backend backend(200, byte_array(150'000'000, ",", "256"));
    measure(state, backend, "download_backup", refused);
}
BENCHMARK(BM_TightByteArrayEndingIn256_150MB)->UseManualTime()->Iterations(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
