// No secret reaches a text: the body excerpts of the sign-in, user, e-mail
// configuration and authorisation commands hide every token, password and
// secret, in a refusal and in a success that does not decode.
#include <string>
#include <vector>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

struct Row {
    std::string name, members, method, path, label;
    bool excerpt_on_success = true;  // the deletion's success texts quote no body
};

const std::vector<Row>& rows() {
    static const std::vector<Row> all = {
        {"login", R"(,"input":{"username":"ana","password":"clave"})", "POST", "/api/auth/login",
         "El inicio de sesión"},
        {"setup_admin", R"(,"input":{"username":"ana","password":"clave","confirmPassword":"clave"})", "POST",
         "/api/auth/setup", "El registro del administrador"},
        {"get_auth_status", "", "GET", "/api/auth/status", "El estado de autenticación"},
        {"logout", "", "POST", "/api/auth/logout", "El cierre de sesión"},
        {"change_own_password", R"(,"currentPassword":"a","newPassword":"b")", "PUT", "/api/auth/password",
         "El cambio de contraseña del administrador"},
        {"get_users", "", "GET", "/api/usuarios", "Los usuarios"},
        {"create_user", R"(,"input":{"username":"a","password":"clave","role":"usuario"})", "POST", "/api/usuarios",
         "El alta del usuario"},
        {"reset_user_password", R"(,"userId":8,"password":"clave")", "PUT", "/api/usuarios/8/password",
         "El cambio de contraseña"},
        {"delete_user", R"(,"userId":8)", "DELETE", "/api/usuarios/8", "La eliminación del usuario", false},
        {"set_user_clients", R"(,"userId":8,"clientIds":[1])", "PUT", "/api/usuarios/8/contribuyentes",
         "La asignación de contribuyentes"},
        {"get_email_configuration", "", "GET", "/api/configuracion/correo", "La configuración de correo"},
        {"save_email_configuration", R"(,"input":["p","e","s","m","clave","h",25,"ssl",null,null,null])", "PUT",
         "/api/configuracion/correo", "La configuración de correo"},
        {"start_email_oauth", "", "POST", "/api/configuracion/correo/oauth/iniciar",
         "El inicio de autenticación Microsoft"},
        {"poll_email_oauth", "", "POST", "/api/configuracion/correo/oauth/estado", "La autorización Microsoft"},
    };
    return all;
}

// Bodies that no command decodes (a sign-in reply cut off in its token, an
// e-mail configuration with a wrong member), each with what the excerpt shows.
struct Body {
    std::string sent, shown;
};
const Body kBodies[] = {
    {R"({"user":{"id":1,"username":"ana"},"token":"eyJhbGciOiJIUzI1NiJ9.live-session)",
     R"({"user":{"id":1,"username":"ana"},"token":"***")"},
    {R"( {"smtpPassword":"hunter2","smtpUser":"m","smtpPort":"x","accessToken":"at-live","refreshToken":"rt-live",)"
     R"("clientSecret":"cs-live","Password":42,"list":[} )",
     R"({"smtpPassword":"***","smtpUser":"m","smtpPort":"x","accessToken":"***","refreshToken":"***",)"
     R"("clientSecret":"***","Password":"***","list":[})"},
    // A bare value runs to the next blank, comma or bracket.
    {R"(<html>"session_token": tk-live</html> <p>)", R"(<html>"session_token": "***" <p>)"},
};

const char* kSecrets[] = {"live", "hunter2", "42"};

void expect_no_secret(const test::Reply& answer) {
    for (const char* s : kSecrets) EXPECT_EQ(answer.text.find(s), std::string::npos) << answer.text;
}

TEST_F(SettingsCommand, ExcerptsNeverCarryASecret) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        for (const Body& body : kBodies) {
            backend.on(row.method, row.path, Reply::text(body.sent, 401));
            auto refused = run(row.name, row.members);
            EXPECT_EQ(refused, err(row.label + " respondió con HTTP 401 Unauthorized: " + body.shown));
            expect_no_secret(refused);

            if (!row.excerpt_on_success) continue;
            backend.on(row.method, row.path, Reply::json(body.sent));
            auto undecoded = run(row.name, row.members);
            EXPECT_FALSE(undecoded.ok);
            const std::string head = "La respuesta de " + row.label + " no es válida: ";
            const std::string tail = ". Cuerpo recibido: " + body.shown;
            EXPECT_TRUE(undecoded.text.starts_with(head)) << undecoded.text;
            EXPECT_TRUE(undecoded.text.ends_with(tail)) << undecoded.text;
            expect_no_secret(undecoded);
        }
    }
}

}  // namespace
}  // namespace quelvar::settings_test
