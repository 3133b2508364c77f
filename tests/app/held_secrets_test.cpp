// Every secret the program sends or keeps hides in the texts the page gets,
// through the whole road: the members each command sends under a secret's
// name (read from the command table, not listed here), the secrets in use
// after any number of others, a secret beside any character, a refusal cut
// inside one; and ordinary words beside them stay.
#include <string>
#include <vector>

#include "app/command_spec.hpp"
#include "fixtures/command_test.hpp"

namespace quelvar::test {
namespace {

using fake::Reply;

const std::string kUser = R"({"id":7,"username":"ana","role":"administrador","isMaster":true})";
const std::string kSignIn = "Zq9-oficina-77";
const std::string kToken = "tk+Sesion/4f9a8b7c==";
const std::string kDeviceCode = "dc-EnUso-5h7K2m9Q";

class HeldSecrets : public CommandTest {
protected:
    void sign_in() {
        backend.on("POST", "/api/auth/login", Reply::json(R"({"token":")" + kToken + R"(","user":)" + kUser + "}"));
        ASSERT_EQ(run("login", R"(,"input":{"username":"ana","password":")" + kSignIn + "\"}"), ok(kUser));
    }
    void start_authorisation() {
        backend.on("POST", "/api/configuracion/correo/oauth/iniciar",
                   Reply::json(R"({"status":"pending","device_code":")" + kDeviceCode +
                               R"(","verificationUri":"https://x/d","userCode":"WDJB-MJHT","expiresIn":900,)"
                               R"("interval":5,"message":"m"})"));
        ASSERT_TRUE(run("start_email_oauth").ok);
    }
    // The secrets in use, quoted by a later refusal, in its "error" and in an
    // excerpt.
    void expect_in_use_hidden() {
        backend.on("GET", "/api/usuarios",
                   Reply::json(R"({"error":"Clave )" + kSignIn + ", sesi\u00f3n " + kToken + ", c\u00f3digo " +
                                   kDeviceCode + "\"}",
                               401));
        EXPECT_EQ(run("get_users"), err("Clave ***, sesi\u00f3n ***, c\u00f3digo ***"));
        backend.on("GET", "/api/usuarios", Reply::text("Clave " + kSignIn + " vencida", 500));
        EXPECT_EQ(run("get_users"), err("Los usuarios respondió con HTTP 500 Internal Server Error: Clave *** vencida"));
    }
    // A reply of `count` members of every secret name, each its own value.
    static std::string listing(int count) {
        std::string body = "[";
        for (int i = 0; i < count; ++i) {
            const std::string n = std::to_string(i);
            body += std::string(i ? "," : "") + R"({"id":)" + n + R"(,"password":"$2b$10$hash-)" + n +
                    R"(","token":"tk-otro-)" + n + R"(","device_code":"dc-otro-)" + n + R"(","ciec":"Ciec-otra-)" +
                    n + R"(","fiel":"Fiel-otra-)" + n + "\"}";
        }
        return body + "]";
    }
};

// Each command whose arguments carry a secret sends it, and a refusal that
// quotes it shows ***: as the backend's "error" sentence, in an excerpt, and
// a short one as a whole value of its own reply. The commands and their
// secret members come from the command table and the records it names.
TEST_F(HeldSecrets, EverySecretACommandSendsHidesInItsRefusal) {
    struct Made {
        std::string prefix;
        std::vector<std::string> values;
    };
    auto next = [](void* state) {
        auto& made = *static_cast<Made*>(state);
        made.values.push_back(made.prefix + std::to_string(made.values.size()));
        return made.values.back();
    };
    std::size_t carrying = 0;
    for (const app::CommandSpec& spec : app::command_table()) {
        if (spec.secret_sample == nullptr) continue;
        const CommandLimit* row = command_limit(spec.name);
        Made probe{"x", {}};
        if (row == nullptr || spec.secret_sample(spec, next, &probe).secrets == 0) continue;
        ++carrying;
        SCOPED_TRACE(std::string(spec.name));
        const std::string method(row->method), path(row->path);

        Made sent{"Sx7-" + std::string(spec.name) + "-clave-", {}};
        const std::string members = spec.secret_sample(spec, next, &sent).members;
        std::string quoted = "Rechazado:", masked = "Rechazado:";
        for (const std::string& v : sent.values) quoted += " \u00ab" + v + "\u00bb", masked += " \u00ab***\u00bb";
        // Its own words where the command reads no "error" member.
        backend.on(method, path, Reply::json(R"({"error":")" + quoted + "\"}", 422));
        const auto said = run(spec.name, members);
        EXPECT_FALSE(said.ok);
        if (said.text.starts_with("Rechazado")) {
            EXPECT_EQ(said.text, masked);
        }
        ASSERT_TRUE(backend.last_request());
        for (const std::string& v : sent.values) EXPECT_NE(backend.last_request()->body.find(v), std::string::npos) << v;

        backend.on(method, path, Reply::text(quoted, 500));
        const auto excerpt = run(spec.name, members);
        EXPECT_FALSE(excerpt.ok);
        for (const std::string& v : sent.values) EXPECT_EQ(excerpt.text.find(v), std::string::npos) << excerpt.text;

        Made shorter{"k", {}};
        const std::string short_members = spec.secret_sample(spec, next, &shorter).members;
        std::string values = "[";
        for (const std::string& v : shorter.values) values += (values.size() > 1 ? ",\"" : "\"") + v + "\"";
        backend.on(method, path, Reply::json(R"({"detail":{"input":)" + values + "]}}", 422));
        const auto whole = run(spec.name, short_members);
        for (const std::string& v : shorter.values) EXPECT_EQ(whole.text.find('"' + v + '"'), std::string::npos) << whole.text;
    }
    // The sign-in and setup, the three user password commands, the e-mail
    // configuration and the client's creation and update send one.
    EXPECT_GE(carrying, 8u);
}

