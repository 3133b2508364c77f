// What a command reads of a refusal (a status outside 200-299): its "error"
// string or the head of its excerpt, from no more than the refusals' own
// bound. Of a longer body the head is read and the rest left where it is,
// so a large refusal costs neither the memory nor the command's time limit,
// and still answers what its head says.
#include <malloc.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>

#include "fixtures/command_test.hpp"

namespace quelvar::test {
namespace {

using namespace std::chrono_literals;

// Inline and label-driven commands, with record and list limits, with and
// without a time limit.
constexpr std::string_view kCommands[] = {"get_iva_favor", "create_client", "get_pending_tasks", "login"};

std::string members_of(std::string_view name) {
    if (name == "login") return R"(,"input":{"username":"ana","password":"x"})";
    return std::string(command_limit(name)->members);
}

// `json` followed by blanks up to `size` bytes.
std::string padded(std::string json, std::size_t size) {
    json.resize(std::max(size, json.size()), ' ');
    return json;
}

// Many small objects, as a backend's own dump of its state would be: what
// a parser turns into the largest tree for its size.
std::string detail_list(std::size_t size) {
    std::string out = "[";
    while (out.size() < size) out += R"({"id":1,"texto":"línea"},)";
    out.back() = ']';
    return out;
}

class RefusalBodies : public CommandTest {
protected:
    void on(std::string_view name, fake::Reply reply) {
        const CommandLimit* row = command_limit(name);
        backend.on(std::string(row->method), std::string(row->path), std::move(reply));
    }
    Reply answer(std::string_view name, fake::Reply reply) {
        on(name, std::move(reply));
        return run(name, members_of(name));
    }
    // The command's answer to a refusal that has no body: its status alone.
    Reply bare(std::string_view name) { return answer(name, fake::Reply::empty(409)); }
};

TEST_F(RefusalBodies, PastTheBoundItsHeadAnswers) {
    const std::string error = R"({"error":"Sin permiso"})";
    for (std::string_view name : kCommands) {
        SCOPED_TRACE(std::string(name));
        EXPECT_EQ(answer(name, fake::Reply::json(padded(error, http::kRefusalBodyLimit), 409)), err("Sin permiso"));
        EXPECT_EQ(answer(name, fake::Reply::json(padded(error, http::kRefusalBodyLimit + 1), 409)),
                  err("Sin permiso"));

        // A plain refusal past the bound answers the excerpt of its head, as
        // a shorter one with more than the excerpt's characters does.
        const Reply excerpt = answer(name, fake::Reply::text("Error interno " + std::string(5'000, 'x'), 500));
        ASSERT_FALSE(excerpt.ok);
        EXPECT_EQ(answer(name, fake::Reply::text("Error interno " + std::string(http::kRefusalBodyLimit, 'x'), 500)),
                  excerpt);
        EXPECT_EQ(answer(name, fake::Reply::text("Error interno ", 500).endless("x", 200'000'000)), excerpt);

        // Without an announced length reading stops at the bound: the rest is
        // never downloaded (what went out beyond it sat in the sockets' buffers).
        const std::size_t sent_before = backend.endless_bytes_sent();
        EXPECT_EQ(answer(name, fake::Reply::json(R"({"error":"Sin permiso","detalle":")", 409).endless("x", 200'000'000)),
                  err("Sin permiso"));
        EXPECT_LT(backend.endless_bytes_sent() - sent_before, http::kRefusalBodyLimit + 24'000'000);
    }
}

TEST_F(RefusalBodies, TheErrorIsFoundPastLargeOtherMembers) {
    const std::string details = detail_list(900'000);
    const std::string bodies[] = {
        R"({"detalle":)" + details + R"(,"traza":"a\nb\u00e9","error":"Sin permiso"})",
        R"({"error":"Sin permiso","detalle":)" + details + "}",
        R"({"error":"Otro","detalle":)" + details + R"(,"error":"Sin permiso"})",
    };
    for (std::string_view name : kCommands) {
        for (const std::string& body : bodies) {
            SCOPED_TRACE(std::string(name) + " " + body.substr(0, 30));
            EXPECT_EQ(answer(name, fake::Reply::json(body, 409)), err("Sin permiso"));
        }
    }
}

// A refusal of 63 MB that comes late in the time limit answers soon after it
// begins, whether it announces its length or not, and answers what its head
// holds: the "error" that comes first, else the status. Before, it was read
// whole and built into a tree long after the limit; then, past the refusals'
// bound, it answered the bare status even with its "error" in the head.
// Timed from when the reply begins, with room for a machine whose every core
// is busy: the fixture's own cost of serving it is no part of the answer.
TEST_F(RefusalBodies, ALateLargeRefusalAnswersSoonAfterItBegins) {
    const std::string details = detail_list(63'000'000);
    const Reply status = bare("get_iva_favor");
    // The limit leaves the answer far more room than it needs, so that a late
    // wake-up of the fixture on a busy machine never turns into a time-out;
    // what is judged is the time from the head going out to the answer.
    scale_limit_of("get_iva_favor", 30000ms);
    constexpr auto kWait = 6000ms;
    auto expect_soon = [&](fake::Reply reply, const Reply& want) {
        reply.after(kWait);
        EXPECT_EQ(answer("get_iva_favor", std::move(reply)), want);
        EXPECT_LT(std::chrono::steady_clock::now() - backend.last_head_sent(), 2000ms);
    };
    expect_soon(fake::Reply::json(R"({"error":"Sin permiso","detalle":)" + details + "}", 409), err("Sin permiso"));
    expect_soon(fake::Reply::json(R"({"error":"Sin permiso","detalle":[)", 409)
                    .endless(R"({"id":1,"texto":"línea"},)", 63'000'000),
                err("Sin permiso"));
    expect_soon(fake::Reply::json(R"({"detalle":)" + details + R"(,"error":"Sin permiso"})", 409), status);
}

// Answers a 60 MB refusal under a cap on the address space; exits 0 when the
// status's text answers.
[[noreturn]] void refused_under_a_memory_cap() {
    mallopt(M_ARENA_MAX, 1);  // one heap: the cap counts data, not each thread's reserve
    fake::FakeBackend backend;
    const std::string url = R"({"url":")" + backend.base_url() + R"("})";
    backend.on("GET", "/api/iva-saldos", fake::Reply::empty(409));
    const Reply status = call("get_iva_favor", url);
    backend.on("GET", "/api/iva-saldos",
               fake::Reply::json(R"({"detalle":)" + detail_list(60'000'000) + R"(,"error":"x"})", 409));
    long vm_kb = 0;
    std::ifstream proc("/proc/self/status");
    for (std::string line; std::getline(proc, line);)
        if (line.starts_with("VmSize:")) vm_kb = std::stol(line.substr(7));
    // The backend's copy of the reply, then room to spare.
    const rlim_t cap = rlim_t(vm_kb) * 1024 + 60'000'000 + 256ull * 1024 * 1024;
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    const Reply answer = call("get_iva_favor", url);
    std::exit(!status.ok && answer == status ? 0 : 3);
}

// Before, the refusal's tree took the memory and the command answered
// "memoria insuficiente".
TEST(RefusalBodiesDeathTest, ALargeRefusalUnderAMemoryCapAnswersItsStatus) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(refused_under_a_memory_cap(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quelvar::test
