// The five user commands: the request each sends, what the page receives, the
// mixed texts of deletion, and the page arguments refused before sending.
#include <string>
#include <vector>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

// A user as a newer backend may send it: a member the record does not
// declare (a password among them) and members in its own order.
const std::string kUserReply =
    R"({"clientIds":[3,18446744073709551615],"isMaster":true,"password":"s3creto","active":true,)"
    R"("role":"administrador","username":"ana","id":1})";
// The answer is rebuilt from the declared members in the record's order, so `password` and
// `isMaster` disappear. 18446744073709551615 is the largest 64-bit unsigned value; it has to come
// back digit for digit, which a detour through a double would not allow.
const std::string kUserOut =
    R"({"id":1,"username":"ana","role":"administrador","active":true,"clientIds":[3,18446744073709551615]})";
// The same record sent as an array, its values taken by position: id, username, role, active,
// clientIds. The page still receives an object with names.
const std::string kUserArray = R"([2,"luis","usuario",false,[]])";
const std::string kUserArrayOut = R"({"id":2,"username":"luis","role":"usuario","active":false,"clientIds":[]})";

TEST_F(SettingsCommand, EachUserCommandSendsItsRequestAndAnswersTheUsers) {
    // One call together with the exact request it must send and the answer it must give. `suffix`
    // is "/" in some rows, and the expected target stays the same as without it.
    struct Case {
        std::string name, members, suffix;
        Sent sent;
        std::string reply, answer;
    } cases[] = {
        {"get_users", "", "", {"GET", "/api/usuarios", {}}, "[" + kUserReply + "," + kUserArray + "]",
         "[" + kUserOut + "," + kUserArrayOut + "]"},
        {"get_users", "", "/", {"GET", "/api/usuarios", {}}, " [ ]\n", "[]"},
        {"create_user", R"(,"input":{"role":"usuario","password":"p\"w\\","username":"luis","confirm":"p"})", "",
         {"POST", "/api/usuarios", R"({"username":"luis","password":"p\"w\\","role":"usuario"})"}, kUserReply,
         kUserOut},
        {"create_user", R"(,"input":["","",""])", "/",
         {"POST", "/api/usuarios", R"({"username":"","password":"","role":""})"}, kUserArray, kUserArrayOut},
        {"reset_user_password", R"(,"userId":7,"password":"nueva clave")", "/",
         {"PUT", "/api/usuarios/7/password", R"({"password":"nueva clave"})"}, "{}", "null"},
        {"reset_user_password", R"(,"userId":0,"password":"")", "",
         {"PUT", "/api/usuarios/0/password", R"({"password":""})"}, " true ", "null"},
        {"reset_user_password", R"(,"userId":7,"password":"x")", "",
         {"PUT", "/api/usuarios/7/password", R"({"password":"x"})"}, "null", "null"},
        {"delete_user", R"(,"userId":18446744073709551615)", "",
         {"DELETE", "/api/usuarios/18446744073709551615", {}}, "{}", "null"},
        {"delete_user", R"(,"userId":4)", "/", {"DELETE", "/api/usuarios/4", {}}, R"(["hecho",1])", "null"},
        {"set_user_clients", R"(,"userId":9,"clientIds":[5,1,5])", "",
         {"PUT", "/api/usuarios/9/contribuyentes", R"({"clientIds":[5,1,5]})"}, kUserReply, kUserOut},
        {"set_user_clients", R"(,"userId":9,"clientIds":[])", "",
         {"PUT", "/api/usuarios/9/contribuyentes", R"({"clientIds":[]})"}, kUserArray, kUserArrayOut},
    };
    // The rows also fix what is passed on untouched: empty strings, user id 0, the largest id, and
    // client ids in their given order with repeats, as in `[5,1,5]`. An undeclared `confirm` is
    // left out of the body. Password changes and deletions answer null for whichever JSON document
    // the backend returns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + c.members);
        EXPECT_EQ(run_against(c.sent, Reply::json(c.reply), c.name, c.members, c.suffix), ok(c.answer));
    }
}

