// No secret reaches a text: the body excerpts of the sign-in, user, e-mail
// configuration and authorisation commands hide every token, password and
// secret, in a refusal and in a success that does not decode.
#include <string>
#include <vector>

#include "fixtures/command_limits.hpp"
#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

// What each command's texts call it; its call and endpoint come from the
// table of command limits.
struct Row {
    std::string name, label;
    bool excerpt_on_success = true;  // the deletion's success texts quote no body
};

const std::vector<Row>& rows() {
    static const std::vector<Row> all = {
        {"login", "El inicio de sesión"},
        {"setup_admin", "El registro del administrador"},
        {"get_auth_status", "El estado de autenticación"},
        {"logout", "El cierre de sesión"},
        {"change_own_password", "El cambio de contraseña del administrador"},
        {"get_users", "Los usuarios"},
        {"create_user", "El alta del usuario"},
        {"reset_user_password", "El cambio de contraseña"},
        {"delete_user", "La eliminación del usuario", false},
        {"set_user_clients", "La asignación de contribuyentes"},
        {"get_email_configuration", "La configuración de correo"},
        {"save_email_configuration", "La configuración de correo"},
        {"start_email_oauth", "El inicio de autenticación Microsoft"},
        {"poll_email_oauth", "La autorización Microsoft"},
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
    {R"(<html>"access_token": tk-live</html> <p>)", R"(<html>"access_token": "***" <p>)"},
};

const char* kSecrets[] = {"live", "hunter2", "42"};

void expect_no_secret(const test::Reply& answer) {
    for (const char* s : kSecrets) EXPECT_EQ(answer.text.find(s), std::string::npos) << answer.text;
}

TEST_F(SettingsCommand, ExcerptsNeverCarryASecret) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        const test::CommandLimit* call = test::command_limit(row.name);
        ASSERT_NE(call, nullptr);
        const std::string method(call->method), path(call->path), members(call->members);
        for (const Body& body : kBodies) {
            backend.on(method, path, Reply::text(body.sent, 401));
            auto refused = run(row.name, members);
            EXPECT_EQ(refused, err(row.label + " respondió con HTTP 401 Unauthorized: " + body.shown));
            expect_no_secret(refused);

            if (!row.excerpt_on_success) continue;
            backend.on(method, path, Reply::json(body.sent));
            auto undecoded = run(row.name, members);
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
