// Reading and writing of byte content and of a large client list, against
// nlohmann-json as a reference, with the peak heap use of our side.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <nlohmann/json.hpp>
#include <string>

#include "backend/json/json.hpp"
#include "clients/client_list_records.hpp"

// Counting allocator: every allocation carries its size in a header so that
// the live total and its peak are known.
namespace {
// Replaces the global operator new and delete with versions that count live bytes and their peak,
// then times JSON round trips of a 16 MiB byte buffer and a 5,000-row client list, once with
// quelvar::json and once with nlohmann. Both sides of a pair read the same cached text, so their
// figures can be compared. The byte-buffer benchmarks reset the peak at the start of an iteration
// and read it at the end, while the results are still alive. The counters are atomics because
// operator new may be called from several threads.
std::atomic<size_t> g_live{0};
std::atomic<size_t> g_peak{0};
// A header as large as the strictest fundamental alignment keeps the returned address as well
// aligned as malloc's own; a bare sizeof(size_t) might not.
constexpr size_t kHeader = alignof(std::max_align_t);

void* counted_alloc(size_t n) {
    void* p = std::malloc(n + kHeader);
    if (!p) return nullptr;
    *static_cast<size_t*>(p) = n;
    // fetch_add returns the total before the addition, so n is added once more. The header is left
    // out of the count: a request for 100 bytes raises the total by 100.
    size_t now = g_live.fetch_add(n, std::memory_order_relaxed) + n;
    size_t peak = g_peak.load(std::memory_order_relaxed);
    // A failed exchange reloads peak, so the loop ends when this total is stored or another thread
    // has stored one at least as high. With now = 900 and peak = 1000 nothing is written.
    while (now > peak && !g_peak.compare_exchange_weak(peak, now, std::memory_order_relaxed)) {
    }
    return static_cast<char*>(p) + kHeader;
}

void counted_free(void* q) {
    // Deleting a null pointer is allowed, but there is no header in front of it to read.
    if (!q) return;
    void* p = static_cast<char*>(q) - kHeader;
    g_live.fetch_sub(*static_cast<size_t*>(p), std::memory_order_relaxed);
    std::free(p);
}

// Peak heap growth over `baseline` since the last reset.
size_t reset_peak() {
    size_t now = g_live.load();
    // Lowers the peak to what is live now, so that a later peak minus the returned value is growth
    // alone.
    g_peak.store(now);
    return now;
}
}  // namespace