TEST_F(SettingsCommand, UserRepliesThatDoNotDecode) {
    // Lacks `clientIds`, which has no default: the record is refused rather than completed with an
    // empty list.
    const std::string short_user = R"({"id":2,"username":"b","role":"r","active":true})";
    // One good user followed by the short one, so a single bad element fails the whole list. The
    // error falls on the short user's closing brace, just before the final `]`, hence `list.size()
    // - 1`. That column counts the bytes received, not the excerpt, where the password is
    // shortened to three asterisks.
    const std::string list = "[" + kUserReply + "," + short_user + "]";
    // The excerpts never show the password.
    auto hidden = [](std::string text) { return text.replace(text.find("s3creto"), 7, "***"); };
    // The id is reported at column 8, its last digit: `{"id":` takes six columns, the minus sign
    // is the seventh and the 1 is the eighth.
    const std::string negative = R"({"id":-1,"username":"b","role":"r","active":true,"clientIds":[]})";
    // A call, the reply that must fail to decode and the complete text expected. `kUserArray` is
    // 29 bytes long, so in the reply with " {}" appended the space is column 30 and the stray
    // brace column 31. Deletion gives one fixed sentence for an empty body, plain text and
    // trailing data alike.
    struct Case {
        std::string name, members, method, path;
        Reply reply;
        std::string answer;
    } cases[] = {
        {"get_users", "", "GET", "/api/usuarios", Reply::json(list),
         invalid("Los usuarios", "missing field `clientIds` at line 1 column " + std::to_string(list.size() - 1),
                 hidden(list))},
        {"get_users", "", "GET", "/api/usuarios", Reply::json(kUserReply),
         invalid("Los usuarios", "invalid type: map, expected a sequence at line 1 column 0", hidden(kUserReply))},
        {"create_user", R"(,"input":{"username":"a","password":"clave","role":"c"})", "POST", "/api/usuarios",
         Reply::json(negative),
         invalid("El alta del usuario", "invalid value: integer `-1`, expected u64 at line 1 column 8", negative)},
        {"set_user_clients", R"(,"userId":1,"clientIds":[])", "PUT", "/api/usuarios/1/contribuyentes",
         Reply::json(kUserArray + " {}"),
         invalid("La asignación de contribuyentes", "trailing characters at line 1 column 31", kUserArray + " {}")},
        // An empty success is not a JSON document.
        {"reset_user_password", R"(,"userId":1,"password":"x")", "PUT", "/api/usuarios/1/password",
         Reply::empty(204),
         invalid("El cambio de contraseña", "EOF while parsing a value at line 1 column 0", "")},
        {"delete_user", R"(,"userId":1)", "DELETE", "/api/usuarios/1", Reply::empty(204),
         "La respuesta de la eliminación del usuario no es válida: error decoding response body"},
        {"delete_user", R"(,"userId":1)", "DELETE", "/api/usuarios/1", Reply::text("borrado"),
         "La respuesta de la eliminación del usuario no es válida: error decoding response body"},
        {"delete_user", R"(,"userId":1)", "DELETE", "/api/usuarios/1", Reply::json("{} []"),
         "La respuesta de la eliminación del usuario no es válida: error decoding response body"},
    };
    // The trace includes the reply body because several rows share a command and differ only in
    // what the backend returns.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.reply.body);
        backend.on(c.method, c.path, c.reply);
        EXPECT_EQ(run(c.name, c.members), err(c.answer));
    }
}

// Deletion reads its success from the bytes, the others from lossy text.
TEST_F(SettingsCommand, InvalidUtf8InASuccessBodyFailsOnlyDeletion) {
    // The literal is split after `\xff` because a hex escape takes in every hex digit that
    // follows, and the `b` is one. The byte 0xff cannot occur in UTF-8.
    const std::string body = "{\"mensaje\":\"a\xff" "b\"}";
    backend.on("DELETE", "/api/usuarios/3", Reply::json(body));
    EXPECT_EQ(run("delete_user", R"(,"userId":3)"),
              err("La respuesta de la eliminación del usuario no es válida: error decoding response body"));
    // Here the bad byte is replaced before parsing, so the text is still a JSON document and the
    // command succeeds with null.
    backend.on("PUT", "/api/usuarios/3/password", Reply::json(body));
    EXPECT_EQ(run("reset_user_password", R"(,"userId":3,"password":"x")"), ok("null"));
}

