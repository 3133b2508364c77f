// Sign-in and session commands against the fake backend.
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "backend/session.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar::backend {
namespace {

using fake::Reply;
using test::err;
using test::ok;

// The members stand in the order and spacing that the answers are compared with, so one string
// serves both as the backend's user object and as the expected answer.
const std::string kUser = R"({"id":7,"username":"ana","role":"administrador","isMaster":true})";

// The session token lives outside the fixture, behind free functions, so it is emptied before and
// after each test. Otherwise a token left by one test would change the headers that the next one
// checks.
class Auth : public ::testing::Test {
protected:
    void SetUp() override { set_session_token(std::nullopt); }
    void TearDown() override { set_session_token(std::nullopt); }
    std::string url() const { return test::str(backend.base_url()); }
    // The extra members are pasted straight after the url, so they must begin with a comma. With
    // none, the arguments are just {"url":"..."}.
    test::Reply run(std::string_view name, const std::string& extra = "") {
        return test::call(name, "{\"url\":" + url() + extra + "}");
    }
    fake::FakeBackend backend;
};

// In the raw string \" is a JSON escape, so the password is s3cr"t. The expected request bodies
// show that the quote is escaped again on the way out. No confirmPassword is given here.
const std::string kCreds = R"(,"input":{"username":"ana","password":"s3cr\"t"})";

TEST_F(Auth, StatusIsReadWithoutTokenAndRewritten) {
    // A token is present on purpose: without one, the missing header checked below would prove
    // nothing.
    set_session_token("t0");
    backend.on("GET", "/api/auth/status", Reply::json(R"({"other":1,"setupRequired":true})"));
    EXPECT_EQ(run("get_auth_status"), ok(R"({"setupRequired":true})"));
    EXPECT_FALSE(backend.last_request()->header("authorization"));
}

TEST_F(Auth, LoginStoresTheTokenAndAnswersTheUser) {
    // The older token serves two checks: it must not go out with the sign-in, and the new one must
    // take its place.
    set_session_token("older");
    backend.on("POST", "/api/auth/login", Reply::json(R"({"token":"abc","user":)" + kUser + R"(,"extra":[1]})"));
    EXPECT_EQ(run("login", kCreds), ok(kUser));
    auto sent = *backend.last_request();
    // A confirmPassword that the caller left out is still sent, as null.
    EXPECT_EQ(sent.body, R"({"username":"ana","password":"s3cr\"t","confirmPassword":null})");
    EXPECT_EQ(sent.header("content-type"), "application/json");
    EXPECT_FALSE(sent.header("authorization"));  // sign-in never carries an older session
    EXPECT_EQ(session_token(), "abc");
}

TEST_F(Auth, SetupAdminUsesItsOwnPathAndLabel) {
    backend.on("POST", "/api/auth/setup", Reply::json(R"({"token":"","user":)" + kUser + "}"));
    EXPECT_EQ(run("setup_admin", R"(,"input":{"username":"ana","password":"a","confirmPassword":"a"})"), ok(kUser));
    EXPECT_EQ(backend.last_request()->body, R"({"username":"ana","password":"a","confirmPassword":"a"})");
    // An empty token is stored and sent as it is.
    EXPECT_EQ(session_token(), "");
    // Setup sends no token, so a command that does send one is needed to show that the empty one
    // counts as present: the header is "Bearer " with nothing after it, not left out.
    backend.on("PUT", "/api/auth/password", Reply::json("null"));
    EXPECT_EQ(run("change_own_password", R"(,"currentPassword":"a","newPassword":"b")"), ok("null"));
    EXPECT_EQ(backend.last_request()->header("authorization"), "Bearer ");

    backend.on("POST", "/api/auth/setup", Reply::json(R"({"error":"Ya existe un administrador"})", 409));
    EXPECT_EQ(run("setup_admin", kCreds), err("Ya existe un administrador"));
}

TEST_F(Auth, FailedSignInKeepsTheSlot) {
    set_session_token("kept");
    // The missing member is noticed only at the closing brace, so the column equals the length of
    // the body: 8 for {"user": plus 64 for the user plus 1 for the brace, 73.
    const std::string no_token = R"({"user":)" + kUser + "}";
    // Two refusals, with and without an error text, then two successes that cannot be used: one
    // lacks the token, the other has no body.
    struct Case {
        Reply reply;
        std::string text;
    } cases[] = {
        {Reply::json(R"({"error":"Usuario o contraseña incorrectos"})", 401), "Usuario o contraseña incorrectos"},
        {Reply::empty(401), "El inicio de sesión respondió con HTTP 401 Unauthorized"},
        {Reply::json(no_token),
         "La respuesta de El inicio de sesión no es válida: missing field `token` at line 1 column " +
             std::to_string(no_token.size()) + ". Cuerpo recibido: " + no_token},
        {Reply::json(""), "La respuesta de El inicio de sesión no es válida: EOF while parsing a value at line 1 "
                          "column 0. Cuerpo recibido: "},
    };
    for (const auto& c : cases) {
        backend.on("POST", "/api/auth/login", c.reply);
        EXPECT_EQ(run("login", kCreds), err(c.text));
        EXPECT_EQ(session_token(), "kept");
    }
}

