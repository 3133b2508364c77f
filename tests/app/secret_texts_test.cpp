// No secret the program holds or sends reaches a text the page sees: the
// session token, the passwords it sent, the SMTP password and the device code
// it was given are masked wherever a later answer would show them, and so
// are the sign-in reply's token in its array form, secret members in the
// reader's own messages and the credentials of addresses.
#include <string>

#include "backend/known_secrets.hpp"
#include "fixtures/command_test.hpp"

namespace quelvar::test {
namespace {

using fake::Reply;

const std::string kUser = R"({"id":7,"username":"ana","role":"administrador","isMaster":true})";

class SecretTexts : public CommandTest {
protected:
    void SetUp() override {
        CommandTest::SetUp();
        backend::forget_secrets_for_tests();
    }
    void TearDown() override {
        backend::forget_secrets_for_tests();
        CommandTest::TearDown();
    }
};

TEST_F(SecretTexts, KnownSecretsAreMaskedInLaterAnswers) {
    backend.on("POST", "/api/auth/login", Reply::json(R"({"token":"tk-live-1234567890","user":)" + kUser + "}"));
    ASSERT_EQ(run("login", R"(,"input":{"username":"ana","password":"pw-Typed-2024"})"), ok(kUser));
    backend.on("PUT", "/api/auth/password", Reply::json("null"));
    ASSERT_EQ(run("change_own_password", R"(,"currentPassword":"pw-Typed-2024","newPassword":"n\"ew-Pass\\word")"),
              ok("null"));
    backend.on("PUT", "/api/configuracion/correo", Reply::json("{}"));
    run("save_email_configuration", R"(,"input":["p","e","s","m","smtp-S3cret","h",25,"ssl",null,null,null])");
    backend.on("POST", "/api/configuracion/correo/oauth/iniciar",
               Reply::json(R"({"status":"pending","device_code":"dev-CODE-9876","verificationUri":"https://x/d",)"
                           R"("userCode":"WDJB-MJHT","expiresIn":900,"interval":5,"message":"m"})"));
    ASSERT_TRUE(run("start_email_oauth").ok);

    struct Case {
        std::string name;
        std::string method, path;
        Reply reply;
        std::string answer;
    } cases[] = {
        // A refusal that echoes the request's headers and names the session.
        {"get_users", "GET", "/api/usuarios",
         Reply::json(R"({"request":{"headers":{"authorization":"Bearer tk-live-1234567890"}},)"
                     R"("note":"session tk-live-1234567890"})",
                     401),
         R"(Los usuarios respondió con HTTP 401 Unauthorized: {"request":{"headers":{"authorization":"***"}},)"
         R"("note":"session ***"})"},
        // The backend's own "error" text passes the same filter.
        {"get_users", "GET", "/api/usuarios", Reply::json(R"({"error":"Token tk-live-1234567890 vencido"})", 403),
         "Token *** vencido"},
        // Passwords sent, as they are and as JSON writes them.
        {"get_users", "GET", "/api/usuarios", Reply::text("login failed for pw-Typed-2024", 500),
         "Los usuarios respondió con HTTP 500 Internal Server Error: login failed for ***"},
        {"get_users", "GET", "/api/usuarios", Reply::json(R"({"detail":"weak: n\"ew-Pass\\word"})", 500),
         R"(Los usuarios respondió con HTTP 500 Internal Server Error: {"detail":"weak: ***"})"},
        {"poll_email_oauth", "POST", "/api/configuracion/correo/oauth/estado",
         Reply::text("SMTP AUTH rejected smtp-S3cret", 502),
         "La autorización Microsoft respondió con HTTP 502 Bad Gateway: SMTP AUTH rejected ***"},
        // The device code the backend handed over, which the reply never showed.
        {"poll_email_oauth", "POST", "/api/configuracion/correo/oauth/estado",
         Reply::text("device dev-CODE-9876 expired", 400),
         "La autorización Microsoft respondió con HTTP 400 Bad Request: device *** expired"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        backend.on(c.method, c.path, c.reply);
        EXPECT_EQ(run(c.name), err(c.answer));
    }
}

TEST_F(SecretTexts, SignInRepliesAndArgumentsNeverQuoteASecret) {
    struct Case {
        std::string name, members;
        Reply reply;
        std::string answer;
    } cases[] = {
        // The token comes first in the reply's array form.
        {"login", R"(,"input":{"username":"ana","password":"b"})", Reply::json(R"(["tk-array-123456",{"id":"x"}])"),
         R"(La respuesta de El inicio de sesión no es válida: invalid type: string "x", expected u64 at line 1 )"
         R"(column 28. Cuerpo recibido: ["***",{"id":"x"}])"},
        {"login", R"(,"input":{"username":"ana","password":"b"})", Reply::json(R"([987654321,{}])"),
         "La respuesta de El inicio de sesión no es válida: invalid type: integer `***`, expected a string at line 1 "
         R"(column 10. Cuerpo recibido: ["***",{}])"},
        // The reader's message names the kind of a secret member's value, never the value.
        {"setup_admin", R"(,"input":{"username":"ana","password":"b"})",
         Reply::json(R"({"token":987654321,"user":{}})"),
         "La respuesta de El registro del administrador no es válida: invalid type: integer `***`, expected a "
         R"(string at line 1 column 18. Cuerpo recibido: {"token":"***","user":{}})"},
        {"reset_user_password", R"(,"userId":1,"password":12345678)", Reply::json("{}"),
         "invalid args `password` for command `reset_user_password`: invalid type: integer `***`, expected a string"},
        {"login", R"(,"input":{"username":"ana","password":12345678})", Reply::json("{}"),
         "invalid args `input` for command `login`: invalid type: integer `***`, expected a string"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.answer);
        backend.on("POST", c.name == "login" ? "/api/auth/login" : "/api/auth/setup", c.reply);
        backend.on("PUT", "/api/usuarios/1/password", c.reply);
        EXPECT_EQ(run(c.name, c.members), err(c.answer));
    }
}

// An address shown in a text loses its user information and the values of
// its secret-named query members.
TEST_F(SecretTexts, AddressesLoseTheirCredentials) {
    const std::string again = "http://ana:pw-in-url@127.0.0.1:" + std::to_string(backend.port()) +
                              "/api/auth/status?access_token=at-query-1&year=2025";
    backend.on("GET", "/api/auth/status", Reply::redirect(again));
    EXPECT_EQ(run("get_auth_status"),
              err("Error de comunicación con el backend: error following redirect for url (http://127.0.0.1:" +
                  std::to_string(backend.port()) + "/api/auth/status?access_token=***&year=2025)"));
}

}  // namespace
}  // namespace quelvar::test
