// A long list reply through the native side, as the page's call meets it:
// the IVA balances of a large office (1,000 contributors, 5,000 filings,
// 5,000 balances with their movements, about 3.7 MB of JSON) fetched from a
// fake backend on loopback, read into its records and written back, then cut
// into the pieces the shell hands to the page. Each stage apart, and the
// whole road from the call to the first piece ready.
#include <benchmark/benchmark.h>

#include <atomic>
#include <string>
#include <thread>

#include "app/bridge_reply.hpp"
#include "app/router.hpp"
#include "backend/json/json.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"
#include "obligations/iva_records.hpp"

namespace {

using namespace quelvar;

// Builds a fixed set of records, serialises it once and times what happens to that JSON: the full
// command against a fake backend, the parse and rewrite, the cutting into pieces, and the command
// followed by its first piece. The cached text is both the backend's reply and the direct input of
// the two stage benchmarks, so the stages work on the same bytes as the whole. The command
// benchmarks share a helper that waits until the router's callback has delivered the answer.
// Record values derive from the loop indexes, so each run gets the same data.
obligations::IvaFavorResponse office() {
    obligations::IvaFavorResponse r;
    for (std::uint64_t i = 1; i <= 1000; ++i) {
        r.contributors.push_back({.id = i,
                                  .name = "Contribuyente número " + std::to_string(i) + " S.A. de C.V.",
                                  .rfc = "XAXX01010" + std::to_string(1000 + i),
                                  .active = i % 7 != 0,
                                  .reviewed = i % 3 == 0,
                                  .currentBalanceCents = static_cast<std::int64_t>(i * 12345)});
    }
    for (std::uint64_t i = 1; i <= 5000; ++i) {
        // Stays within 1 to 12: i = 11 gives 12 and i = 12 gives 1. The filing, its balance and
        // the movements share this value.
        const std::uint8_t month = static_cast<std::uint8_t>(1 + i % 12);
        // Client ids wrap within the 1,000 contributors, so each of them gets five filings: i =
        // 999 goes to client 1000 and i = 1000 to client 1.
        r.declarations.push_back({.id = i,
                                  .clientId = 1 + i % 1000,
                                  .exercise = 2026,
                                  .month = month,
                                  .period = "Mensual " + std::to_string(month),
                                  .declarationType = i % 5 == 0 ? "Complementaria" : "Normal",
                                  .presentationDate = "2026-0" + std::to_string(1 + i % 9) + "-17",
                                  .operationNumber = std::to_string(300000000 + i),
                                  .periodicity = "Mensual",
                                  .sourceBalance = std::to_string(i * 37) + ".00",
                                  .previousPeriodCredit = std::to_string(i * 11) + ".50",
                                  .fileName = "acuse_" + std::to_string(i) + "_2026.pdf",
                                  .selected = i % 2 == 0,
                                  .selectedManually = i % 9 == 0});
        // Repeats the id, client and month of the filing just added, so each balance refers to a
        // filing that exists.
        obligations::IvaFavorBalance balance{.clientId = 1 + i % 1000,
                                             .filingId = i,
                                             .exercise = 2026,
                                             .month = month,
                                             .declaredCents = static_cast<std::int64_t>(i * 3700),
                                             .remainingCents = static_cast<std::int64_t>(i * 1100),
                                             .movements = {}};
        // Gives 15,000 movements in all, the first of each balance a "saldo" and the other two
        // "aplicacion". The amount is the applied plus the unapplied part: i = 2, k = 1 gives 201
        // = 100 + 101.
        for (int k = 0; k < 3; ++k) {
            balance.movements.push_back({.filingId = i,
                                         .exercise = 2026,
                                         .month = month,
                                         .movementType = k == 0 ? "saldo" : "aplicacion",
                                         .date = "2026-05-1" + std::to_string(k),
                                         .concept_ = "Acreditamiento contra ISR retenciones",
                                         .amountCents = static_cast<std::int64_t>(i * 100 + k),
                                         .appliedCents = static_cast<std::int64_t>(i * 50),
                                         .unappliedCents = static_cast<std::int64_t>(i * 50 + k),
                                         .remainingCents = static_cast<std::int64_t>(i * 25)});
        }
        // Moved, so the movements and their strings are not copied; balance is not used after
        // this.
        r.balances.push_back(std::move(balance));
    }
    return r;
}

const std::string& office_json() {
    static const std::string text = json::to_json(office());
    return text;
}

fake::FakeBackend& backend() {
    static fake::FakeBackend b;
    static bool routed = false;
    // Keeps the route from being registered again on later calls. The flag is a plain bool, so
    // calls must not overlap between threads.
    if (!routed) {
        b.on("GET", "/api/iva-saldos", fake::Reply::json(office_json()));
        routed = true;
    }
    return b;
}

app::Answer call_iva() {
    const std::string args = test::obj({{"url", test::str(backend().base_url())}});
    std::atomic<bool> done{false};
    app::Answer answer;
    // The callback writes to answer and done in this frame by reference, so the function must not
    // return before it has run.
    app::dispatch_command("get_iva_favor", args, [&](app::Answer a) {
        answer = std::move(a);
        // The release store pairs with the acquire load in the wait loop: a caller that sees true
        // also sees the complete answer. Setting the flag before moving the answer would break
        // that.
        done.store(true, std::memory_order_release);
    });
    while (!done.load(std::memory_order_acquire)) std::this_thread::yield();
    return answer;
}

void BM_IvaCommand(benchmark::State& state) {
    for (auto _ : state) {
        app::Answer answer = call_iva();
        // A refused command would otherwise be timed as if it were a normal reply.
        if (!answer.ok) state.SkipWithError(answer.text.c_str());
        benchmark::DoNotOptimize(answer);
    }
    // Millions of bytes, not MiB, of the JSON the backend serves.
    state.counters["MB"] = static_cast<double>(office_json().size()) / 1e6;
}
// Measured in wall-clock time, because work done on other threads does not show in this thread's
// CPU time.
BENCHMARK(BM_IvaCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_IvaReadWrite(benchmark::State& state) {
    for (auto _ : state) {
        // Reads from the cached text with no HTTP or router involved, so the figure is the JSON
        // work alone.
        auto read = json::from_text<obligations::IvaFavorResponse>(office_json());
        if (!read) state.SkipWithError("unreadable");
        std::string text = json::to_json(*read);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK(BM_IvaReadWrite)->Unit(benchmark::kMillisecond);

void BM_IvaPieces(benchmark::State& state) {
    for (auto _ : state) {
        // office_json() returns a const reference, so the shared text cannot be moved from and
        // each iteration starts with the same input.
        app::BridgeReply reply(app::Answer(true, office_json()));
        // Makes sure the reply is long enough to be cut; otherwise this stage would measure
        // nothing of the cutting.
        if (!reply.parts()) state.SkipWithError("not cut into parts");
        benchmark::DoNotOptimize(reply);
    }
}
BENCHMARK(BM_IvaPieces)->Unit(benchmark::kMillisecond);

void BM_IvaCallToFirstPiece(benchmark::State& state) {
    for (auto _ : state) {
        app::BridgeReply reply(call_iva());
        // Asks for the first piece only, so fetching the later ones is not in the figure.
        benchmark::DoNotOptimize(reply.piece(0));
    }
}
BENCHMARK(BM_IvaCallToFirstPiece)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