// A client's CIEC and FIEL, as create_client and update_client send them and
// a backend refuses them.
TEST_F(HeldSecrets, ClientCredentialsSentHide) {
    const std::string input = R"({"clientName":"A","rfc":"XAXX010101000","personType":"moral","ciec":"Ciec-Xk9-2024",)"
                              R"("fiel":"FielClave#7788","regimeSelections":[],"obligationCodes":[]})";
    const std::pair<std::string, std::string> refusals[] = {
        {"La CIEC Ciec-Xk9-2024 no es v\u00e1lida para el RFC XAXX010101000",
         "La CIEC *** no es v\u00e1lida para el RFC XAXX010101000"},
        {"La contrase\u00f1a de la FIEL (FielClave#7788) no abre la llave privada",
         "La contrase\u00f1a de la FIEL (***) no abre la llave privada"},
        {"SAT rechaz\u00f3 ciec=Ciec-Xk9-2024", "SAT rechaz\u00f3 ciec=***"},
    };
    for (const auto& [said, shown] : refusals) {
        backend.on("POST", "/api/clientes", Reply::json(R"({"error":")" + said + "\"}", 422));
        EXPECT_EQ(run("create_client", ",\"input\":" + input), err(shown));
        backend.on("PUT", "/api/clientes/42", Reply::json(R"({"error":")" + said + "\"}", 422));
        EXPECT_EQ(run("update_client", ",\"clientId\":42,\"input\":" + input), err(shown));
    }
}

// The sign-in password, the session token and the device code stay hidden
// after as many other secrets as a day brings: 63 users created, 64
// passwords reset, refusals and lists of every secret name.
TEST_F(HeldSecrets, SecretsInUseOutlastEveryOtherSecret) {
    sign_in();
    start_authorisation();
    backend.on("POST", "/api/usuarios", Reply::json(R"({"id":1})"));
    for (int i = 0; i < 63; ++i) {
        run("create_user", R"(,"input":{"username":"u","password":"Nueva-clave-)" + std::to_string(i) +
                               R"(","role":"usuario"})");
    }
    expect_in_use_hidden();
    backend.on("PUT", "/api/usuarios/1/password", Reply::json("{}"));
    for (int i = 0; i < 64; ++i) run("reset_user_password", R"(,"userId":1,"password":"Otra-clave-)" + std::to_string(i) + "\"");
    expect_in_use_hidden();
    backend.on("POST", "/api/configuracion/correo/oauth/estado", Reply::json(listing(64), 400));
    EXPECT_FALSE(run("poll_email_oauth").ok);
    backend.on("GET", "/api/usuarios", Reply::json(listing(64)));
    run("get_users");
    expect_in_use_hidden();
}