void* operator new(size_t n) {
    // The throwing form may not return null, so a failed malloc becomes bad_alloc; the nothrow
    // forms below pass the null on.
    if (void* p = counted_alloc(n)) return p;
    throw std::bad_alloc();
}
void* operator new[](size_t n) { return operator new(n); }
void* operator new(size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
void* operator new[](size_t n, const std::nothrow_t&) noexcept { return counted_alloc(n); }
// Each delete form has to go through counted_free, because the pointer handed out lies kHeader
// bytes past the one malloc gave. The sized forms ignore their size argument, as the header
// already holds it.
void operator delete(void* p) noexcept { counted_free(p); }
void operator delete[](void* p) noexcept { counted_free(p); }
void operator delete(void* p, size_t) noexcept { counted_free(p); }
void operator delete[](void* p, size_t) noexcept { counted_free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { counted_free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { counted_free(p); }

namespace {

using quelvar::json::Bytes;

constexpr size_t kContentSize = 16u << 20;

const std::string& content_text() {
    static const std::string text = [] {
        Bytes bytes(kContentSize);
        // The start value is fixed, so each run gets the same bytes, and nonzero, because shifts
        // and xors would keep a zero state at zero.
        uint64_t x = 88172645463325252ULL;
        for (auto& b : bytes) {
            x ^= x << 13;
            x ^= x >> 7;
            x ^= x << 17;
            b = static_cast<uint8_t>(x);
        }
        return quelvar::json::to_json(bytes);
    }();
    return text;
}

void BM_ContentOurs(benchmark::State& state) {
    const std::string& text = content_text();
    size_t worst = 0;
    for (auto _ : state) {
        // Taken after the text exists, so the input counts towards the base and not towards the
        // growth.
        size_t base = reset_peak();
        auto bytes = quelvar::json::from_text<Bytes>(text);
        if (!bytes || bytes->size() != kContentSize) state.SkipWithError("content did not read back");
        std::string out = quelvar::json::to_json(*bytes);
        benchmark::DoNotOptimize(out.data());
        // Compares lengths only, not the content.
        if (out.size() != text.size()) state.SkipWithError("content did not write back");
        worst = std::max(worst, g_peak.load() - base);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    // Divides by the decoded size, not the text's: a growth of 32 MiB would show as 2.0.
    state.counters["peak_heap_per_byte"] = static_cast<double>(worst) / kContentSize;
    state.counters["text_MiB"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_ContentOurs)->Unit(benchmark::kMillisecond);

void BM_ContentNlohmann(benchmark::State& state) {
    const std::string& text = content_text();
    size_t worst = 0;
    for (auto _ : state) {
        size_t base = reset_peak();
        // Parses into a generic value tree instead of a byte vector. Malformed input makes parse
        // throw, so there is no result to test.
        auto value = nlohmann::json::parse(text);
        std::string out = value.dump();
        benchmark::DoNotOptimize(out.data());
        worst = std::max(worst, g_peak.load() - base);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["peak_heap_per_byte"] = static_cast<double>(worst) / kContentSize;
}
BENCHMARK(BM_ContentNlohmann)->Unit(benchmark::kMillisecond);

const std::string& clients_text() {
    static const std::string text = [] {
        using quelvar::clients::ClientRecord;
        quelvar::clients::ClientsResponse reply{1, "ok", 2025, 7, {}, {}};
        const char* statuses[] = {"presentada", "pendiente", "sin_generar", "sin_obligaciones"};
        const char* mail[] = {"enviado", "no_enviado", "sin_correo"};
        for (uint64_t i = 0; i < 5000; ++i) {
            ClientRecord c;
            c.id = 100000 + i * 7;
            // The inner quotes need escaping in JSON and the accented letters take several bytes
            // in UTF-8, so the strings are not plain ASCII copies.
            c.client_name = "Contribuyente Núñez y Asociados, S.A. de C.V. \"" + std::to_string(i) + "\"";
            if (i % 5) c.rfc = "NUAS" + std::to_string(800101 + i % 1000) + "AB1";
            // Multiples of 9 are inactive, 556 of the 5,000 rows; the flag also picks the list the
            // record is pushed to.
            c.active = i % 9 != 0;
            c.declaration_status = statuses[i % 4];
            c.declaration_total = static_cast<uint32_t>(i % 13);
            c.declaration_generated = static_cast<uint32_t>(i % 7);
            c.declaration_presented = static_cast<uint32_t>(i % 5);
            c.email_status = mail[i % 3];
            (c.active ? reply.active : reply.inactive).push_back(std::move(c));
        }
        return quelvar::json::to_json(reply);
    }();
    return text;
}

// Reports time and throughput without a heap figure, but the counting allocator still runs, so its
// cost is in the times of both client benchmarks.
void BM_ClientsOurs(benchmark::State& state) {
    const std::string& text = clients_text();
    for (auto _ : state) {
        auto reply = quelvar::json::from_bytes<quelvar::clients::ClientsResponse>(text);
        if (!reply) state.SkipWithError("client list did not read");
        std::string out = quelvar::json::to_json(*reply);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ClientsOurs)->Unit(benchmark::kMicrosecond);

void BM_ClientsNlohmann(benchmark::State& state) {
    const std::string& text = clients_text();
    for (auto _ : state) {
        auto value = nlohmann::json::parse(text);
        std::string out = value.dump();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_ClientsNlohmann)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
