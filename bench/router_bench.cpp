// One sign-in status query through the router against a fake backend on
// loopback, beside a bare libcurl GET of the same reply.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <atomic>
#include <thread>

#include "app/router.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace {

quelvar::fake::FakeBackend& backend() {
    static quelvar::fake::FakeBackend b;
    return b;
}

void setup_routes() {
    static bool done = false;
    if (done) return;
    backend().on("GET", "/api/auth/status", quelvar::fake::Reply::json(R"({"setupRequired":false})"));
    done = true;
}

// The caller polls for the answer, as a busy event loop would find it, so the
// figure is the router's and the command's, not the waiting thread's wake-up.
void BM_RouterGetAuthStatus(benchmark::State& state) {
    setup_routes();
    const std::string args = quelvar::test::obj({{"url", quelvar::test::str(backend().base_url())}});
    for (auto _ : state) {
        std::atomic<bool> done{false};
        quelvar::app::Answer answer;
        quelvar::app::dispatch_command("get_auth_status", args, [&](quelvar::app::Answer a) {
            answer = std::move(a);
            done.store(true, std::memory_order_release);
        });
        while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
        if (!answer.ok) state.SkipWithError(answer.text.c_str());
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_RouterGetAuthStatus)->UseRealTime();

size_t collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

void BM_BareCurlGet(benchmark::State& state) {
    setup_routes();
    const std::string url = backend().url("/api/auth/status");
    for (auto _ : state) {
        std::string body;
        CURL* h = curl_easy_init();
        curl_easy_setopt(h, CURLOPT_URL, url.c_str());
        curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, collect);
        curl_easy_setopt(h, CURLOPT_WRITEDATA, &body);
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
        if (curl_easy_perform(h) != CURLE_OK) state.SkipWithError("curl failed");
        curl_easy_cleanup(h);
        benchmark::DoNotOptimize(body);
    }
}
BENCHMARK(BM_BareCurlGet)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
