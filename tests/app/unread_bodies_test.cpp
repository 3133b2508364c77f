// A body that the command does not read stays unread: the answer comes once
// the head is in, even when the body stalls. Deadlines are stretched a
// thousandfold here, so a command that waited for such a body would not
// answer within the test's wait at all.
#include <chrono>
#include <string>

#include "fixtures/command_limits.hpp"
#include "fixtures/command_test.hpp"

namespace quelvar::test {
namespace {

using namespace std::chrono_literals;

class UnreadBodies : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        http::set_deadline_scale_for_tests(1000);
    }
};

TEST_F(UnreadBodies, AnswerOnceTheHeadIsIn) {
    const std::string health =
        R"({"status":"ok","service":"s","protocol_version":1,"server_name":"n","api_port":1})";
    // The call and endpoint of each come from the table of command limits.
    struct Case {
        std::string name;
        fake::Reply reply;
        Reply answer;
    } cases[] = {
        // A failed health status: its body is never read.
        {"check_backend", fake::Reply::json(health, 503), err("El backend respondió con HTTP 503 Service Unavailable")},
        // Failed statuses of commands that do not consult the error body.
        {"get_clients", fake::Reply::json(R"({"error":"x"})", 500),
         err("El endpoint de contribuyentes respondió con HTTP 500 Internal Server Error")},
        {"get_informative_clients", fake::Reply::json(R"({"error":"x"})", 404),
         err("El módulo de declaraciones informativas respondió con HTTP 404 Not Found")},
        {"get_dashboard", fake::Reply::json(R"({"error":"x"})", 503),
         err("El endpoint del dashboard respondió con HTTP 503 Service Unavailable")},
        {"get_exercises", fake::Reply::json(R"({"error":"x"})", 500),
         err("El catálogo de ejercicios respondió con HTTP 500 Internal Server Error")},
        // Successes of commands that read no reply, though they consult a failure's body.
        {"select_iva_favor_declaration", fake::Reply::json(R"({"ok":true})"), ok("null")},
        {"add_iva_favor_manual_movement", fake::Reply::json(R"({"ok":true})", 201), ok("null")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        const CommandLimit* row = command_limit(c.name);
        ASSERT_NE(row, nullptr);
        backend.on(std::string(row->method), std::string(row->path), c.reply.stall_after_bytes(2));
        EXPECT_EQ(call(c.name, "{\"url\":" + str(backend.base_url()) + std::string(row->members) + "}", 10s), c.answer);
    }
}

// A redirection's body is never read, whatever the command reads of the
// final reply: a backend that redirects and then stalls answers at once,
// and the health check neither waits out its limit nor starts anything.
TEST_F(UnreadBodies, RedirectionsEndWithTheirHead) {
    struct Case {
        std::string name, path, target;
        fake::Reply final_reply;
        Reply answer;
    } cases[] = {
        {"check_backend", "/api/health", "/api/salud", fake::Reply::json("{}", 503),
         err("El backend respondió con HTTP 503 Service Unavailable")},
        {"get_users", "/api/usuarios", "/api/usuarios/todos", fake::Reply::json("[]"), ok("[]")},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        backend.on("GET", c.path, fake::Reply::redirect(c.target)
                                      .header("Connection", "keep-alive")
                                      .header("Content-Length", "64")
                                      .stall_after_bytes(1));
        backend.on("GET", c.target, c.final_reply);
        EXPECT_EQ(run(c.name), c.answer);
    }
}

// A body that is read still is: a failure whose "error" member counts waits
// for it, and a success that is decoded waits for its end. The head goes out
// at once, long before the limit, and the deadline ends the stalled body.
TEST_F(UnreadBodies, ConsultedBodiesAreStillRead) {
    scale_limit_of("select_iva_favor_declaration", kInTime);
    backend.on("PUT", "/api/iva-saldos/seleccion",
               fake::Reply::json(R"({"error":"Ya seleccionada"})", 409).stall_after_bytes(12));
    EXPECT_EQ(run("select_iva_favor_declaration", R"(,"filingId":3)"),
              err("No se pudo seleccionar la declaración (HTTP 409 Conflict)"));
    backend.on("PUT", "/api/iva-saldos/seleccion", fake::Reply::json(R"({"error":"Ya seleccionada"})", 409));
    EXPECT_EQ(run("select_iva_favor_declaration", R"(,"filingId":3)"), err("Ya seleccionada"));
}

}  // namespace
}  // namespace quelvar::test