// Deletion's refusals use the shared label texts, not a sentence of its own.
TEST_F(SettingsCommand, DeletionRefusalsUseTheLabel) {
    // The excerpt is trimmed at both ends, and an empty body leaves out the colon. Status 300
    // counts as a refusal like 403 and 404, since success means 2xx.
    const std::pair<Reply, std::string> cases[] = {
        {Reply::json(R"({"error":"No puedes eliminar al administrador principal"})", 403),
         "No puedes eliminar al administrador principal"},
        {Reply::text("  no existe \n", 404), "La eliminación del usuario respondió con HTTP 404 Not Found: no existe"},
        {Reply::empty(300), "La eliminación del usuario respondió con HTTP 300 Multiple Choices"},
    };
    for (const auto& [reply, text] : cases) {
        backend.on("DELETE", "/api/usuarios/2", reply);
        EXPECT_EQ(run("delete_user", R"(,"userId":2)"), err(text)) << reply.body;
    }
    // 299 is the top of the success range, the counterpart of the 300 refused above.
    backend.on("DELETE", "/api/usuarios/2", Reply::json("{}", 299));
    EXPECT_EQ(run("delete_user", R"(,"userId":2)"), ok("null"));
}

TEST_F(SettingsCommand, UserArgumentsThatDoNotDecodeAreRefusedBeforeTheAddress) {
    // Each entry holds the quoted command name, a comma and the arguments object. Most carry an
    // invalid address, and the text still concerns the argument, which shows that decoding comes
    // first. An absent key and a present value of the wrong type have different wordings, and the
    // last entry treats `url` as a required key like the others.
    const std::pair<std::string, std::string> cases[] = {
        {R"("create_user",{"url":"sin puerto","input":{"username":"a","password":"b"}})",
         "invalid args `input` for command `create_user`: missing field `role`"},
        {R"("create_user",{"url":"sin puerto","input":{"username":"a","password":null,"role":"r"}})",
         "invalid args `input` for command `create_user`: invalid type: null, expected a string"},
        {R"("create_user",{"url":"sin puerto","input":["a","b"]})",
         "invalid args `input` for command `create_user`: invalid length 2, expected struct CreateUserInput with 3 "
         "elements"},
        {R"("create_user",{"url":"sin puerto"})", "command create_user missing required key input"},
        {R"("reset_user_password",{"url":"sin puerto","userId":1,"password":null})",
         "invalid args `password` for command `reset_user_password`: invalid type: null, expected a string"},
        {R"("delete_user",{"url":"sin puerto","userId":"1"})",
         "invalid args `userId` for command `delete_user`: invalid type: string \"1\", expected u64"},
        {R"("set_user_clients",{"url":"sin puerto","userId":1,"clientIds":[1,-1]})",
         "invalid args `clientIds` for command `set_user_clients`: invalid value: integer `-1`, expected u64"},
        {R"("set_user_clients",{"url":"sin puerto","userId":1,"clientIds":[2.5]})",
         "invalid args `clientIds` for command `set_user_clients`: invalid type: floating point `2.5`, expected u64"},
        {R"("set_user_clients",{"url":"sin puerto","userId":1,"clientIds":"3"})",
         "invalid args `clientIds` for command `set_user_clients`: invalid type: string \"3\", expected a sequence"},
        {R"("set_user_clients",{"userId":1,"clientIds":[]})", "command set_user_clients missing required key url"},
    };
    for (const auto& [call, text] : cases) {
        // Takes the name between the first two quotes: for `"create_user",{...}` the second quote
        // is at index 12, which leaves 11 characters. The arguments start after the first comma,
        // so a name must not contain one.
        std::string name = call.substr(1, call.find('"', 1) - 1);
        EXPECT_EQ(test::call(name, call.substr(call.find(',') + 1)), err(text)) << call;
    }
    EXPECT_EQ(backend.request_count(), 0u);
}

}  // namespace
}  // namespace quelvar::settings_test
