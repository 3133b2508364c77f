// get_clients with 5,000 clients: the whole command through the router
// against the fake backend on loopback, and its record work alone (reply
// bytes read into the records and written anew for the page).
#include <benchmark/benchmark.h>

#include <string>

#include "backend/json/json.hpp"
#include "clients/client_list_records.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace {

using quelvar::clients::ClientRecord;
using quelvar::clients::ClientsResponse;

// Times the client list in two ways over one generated JSON text: parsing it into records and
// serialising them again, and running the whole command while a fake HTTP backend answers with
// that text. Both benchmarks take the text from the same function-local static, so they work on
// the same bytes and report throughput against its size. The command benchmark registers its route
// before the timed loop and passes the backend's address in the JSON arguments.
constexpr int kClients = 5000;

// A reply as a backend would send it: members in its own order, one member
// the record does not declare, a fifth of the rows without rfc.
const std::string& reply_text() {
    // Built on the first call and kept for the process, so repeated runs share one text.
    static const std::string text = [] {
        const char* statuses[] = {"presentada", "pendiente", "sin_generar", "sin_obligaciones"};
        const char* mail[] = {"enviado", "no_enviado", "sin_correo"};
        std::string active, inactive;
        for (int i = 0; i < kClients; ++i) {
            std::string row = R"({"id":)" + std::to_string(200000 + i * 3) + R"(,"client_name":"Comercializadora )" +
                              "Peña y Hermanos, S. de R.L. de C.V. #" + std::to_string(i) + R"(",)";
            // The member brings its own trailing comma, so leaving it out for i = 0, 5, 10 and so
            // on still gives valid JSON.
            if (i % 5) row += R"("rfc":"CPH)" + std::to_string(100000 + i) + R"(A1B",)";
            row += std::string(R"("active":)") + (i % 8 ? "true" : "false") + R"(,"declaration_status":")" +
                   statuses[i % 4] + R"(","declaration_total":)" + std::to_string(i % 11) +
                   R"(,"declaration_generated":)" + std::to_string(i % 6) + R"(,"declaration_presented":)" +
                   std::to_string(i % 4) + R"(,"email_status":")" + mail[i % 3] +
                   R"(","last_scan":"2025-07-01T08:00:00"})";
            // Has to use the same test as the "active" member above. Multiples of 8 are inactive,
            // which gives 625 inactive and 4,375 active rows.
            std::string& list = i % 8 ? active : inactive;
            list += (list.empty() ? "" : ",") + row;
        }
        return R"({"protocol_version":1,"data_status":"ok","year":2025,"month":7,"active":[)" + active +
               R"(],"inactive":[)" + inactive + "]}";
    }();
    return text;
}

void BM_GetClientsRecords(benchmark::State& state) {
    const std::string& text = reply_text();
    for (auto _ : state) {
        auto reply = quelvar::json::from_bytes<ClientsResponse>(text);
        // SkipWithError does not leave the loop by itself, and the dereference below needs a
        // value, so the break is required.
        if (!reply) {
            state.SkipWithError("the reply did not read");
            break;
        }
        std::string out = quelvar::json::to_json(*reply);
        benchmark::DoNotOptimize(out.data());
    }
    // Counts the bytes read, not those written back.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
    state.counters["clients"] = kClients;
}
BENCHMARK(BM_GetClientsRecords)->Unit(benchmark::kMillisecond);

void BM_GetClientsCommand(benchmark::State& state) {
    quelvar::fake::FakeBackend backend;
    backend.on("GET", "/api/clientes", quelvar::fake::Reply::json(reply_text()));
    const std::string args = R"({"url":")" + backend.base_url() + R"(","year":2025,"month":7})";
    for (auto _ : state) {
        auto answer = quelvar::test::call("get_clients", args);
        if (!answer.ok) {
            state.SkipWithError(answer.text.c_str());
            break;
        }
        benchmark::DoNotOptimize(answer.text.data());
        // Runs inside the timed loop, so its cost is part of the figure.
        backend.clear_requests();
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * reply_text().size()));
    state.counters["clients"] = kClients;
}
// Wall-clock time is used because time spent waiting for the answer would not show in the calling
// thread's CPU time.
BENCHMARK(BM_GetClientsCommand)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
