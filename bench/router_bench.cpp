// One sign-in status query through the router against a fake backend on
// loopback, beside a bare libcurl GET of the same reply.
#include <benchmark/benchmark.h>
#include <curl/curl.h>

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

void BM_RouterGetAuthStatus(benchmark::State& state) {
    setup_routes();
    const std::string args = quelvar::test::obj({{"url", quelvar::test::str(backend().base_url())}});
    for (auto _ : state) {
        auto reply = quelvar::test::call("get_auth_status", args);
        if (!reply.ok) state.SkipWithError(reply.text.c_str());
        benchmark::DoNotOptimize(reply);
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
