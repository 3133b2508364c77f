// What every backend command answers when the wire brings what it does not
// expect, against a raw server on loopback: a reply that is no HTTP fails the
// exchange before a response head. The commands come from the command table,
// so none is missed.
#include <chrono>
#include <string>
#include <string_view>

#include "app/command_spec.hpp"
#include "backend/health.hpp"
#include "fixtures/command_test.hpp"
#include "fixtures/raw_server.hpp"

namespace quelvar::test {
namespace {

using namespace std::chrono_literals;
using fake::RawServer;

// Commands that never talk to a backend.
bool is_local(const app::CommandSpec& c) { return c.mode == app::Mode::Sync || c.name == "discover_servers"; }

class WireTexts : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        // A failed exchange with this computer tries the local start; a
        // stand-in that fails keeps it quick and is named after the text.
        backend::set_local_start_for_tests(backend::LocalStart{{"false"}});
    }
    void TearDown() override {
        backend::set_local_start_for_tests(std::nullopt);
        CommandTest::TearDown();
    }
    Reply run_against(const RawServer& server, std::string_view name) {
        return run_at(server.base_url(), name, command_limit(name)->members);
    }
};

// An https backend typed as http, a mail server on the port, a status of
// other than three digits: the exchange fails before any response head, and
// every command answers the communication text with the request's URL.
// Before, each of them answered "builder error", a request never built.
TEST_F(WireTexts, AReplyThatIsNoHttpFailsTheSending) {
    struct Situation {
        std::string_view what;
        std::string reply;
        RawServer::When when;
    } situations[] = {
        {"a TLS alert", std::string("\x15\x03\x03\x00\x02\x02\x46", 7), RawServer::When::AfterRequest},
        {"a mail server's banner", "220 correo.oficina.mx ESMTP listo\r\n", RawServer::When::OnConnect},
        {"a status of four digits", "HTTP/1.1 2000 OK\r\nContent-Length: 2\r\n\r\n{}", RawServer::When::AfterRequest},
        {"a status of two digits", "HTTP/1.1 20 OK\r\nContent-Length: 2\r\n\r\n{}", RawServer::When::AfterRequest},
    };
    for (const Situation& s : situations) {
        RawServer server(s.reply, s.when);
        ASSERT_TRUE(server.listening());
        std::size_t sent = 0;
        for (const app::CommandSpec& c : app::command_table()) {
            if (is_local(c)) continue;
            SCOPED_TRACE(std::string(s.what) + ": " + std::string(c.name));
            ASSERT_TRUE(command_limit(c.name)) << "no call listed";
            const Reply got = run_against(server, c.name);
            // A greeting may answer before the server has read the request.
            ASSERT_TRUE(server.wait_for_requests(++sent));
            const std::optional<std::string> target = server.last_target();
            ASSERT_TRUE(target);
            std::string want = "Error de comunicación con el backend: error sending request for url (" +
                               server.base_url() + *target + ")";
            if (c.name == "check_backend") want += " schtasks.exe no pudo iniciar QuelvarBackendUser: ";
            EXPECT_EQ(got, err(want));
            EXPECT_EQ(target->substr(0, target->find('?')), command_limit(c.name)->path);
        }
    }
}

}  // namespace
}  // namespace quelvar::test
