// The secret scans over what a backend may send, on bodies made to be hard
// for them: quotes after runs of backslashes of every length (the scan that
// every reply passes), an error text that repeats a password sent (the
// masking of every failure text) and one that repeats the spellings a
// password is echoed in. Each at growing sizes, with the fitted growth, and
// the first two as a whole command as the page meets it: `get_clients` (5 s
// limit) with a 16 MB body and a refused `login` with a 4 MB error text.
#include <benchmark/benchmark.h>

#include <string>

#include "backend/known_secrets.hpp"
#include "backend/session.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace {

using namespace quelvar;

constexpr std::string_view kPassword = "pw-Typed-2024";

// Quotes each after one more backslash than the one before.
std::string backslash_runs(std::size_t size) {
    std::string out = "{\"a\":\"";
    for (std::size_t run = 1; out.size() < size; ++run) {
        out.append(run, '\\');
        out += "\"x";
    }
    return out;
}

// The password sent, again and again, inside a refusal's "error" string.
std::string repeated_password(std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += kPassword;
        text += ' ';
    }
    return text;
}

void BM_ReplyScan(benchmark::State& state) {
    const std::string body = backslash_runs(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) backend::remember_secrets_in(body);
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_ReplyScan)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond)->Complexity();

void BM_ErrorTextMask(benchmark::State& state) {
    backend::forget_secrets_for_tests();
    backend::remember_secrets_in(std::string(R"({"password":")") + std::string(kPassword) + "\"}");
    const std::string text = repeated_password(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(backend::redact_for_page(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    backend::forget_secrets_for_tests();
}
BENCHMARK(BM_ErrorTextMask)->RangeMultiplier(4)->Range(64 << 10, 4 << 20)->Unit(benchmark::kMillisecond)->Complexity();

// The spellings a password is echoed in, again and again: form values with
// escapes, runs of '=' in one value, Python's quotes with escapes, quotes
// that never close.
std::string echoed_spellings(std::size_t size) {
    std::string text;
    while (text.size() < size) {
        text += "clave=mi%20clave&a=b=c=d%41=e+f input_value='mi clave' {'input': 'mi\\'s\\x41'} \"x\\\" ";
    }
    return text + "' \"";
}

void BM_EchoedSpellingsMask(benchmark::State& state) {
    backend::forget_secrets_for_tests();
    backend::remember_secrets_in(R"({"password":"mi clave"})");
    const std::string text = echoed_spellings(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(backend::redact_for_page(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    backend::forget_secrets_for_tests();
}
BENCHMARK(BM_EchoedSpellingsMask)
    ->RangeMultiplier(4)
    ->Range(64 << 10, 4 << 20)
    ->Unit(benchmark::kMillisecond)
    ->Complexity();

// A refusal's "error" text made to be hard for the known-secret mask while
// many secrets are held: near misses of every held secret in each spelling
// the mask reads (JSON and Python escapes, percent and form encoding, HTML
// references, bytes reprs), each inside strings inside strings.
std::string crafted_refusal(std::size_t size) {
    static const std::string piece =
        R"({"d":"Zq9-oficina-1\u0032x {\"e\":\"Zq9-oficina-\\u00312y\"} clave=Zq9%2Doficina%2D12z+Zq9+oficina )"
        R"(&lt;Zq9-oficina-1&#50;w&gt; &quot;Zq9-oficina-12v&quot;"} input_value='Zq9-oficina-1\x32u' )"
        R"(b'Zq9-oficina-1\x32t' next=%2Fx%3Fq%3DZq9-oficina-12s Zq9-oficina-12r«Zq9-oficina-12q» )";
    std::string text;
    while (text.size() < size) text += piece;
    return text;
}

// 128 secrets held at once, each a neighbour of the others' spellings.
void hold_many_secrets(std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        backend::remember_secret("Zq9-oficina-" + std::to_string(i) + std::string(i % 7, 'k'),
                                 i % 2 ? backend::SecretKind::Machine : backend::SecretKind::Chosen);
    }
}

void BM_CraftedRefusalManySecretsHeld(benchmark::State& state) {
    backend::forget_secrets_for_tests();
    hold_many_secrets(static_cast<std::size_t>(state.range(1)));
    const std::string text = crafted_refusal(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) benchmark::DoNotOptimize(backend::mask_known_secrets(text));
    state.SetComplexityN(state.range(0));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * state.range(0));
    backend::forget_secrets_for_tests();
}
BENCHMARK(BM_CraftedRefusalManySecretsHeld)
    ->ArgsProduct({{225 << 10, 900 << 10}, {1, 128, 4096}})
    ->Unit(benchmark::kMillisecond);

fake::FakeBackend& backend_with(const std::string& method, const std::string& path, fake::Reply reply) {
    static fake::FakeBackend b;
    b.on(method, path, std::move(reply));
    return b;
}

void BM_GetClientsCraftedBody16MB(benchmark::State& state) {
    auto& b = backend_with("GET", "/api/clientes", fake::Reply::json(backslash_runs(16 << 20)));
    const std::string args = test::obj({{"url", test::str(b.base_url())}, {"year", "2025"}, {"month", "7"}});
    for (auto _ : state) {
        auto answer = test::call("get_clients", args, std::chrono::minutes(5));
        if (answer.ok) state.SkipWithError("a crafted body was accepted");
        benchmark::DoNotOptimize(answer);
    }
}
BENCHMARK(BM_GetClientsCraftedBody16MB)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoginRefusedWith4MBError(benchmark::State& state) {
    backend::forget_secrets_for_tests();
    auto& b = backend_with("POST", "/api/auth/login",
                           fake::Reply::json(R"({"error":")" + repeated_password(4 << 20) + "\"}", 401));
    const std::string input = test::obj({{"username", test::str("ana")}, {"password", test::str(kPassword)}});
    const std::string args = test::obj({{"url", test::str(b.base_url())}, {"input", input}});
    for (auto _ : state) {
        auto answer = test::call("login", args, std::chrono::minutes(5));
        if (answer.ok || answer.text.find(kPassword) != std::string::npos) state.SkipWithError("password shown");
        benchmark::DoNotOptimize(answer);
    }
    backend::forget_secrets_for_tests();
}
BENCHMARK(BM_LoginRefusedWith4MBError)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
