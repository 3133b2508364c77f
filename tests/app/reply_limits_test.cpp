// Every reply body a command reads has a size limit of the command's own: a
// body of exactly that many bytes is read, one byte more is not read further
// and answers the style's body text naming the limit, a failed status's body
// included. A body that never ends leaves memory bounded.
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <string>

#include "app/command_spec.hpp"
#include "fixtures/command_test.hpp"

namespace quelvar::test {
namespace {

constexpr double kScale = 0.001;  // 8 MB reads as 8 kB, 1 GB as 1 MB

std::string limit_text(std::uint64_t bytes) {
    if (bytes % 1'000'000'000 == 0) return std::to_string(bytes / 1'000'000'000) + " GB";
    return std::to_string(bytes / 1'000'000) + " MB";
}

std::string over_text(std::uint64_t limit) { return "el cuerpo recibido supera el límite de " + limit_text(limit); }

// `json` followed by blanks up to `size` bytes: the same value, however long.
std::string padded(std::string json, std::size_t size) {
    json.resize(std::max(size, json.size()), ' ');
    return json;
}

class ReplyLimits : public CommandTest {
protected:
    void TearDown() override {
        http::set_body_limit_scale_for_tests(1.0);
        CommandTest::TearDown();
    }
    Reply answer_to(const CommandLimit& row, fake::Reply reply) {
        backend.on(std::string(row.method), std::string(row.path), std::move(reply));
        return run(row.name, row.members);
    }
};

// Each command against its own limit, scaled down: a 2xx body of exactly the
// limit is read (it answers whatever the blanks decode to), one byte more
// answers the limit; a failed status's "error" text padded to the lower of
// that limit and the refusals' own is shown, one byte more leaves the
// status's own text. Commands that read no such body answer alike at both
// sizes.
TEST_F(ReplyLimits, EachCommandReadsUpToItsOwnLimit) {
    http::set_body_limit_scale_for_tests(kScale);
    for (const CommandLimit& row : command_limits()) {
        SCOPED_TRACE(std::string(row.name));
        const std::size_t limit = std::size_t(double(row.reply_limit) * kScale);

        const Reply read = answer_to(row, fake::Reply::json(padded("", limit)));
        const Reply refused = answer_to(row, fake::Reply::json(padded("", limit + 1)));
        EXPECT_EQ(read.text.find("supera el límite"), std::string::npos) << read;
        if (read == ok("null")) {
            EXPECT_EQ(refused, read);  // a success whose body is never read
        } else {
            EXPECT_FALSE(refused.ok);
            EXPECT_TRUE(refused.text.ends_with(": " + over_text(row.reply_limit))) << refused;
        }

        // A refusal is read up to the lower of its command's limit and the
        // refusals' own; past it, its head answers: an "error" that comes
        // first still counts, one that comes after the head does not.
        const std::size_t refusal = std::size_t(double(std::min(row.reply_limit, http::kRefusalBodyLimit)) * kScale);
        const Reply shown = answer_to(row, fake::Reply::json(padded(R"({"error":"Sin permiso"})", refusal), 409));
        const Reply head = answer_to(row, fake::Reply::json(padded(R"({"error":"Sin permiso"})", refusal + 1), 409));
        const Reply left =
            answer_to(row, fake::Reply::json(std::string(refusal, ' ') + R"({"error":"Sin permiso"})", 409));
        if (shown == err("Sin permiso")) {
            EXPECT_EQ(head, shown);
            EXPECT_FALSE(left.ok);
            EXPECT_EQ(left.text.find("Sin permiso"), std::string::npos) << left;
            EXPECT_NE(left.text.find("HTTP 409 Conflict"), std::string::npos) << left;
        } else {
            EXPECT_EQ(head, shown);
            EXPECT_EQ(left, shown);  // the error body is not consulted at all
        }
    }
}

// The whole texts of each style, a body that announces its length and one
// that does not alike; a body just under the limit decodes as ever.
TEST_F(ReplyLimits, TheStylesNameTheLimitInTheirBodyTexts) {
    http::set_body_limit_scale_for_tests(kScale);
    const std::string user = R"({"token":"t","user":{"id":1,"username":"ana","role":"administrador","isMaster":true}})";
    backend.on("POST", "/api/auth/login", fake::Reply::json(padded(user, 8000)));
    EXPECT_TRUE(run("login", R"(,"input":{"username":"ana","password":"x"})").ok);

    struct Case {
        std::string_view name, members, method, path, text;
    };
    const Case cases[] = {
        {"login", R"(,"input":{"username":"ana","password":"x"})", "POST", "/api/auth/login",
         "No se pudo leer la respuesta de El inicio de sesión: el cuerpo recibido supera el límite de 8 MB"},
        {"get_clients", R"(,"year":2025,"month":7)", "GET", "/api/clientes",
         "La respuesta de contribuyentes no es válida: el cuerpo recibido supera el límite de 64 MB"},
        {"get_users", "", "GET", "/api/usuarios",
         "No se pudo leer la respuesta de Los usuarios: el cuerpo recibido supera el límite de 64 MB"},
        {"download_backup", "", "GET", "/api/configuracion/respaldo",
         "No se pudo leer la respuesta de El respaldo: el cuerpo recibido supera el límite de 1 GB"},
        {"check_backend", "", "GET", "/api/health",
         "La respuesta del backend no es válida: el cuerpo recibido supera el límite de 8 MB"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name));
        const std::size_t over = std::size_t(double(command_limit(c.name)->reply_limit) * kScale) + 1;
        backend.on(std::string(c.method), std::string(c.path), fake::Reply::json("[" + std::string(over, '1')));
        EXPECT_EQ(run(c.name, c.members), err(std::string(c.text)));
        backend.on(std::string(c.method), std::string(c.path), fake::Reply::json("[").endless("1,", 4'000'000));
        EXPECT_EQ(run(c.name, c.members), err(std::string(c.text)));
    }

