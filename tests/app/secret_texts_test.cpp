// No secret the program holds or sends reaches a text the page sees: the
// session token, the passwords it sent, the SMTP password and the device code
// it was given are masked wherever a later answer would show them, and so
// are the sign-in reply's token in its array form, secret members in the
// reader's own messages and the credentials of addresses.
#include <string>

#include "fixtures/command_test.hpp"

namespace quelvar::test {
namespace {

using fake::Reply;

const std::string kUser = R"({"id":7,"username":"ana","role":"administrador","isMaster":true})";

class SecretTexts : public CommandTest {};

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

// Masking by value hides what was sent, not the words that happen to spell
// it. A secret of 8 characters or more is masked wherever it stands whole,
// whatever its shape, in the backend's texts of any later command; a shorter
// password only where it stands as a whole value in the reply to the command
// that sent it. JSON strings are read decoded, so no escaping hides either.
// The program's own words stay whole, even where a secret spells one.
TEST_F(SecretTexts, LongSecretsHideWhereverTheyStandShortOnesInTheirOwnReply) {
    backend.on("POST", "/api/auth/login", Reply::json(R"({"token":"tk+Live/Abc==0123","user":)" + kUser + "}"));
    ASSERT_EQ(run("login", R"(,"input":{"username":"ana","password":"Contraseña2025"})"), ok(kUser));
    backend.on("PUT", "/api/usuarios/1/password", Reply::json("{}"));
    ASSERT_EQ(run("reset_user_password", R"(,"userId":1,"password":"respaldo")"), ok("null"));
    const std::string users = "Los usuarios respondió con HTTP ";
    const std::string reset = "El cambio de contraseña respondió con HTTP 500 Internal Server Error: ";

    struct Case {
        std::string name, members, method, path;
        Reply reply;
        std::string answer;
    } cases[] = {
        // A long password in a later command: as a whole JSON string, as a
        // bare value, a key=value value, a line's value after its label, in
        // a sentence, as the whole error text, in a reader's message.
        {"get_users", "", "GET", "/api/usuarios",
         Reply::json(R"({"detail":"abc","rejected":{"value":"respaldo"},"hint":"respaldo semanal"})", 500),
         users + R"(500 Internal Server Error: {"detail":"abc","rejected":{"value":"***"},"hint":"*** semanal"})"},
        {"get_users", "", "GET", "/api/usuarios", Reply::text("GET /api/x?clave=respaldo&y=1\nIntento: respaldo", 400),
         users + "400 Bad Request: GET /api/x?clave=***&y=1\nIntento: ***"},
        {"get_users", "", "GET", "/api/usuarios", Reply::json(R"({"error":"respaldo"})", 403), "***"},
        {"get_users", "", "GET", "/api/usuarios", Reply::json(R"([{"id":"respaldo"}])"),
         R"(La respuesta de Los usuarios no es válida: invalid type: string "***", expected u64 at line 1 )"
         R"(column 17. Cuerpo recibido: [{"id":"***"}])"},
        {"download_backup", "", "GET", "/api/configuracion/respaldo",
         Reply::json(R"({"error":"El respaldo no está disponible: el servidor de respaldo está ocupado"})", 503),
         "El *** no está disponible: el servidor de *** está ocupado"},
        // Other spellings: a password with ñ escaped, a token with its slash
        // or plus escaped, after Bearer or inside a sentence.
        {"get_users", "", "GET", "/api/usuarios", Reply::json(R"({"detail":"Contrase\u00f1a2025 no cumple"})", 422),
         users + R"(422 Unprocessable Entity: {"detail":"*** no cumple"})"},
        {"get_users", "", "GET", "/api/usuarios", Reply::json(R"({"detail":"Bearer tk+Live\/Abc==0123"})", 401),
         users + R"(401 Unauthorized: {"detail":"Bearer ***"})"},
        {"get_users", "", "GET", "/api/usuarios", Reply::json(R"({"detail":"sesión tk\u002BLive/Abc==0123 vencida"})", 401),
         users + R"(401 Unauthorized: {"detail":"sesión *** vencida"})"},
        {"get_users", "", "GET", "/api/usuarios", Reply::json(R"({"error":"Sesión tk+Live/Abc==0123, vencida"})", 401),
         "Sesión ***, vencida"},
        // A short password, as a whole value of its own command's reply.
        {"reset_user_password", R"(,"userId":1,"password":"abc")", "PUT", "/api/usuarios/1/password",
         Reply::json(R"({"detail":"abc","hint":"abcd abc"})", 500), reset + R"({"detail":"***","hint":"abcd abc"})"},
        {"reset_user_password", R"(,"userId":1,"password":"2025")", "PUT", "/api/usuarios/1/password",
         Reply::json(R"({"pin": 2025, "fecha":"2025-01-31"})", 500), reset + R"({"pin": ***, "fecha":"2025-01-31"})"},
        // Whole: short passwords of earlier commands, a short one inside a
        // sentence of its own reply, a long one inside a longer word, and the
        // program's own words that spell a long one.
        {"get_users", "", "GET", "/api/usuarios", Reply::json(R"({"pin": 2025, "detail":"abc"})", 500),
         users + R"(500 Internal Server Error: {"pin": 2025, "detail":"abc"})"},
        {"create_user", R"(,"input":{"username":"ana","password":"usuario","role":"usuario"})", "POST",
         "/api/usuarios", Reply::json(R"({"error":"El usuario ana ya existe"})", 409), "El usuario ana ya existe"},
        {"get_users", "", "GET", "/api/usuarios", Reply::text("respaldos semanales", 500),
         users + "500 Internal Server Error: respaldos semanales"},
        {"download_backup", "", "GET", "/api/configuracion/respaldo", Reply::text("ocupado", 503),
         "El respaldo respondió con HTTP 503 Service Unavailable: ocupado"},
        {"get_database_backup_configuration", "", "GET", "/api/configuracion/respaldo-base",
         Reply::text("Respaldo 2025-01-31 fallido: abcd abc", 500),
         "La configuración del respaldo de la base de datos respondió con HTTP 500 Internal Server Error: "
         "Respaldo 2025-01-31 fallido: abcd abc"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.reply.body);
        backend.on(c.method, c.path, c.reply);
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