// 200 commands' worth of passwords sent, then a reply of 500 members of
// every secret name: the secrets in use still hide, and so does the first
// password sent.
TEST_F(HeldSecrets, TwoHundredCommandsAndFiveHundredMembers) {
    sign_in();
    start_authorisation();
    backend.on("POST", "/api/usuarios", Reply::json(R"({"id":1})"));
    backend.on("PUT", "/api/usuarios/1/password", Reply::json("{}"));
    backend.on("PUT", "/api/configuracion/correo", Reply::json("{}"));
    for (int i = 0; i < 200; ++i) {
        const std::string p = "Clave-" + std::to_string(i) + "-Zx";
        switch (i % 3) {
            case 0: run("create_user", R"(,"input":{"username":"u","password":")" + p + R"(","role":"usuario"})"); break;
            case 1: run("reset_user_password", R"(,"userId":1,"password":")" + p + "\""); break;
            default: run("save_email_configuration", R"(,"input":["p","e","s","m",")" + p + R"(","h",25,"ssl",null,null,null])");
        }
    }
    backend.on("GET", "/api/usuarios", Reply::json(listing(500)));
    run("get_users");
    expect_in_use_hidden();
    backend.on("GET", "/api/usuarios", Reply::json(R"({"error":"Clave Clave-0-Zx ya usada"})", 409));
    EXPECT_EQ(run("get_users"), err("Clave *** ya usada"));
}

// A secret beside characters outside ASCII hides on every road: the
// backend's "error" sentence, an excerpt, a transport text.
TEST_F(HeldSecrets, NeighboursOutsideAsciiOnEveryRoad) {
    sign_in();
    backend.on("POST", "/api/clientes", Reply::json("{\"error\":\"Token \u00ab" + kToken + "\u00bb vencido\"}", 401));
    EXPECT_EQ(run("create_client", R"(,"input":{"clientName":"A","rfc":"R","personType":"moral","regimeSelections":[],)"
                                   R"("obligationCodes":[]})"),
              err("Token \u00ab***\u00bb vencido"));
    backend.on("GET", "/api/usuarios", Reply::text("Clave recibida:\u00a0" + kSignIn, 400));
    EXPECT_EQ(run("get_users"), err("Los usuarios respondió con HTTP 400 Bad Request: Clave recibida:\u00a0***"));
    backend.on("GET", "/api/usuarios", Reply::redirect("/api/usuarios?sid=%C2%A0" + std::string("tk%2BSesion%2F4f9a8b7c%3D%3D")));
    EXPECT_EQ(run("get_users"),
              err("Error de comunicación con el backend: error following redirect for url (http://127.0.0.1:" +
                  std::to_string(backend.port()) + "/api/usuarios?sid=%C2%A0***)"));
}

// A refusal longer than its 1 MB head, cut inside the password: the excerpt
// shows none of it.
TEST_F(HeldSecrets, AHeadCutInsideASecretShowsNoneOfIt) {
    sign_in();
    backend.on("GET", "/api/usuarios", Reply::text(std::string(999'992, ' ') + kSignIn + " fin", 500));
    EXPECT_EQ(run("get_users"), err("Los usuarios respondió con HTTP 500 Internal Server Error: ***\u2026"));
    backend.on("GET", "/api/usuarios", Reply::json(R"({"error":")" + std::string(999'980, ' ') + kSignIn + "\"}", 500));
    const auto cut = run("get_users");
    EXPECT_EQ(cut.text.find("Zq9"), std::string::npos);
}

// The word after "Bearer" hides in a header line, and where it is a secret;
// elsewhere it is a word of a sentence.
TEST_F(HeldSecrets, TheWordAfterBearerHidesOnlyInAHeaderLine) {
    const std::pair<std::string, std::string> excerpts[] = {
        {"Token Bearer inv\u00e1lido o expirado", "Token Bearer inv\u00e1lido o expirado"},
        {"Se requiere el esquema Bearer para esta ruta", "Se requiere el esquema Bearer para esta ruta"},
        {"GET /api/x\r\nX-Token: Bearer abc123\r\nAccept: */*", "GET /api/x\r\nX-Token: Bearer ***\r\nAccept: */*"},
        {R"({"log":"Host: h\nX-Forwarded-Auth: Bearer abc123"})", R"({"log":"Host: h\nX-Forwarded-Auth: Bearer ***"})"},
    };
    for (const auto& [body, shown] : excerpts) {
        backend.on("GET", "/api/usuarios", Reply::text(body, 401));
        EXPECT_EQ(run("get_users"), err("Los usuarios respondió con HTTP 401 Unauthorized: " + shown));
    }
    sign_in();
    backend.on("GET", "/api/usuarios", Reply::text("Token Bearer " + kToken + " vencido", 401));
    EXPECT_EQ(run("get_users"), err("Los usuarios respondió con HTTP 401 Unauthorized: Token Bearer *** vencido"));
}

}  // namespace
}  // namespace quelvar::test