TEST_F(Auth, LogoutClearsTheTokenWhateverTheOutcome) {
    struct Case {
        std::string url;
        // Null where the command must fail before it sends anything, as with the URL that lacks a
        // port; then no request is looked for.
        std::optional<Reply> reply;
        test::Reply answer;
    } cases[] = {
        {backend.base_url(), Reply::json(R"({"ok":true})"), ok("null")},
        {backend.base_url(), Reply::json(""),
         err("La respuesta de El cierre de sesión no es válida: EOF while parsing a value at line 1 column 0. "
             "Cuerpo recibido: ")},
        {backend.base_url(), Reply::text("fallo", 500),
         err("El cierre de sesión respondió con HTTP 500 Internal Server Error: fallo")},
        {"http://127.0.0.1", std::nullopt, err("La URL debe incluir el puerto de la API")},
    };
    for (const auto& c : cases) {
        // Set anew each round, because the round before has emptied the slot.
        set_session_token("t1");
        if (c.reply) backend.on("POST", "/api/auth/logout", *c.reply);
        backend.clear_requests();
        EXPECT_EQ(test::call("logout", "{\"url\":" + test::str(c.url) + "}"), c.answer);
        EXPECT_EQ(session_token(), std::nullopt);
        if (c.reply) {
            auto sent = *backend.last_request();
            EXPECT_EQ(sent.body, "{}");
            EXPECT_EQ(sent.header("authorization"), "Bearer t1");
        }
    }
}

// The logout's reply is held until the sign-in after it has been answered.
TEST_F(Auth, LateLogoutKeepsANewerSignIn) {
    // The logout starts under this token, and the slot holds another by the time its reply
    // arrives.
    set_session_token("server-a");
    auto signed_in = std::make_shared<fake::Gate>();
    backend.on("POST", "/api/auth/logout", Reply::json("{}").held(signed_in));
    backend.on("POST", "/api/auth/login", Reply::json(R"({"token":"server-b","user":)" + kUser + "}"));
    // Written by the logout thread and read only after the join, so it needs no lock.
    test::Reply logout_answer;
    std::thread logout([&] { logout_answer = run("logout"); });
    // The sign-in must not begin until the logout's request has reached the backend; otherwise the
    // two could run in the other order and the test would check something else.
    ASSERT_TRUE(backend.wait_for_requests(1));
    EXPECT_EQ(run("login", kCreds), ok(kUser));
    // The gate has to open before the join, since the logout's reply is held behind it.
    signed_in->open();
    logout.join();
    EXPECT_EQ(logout_answer, ok("null"));
    // A logout that emptied the slot regardless of what it held would leave null here.
    EXPECT_EQ(session_token(), "server-b");
}

TEST_F(Auth, ChangeOwnPasswordTakesAnyJsonReply) {
    set_session_token("t");
    // The content is ignored but must parse as JSON, so spaces around the value are accepted,
    // while the empty body further down is an error.
    for (std::string body : {"null", "{}", "\"hecho\"", " [1] "}) {
        backend.on("PUT", "/api/auth/password", Reply::json(body));
        EXPECT_EQ(run("change_own_password", R"(,"currentPassword":"","newPassword":"n")"), ok("null")) << body;
    }
    auto sent = *backend.last_request();
    EXPECT_EQ(sent.body, R"({"currentPassword":"","newPassword":"n"})");
    EXPECT_EQ(sent.header("authorization"), "Bearer t");
    backend.on("PUT", "/api/auth/password", Reply::json(""));
    EXPECT_EQ(run("change_own_password", R"(,"currentPassword":"a","newPassword":"b")"),
              err("La respuesta de El cambio de contraseña del administrador no es válida: EOF while parsing a value "
                  "at line 1 column 0. Cuerpo recibido: "));
    EXPECT_EQ(session_token(), "t");
}

TEST_F(Auth, TokenThatCannotFormAHeaderIsNeverSent) {
    // A line break would end the header and start another one; 0x7f and 0x01 are control
    // characters that a header value may not hold. The request fails while being built, so the
    // backend's count stays at 0.
    for (std::string bad : {std::string("a\r\nX-Injected: 1"), std::string("a\x7f"), std::string("\x01")}) {
        set_session_token(bad);
        backend.clear_requests();
        EXPECT_EQ(run("change_own_password", R"(,"currentPassword":"a","newPassword":"b")"),
                  err("Error de comunicación con el backend: builder error"));
        EXPECT_EQ(backend.request_count(), 0u);
    }
    // Tab is the one control character allowed inside a header value, so this token is sent
    // unchanged.
    set_session_token("con\ttab");
    backend.on("PUT", "/api/auth/password", Reply::json("{}"));
    EXPECT_EQ(run("change_own_password", R"(,"currentPassword":"a","newPassword":"b")"), ok("null"));
    EXPECT_EQ(backend.last_request()->header("authorization"), "Bearer con\ttab");
}

}  // namespace
}  // namespace quelvar::backend