    // A file just under its limit comes whole.
    std::string file = "[";
    while (file.size() < 1'000'000 - 4) file += "255,";
    file.back() = ']';
    backend.on("GET", "/api/configuracion/respaldo", fake::Reply::json(padded(file, 1'000'000)));
    const Reply bytes = run("download_backup");
    EXPECT_TRUE(bytes.ok);
    EXPECT_EQ(bytes.text.size(), file.size());
}

// The sign-in waits without a time limit: a 200 whose body never ends used to
// grow without bound until the allocation failed and ended the program. Now
// reading stops at the limit, unscaled here.
TEST_F(ReplyLimits, ALoginWhoseBodyNeverEndsAnswersTheLimit) {
    constexpr std::size_t kCap = 128'000'000;  // where the backend gives up, should the client never
    backend.on("POST", "/api/auth/login", fake::Reply::json(R"({"token":")").endless("x", kCap));
    EXPECT_EQ(run("login", R"(,"input":{"username":"ana","password":"x"})"),
              err("No se pudo leer la respuesta de El inicio de sesión: " + over_text(8'000'000)));
    // What went out beyond the limit sat in the sockets' buffers, never in the program.
    EXPECT_LT(backend.endless_bytes_sent(), 8'000'000u + 48'000'000u);
    EXPECT_EQ(backend::session_token(), std::optional<std::string>("tok"));
}

// Signs in against a body that never ends under a cap on the address space;
// exits 0 when the limit's text answers.
[[noreturn]] void sign_in_under_a_memory_cap() {
    // One heap for every thread, so that the cap counts data, not the address
    // space each thread's own heap would set aside.
    mallopt(M_ARENA_MAX, 1);
    long vm_kb = 0;
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("VmSize:")) vm_kb = std::stol(line.substr(7));
    const rlim_t cap = rlim_t(vm_kb) * 1024 + 512ull * 1024 * 1024;
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    fake::FakeBackend backend;
    backend.on("POST", "/api/auth/login", fake::Reply::json(R"({"token":")").endless("x"));
    const std::string args = R"({"url":")" + backend.base_url() + R"(","input":{"username":"a","password":"b"}})";
    const Reply answer = call("login", args);
    const Reply wanted = err("No se pudo leer la respuesta de El inicio de sesión: " + over_text(8'000'000));
    std::exit(answer == wanted ? 0 : 3);
}

// The same under a cap on the process's address space: reading stops well
// inside it and the process lives on to answer. Before, the allocation failed
// and nothing caught it.
TEST(ReplyLimitsDeathTest, AnEndlessLoginBodyLeavesTheProcessAlive) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(sign_in_under_a_memory_cap(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace quelvar::test
