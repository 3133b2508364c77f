// The failure texts of every settings command side by side: the backend's
// "error" string or the label with the status and excerpt for a refusal, the
// texts for an empty or cut-off success, a refused address, the deadline, and
// long runs that never hold up other calls.
#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/router.hpp"
#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

using namespace std::chrono_literals;

// One settings command with a call that decodes and the route it reaches. `members` is a JSON
// fragment with a leading comma, because it follows the url inside the arguments object. It must
// decode, or the call would end in an argument error before any address or reply is tested.
struct Row {
    std::string name;
    std::string members;
    std::string method;
    std::string path;
    std::string label;
    bool mixed = false;  // label texts for a refusal, its own sentence for a success
};

// The failure and refused-address tests walk the whole table, so a command added here is covered
// by both. `label` is inserted into the texts unchanged, capital article included. `path` is the
// route without a query, which is why the mail log's year and month appear in `members` but not in
// its path.
const std::vector<Row>& rows() {
    static const std::vector<Row> all = {
        {"get_users", "", "GET", "/api/usuarios", "Los usuarios"},
        {"create_user", R"(,"input":{"username":"a","password":"clave","role":"usuario"})", "POST", "/api/usuarios",
         "El alta del usuario"},
        {"reset_user_password", R"(,"userId":8,"password":"clave")", "PUT", "/api/usuarios/8/password",
         "El cambio de contraseña"},
        {"delete_user", R"(,"userId":8)", "DELETE", "/api/usuarios/8", "La eliminación del usuario", true},
        {"set_user_clients", R"(,"userId":8,"clientIds":[1])", "PUT", "/api/usuarios/8/contribuyentes",
         "La asignación de contribuyentes"},
        {"get_email_configuration", "", "GET", "/api/configuracion/correo", "La configuración de correo"},
        {"save_email_configuration",
         R"(,"input":["p","e","s","m","clave","h",25,"ssl",null,null,null])", "PUT", "/api/configuracion/correo",
         "La configuración de correo"},
        {"start_email_oauth", "", "POST", "/api/configuracion/correo/oauth/iniciar",
         "El inicio de autenticación Microsoft"},
        {"poll_email_oauth", "", "POST", "/api/configuracion/correo/oauth/estado", "La autorización Microsoft"},
        {"send_email", R"(,"input":[1,2025,7,"r","s","b",[]])", "POST", "/api/configuracion/correo/enviar",
         "El envío del correo"},
        {"get_email_log", R"(,"year":2025,"month":7)", "GET", "/api/configuracion/correo/bitacora",
         "La bitácora de correos"},
        {"get_scan_configuration", "", "GET", "/api/configuracion/escaneo", "La configuración de escaneo"},
        {"update_scan_configuration", R"(,"input":{"localPath":"D:\\"})", "PUT", "/api/configuracion/escaneo",
         "La configuración de escaneo"},
        {"run_scan", "", "POST", "/api/escaneo", "El escaneo"},
        {"run_client_scan", R"(,"clientId":8)", "POST", "/api/escaneo/contribuyente/8",
         "El escaneo del contribuyente"},
        {"stop_scan", "", "POST", "/api/escaneo/detener", "La detención del escaneo"},
        {"get_scan_status", "", "GET", "/api/escaneo/estado", "El estado del escaneo"},
        {"get_database_backup_configuration", "", "GET", "/api/configuracion/respaldo-base",
         "La configuración del respaldo de la base de datos"},
        {"save_database_backup_configuration", R"(,"input":["D:\\","02:00",7])", "PUT",
         "/api/configuracion/respaldo-base", "La configuración del respaldo de la base de datos"},
        {"run_database_backup", "", "POST", "/api/configuracion/respaldo-base", "El respaldo de la base de datos"},
        {"download_backup", "", "GET", "/api/configuracion/respaldo", "El respaldo"},
        {"restore_backup", R"(,"content":[1,2])", "POST", "/api/configuracion/respaldo", "La restauración"},
    };
    return all;
}

// A status reply that decodes, so that a poll answered with it counts as a success. The state is
// "running", matching the scans held open in the same test.
const std::string kStatus =
    R"({"state":"running","clientsTotal":0,"clientsScanned":0,"clientsMatched":0,"filesSeen":0,"filesReused":0,)"
    R"("filesProcessed":0,"filesLinked":0,"filesInvalid":0,"filesDuplicate":0,"filesMissing":0,"errors":0,)"
    R"("cancelled":false,"cancelRequested":false})";

// Deletion's own sentence has a lower-case "la", whereas the label texts read "de La eliminación
// del usuario". It therefore cannot be built from `row.label`.
const std::string kDeletionInvalid = "La respuesta de la eliminación del usuario no es válida: ";

// The text for a 2xx reply with no body. The label text reports the end of input at column 0 and
// still closes with "Cuerpo recibido: ", followed by nothing. Deletion gives neither position nor
// excerpt.
std::string empty_success(const Row& row) {
    if (row.mixed) return kDeletionInvalid + "error decoding response body";
    return "La respuesta de " + row.label + " no es válida: EOF while parsing a value at line 1 column 0. "
                                            "Cuerpo recibido: ";
}
// The text for a 2xx reply whose body cannot be read to its end. The label commands open with a
// different sentence than for a body that does not decode, and quote no excerpt because there is
// no complete body. The deadline test expects this same text when time runs out during the body.
std::string cut_success(const Row& row) {
    if (row.mixed) return kDeletionInvalid + "request or response body error";
    return "No se pudo leer la respuesta de " + row.label + ": request or response body error";
}

// Registers six replies in turn on the same route and calls the command after each one. It relies
// on the latest `on` replacing the reply before it, so each registration has to stay directly
// ahead of its call.
TEST_F(SettingsCommand, FailedExchangesAnswerEachCommandsLabel) {
    const std::string long_body(5000, 'x');
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        backend.on(row.method, row.path, Reply::json(R"({"error":"Detalle del backend"})", 403));
        EXPECT_EQ(run(row.name, row.members), err("Detalle del backend"));
        // The "error" member counts only when it is a string. With the number 42 the text falls
        // back to the label, the status and the raw body.
        backend.on(row.method, row.path, Reply::json(R"({"error":42})", 409));
        EXPECT_EQ(run(row.name, row.members), err(row.label + R"( respondió con HTTP 409 Conflict: {"error":42})"));
        // Leading whitespace is trimmed before the excerpt is cut: 1200 of the 5000 letters
        // remain, followed by an ellipsis. If the cut came first, the space and the newline would
        // use up two of the 1200.
        backend.on(row.method, row.path, Reply::text(" \n" + long_body, 500));
        EXPECT_EQ(run(row.name, row.members),
                  err(row.label + " respondió con HTTP 500 Internal Server Error: " + long_body.substr(0, 1200) +
                      "\u2026"));
        // 599 has no standard reason phrase, so a placeholder takes its place. With an empty body
        // the text ends there, without the colon that introduces an excerpt.
        backend.on(row.method, row.path, Reply::empty(599));
        EXPECT_EQ(run(row.name, row.members), err(row.label + " respondió con HTTP 599 <unknown status code>"));
        backend.on(row.method, row.path, Reply::json(""));
        EXPECT_EQ(run(row.name, row.members), err(empty_success(row)));
        // Two of the seven bytes arrive and then the body breaks off. This has to surface as a
        // read error, not as a JSON error about the fragment `[1`.
        backend.on(row.method, row.path, Reply::json("[1,2,3]").cut_after_bytes(2));
        EXPECT_EQ(run(row.name, row.members), err(cut_success(row)));
    }
}

TEST_F(SettingsCommand, RefusedAddressSendsNothing) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        expect_refused_addresses(row.name, row.members);
    }
    // Checked once after the loop, so a request sent by any row would show up here.
    EXPECT_EQ(backend.request_count(), 0u);
}

// A refused connection answers the transport text and an upper-case address
// is sent in lower case.
TEST_F(SettingsCommand, AddressIsNormalisedAndAConnectionFailureIsReported) {
    // Starting a backend and stopping it yields an address that was just in use and no longer has
    // a listener. The url is taken before the stop.
    fake::FakeBackend closed;
    const std::string url = closed.base_url();
    closed.stop();
    EXPECT_EQ(test::call("get_scan_status", test::obj({{"url", test::str(url)}})),
              err("No se pudo conectar. Verifica que el backend esté iniciado y que el puerto sea accesible."));
    std::string upper = backend.base_url();
    // Replaces the four letters of the scheme only. The call below also adds a trailing "/", and
    // the target check shows that it does not turn into a double slash.
    upper.replace(0, 4, "HTTP");
    // The body `{}` has no "error" member, so the refusal takes the label form and quotes the two
    // bytes.
    backend.on("GET", "/api/escaneo/estado", Reply::json("{}", 404));
    EXPECT_EQ(test::call("get_scan_status", test::obj({{"url", test::str(upper + "/")}})),
              err("El estado del escaneo respondió con HTTP 404 Not Found: {}"));
    EXPECT_EQ(backend.last_request()->target, "/api/escaneo/estado");
}

// The deadline is the road's; a label-driven command and the mixed deletion
// show that it ends the wait before the head and while the body is read.
TEST_F(SettingsCommand, DeadlinesEndTheWaitWithTheirOwnTexts) {
    for (const Row& row : rows()) {
        // Keeps one label-driven row and the mixed one; the table still supplies their route,
        // arguments and texts.
        if (row.name != "get_scan_status" && row.name != "delete_user") continue;
        SCOPED_TRACE(row.name);
        expect_deadline_texts(row.method, row.path, row.name, row.members, cut_success(row));
    }
}

// Runs and backups the backend holds for minutes leave the status poll and
// every other call free; when their connection ends each is answered once.
TEST_F(SettingsCommand, LongRunsDoNotHoldUpOtherCalls) {
    // The held requests go to a server of their own, while the poll and the stop go to the
    // fixture's `backend`. A delay in those calls would therefore come from the client side, not
    // from a busy server.
    fake::FakeBackend slow;
    slow.on("POST", "/api/escaneo", Reply::json("{}").after(600s));
    slow.on("POST", "/api/escaneo/contribuyente/1", Reply::json("{}").after(600s));
    slow.on("POST", "/api/configuracion/respaldo-base", Reply::json("{}").after(600s));
    const std::string args = test::obj({{"url", test::str(slow.base_url())}});
    const std::string client_args = test::obj({{"url", test::str(slow.base_url())}, {"clientId", "1"}});
    // The counters are atomic because answers may arrive on other threads while the test reads
    // them.
    std::atomic<int> answered{0};
    std::atomic<int> transport_failures{0};
    // Counts the transport failure before the answer. Once `answered` reads 12, every failure
    // among those twelve is already in the other counter; the reverse order could let the last
    // check read too early.
    auto count = [&](app::Answer a) {
        if (!a.ok && a.text.starts_with("Error de comunicación con el backend: ")) ++transport_failures;
        ++answered;
    };
    // Four rounds of three commands make the 12 requests awaited below. `dispatch_command` returns
    // before the answer exists; its result says that the command was accepted, and the answer
    // reaches `count` later.
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(app::dispatch_command("run_scan", args, count));
        ASSERT_TRUE(app::dispatch_command("run_client_scan", client_args, count));
        ASSERT_TRUE(app::dispatch_command("run_database_backup", args, count));
    }
    // Without this wait the poll could run before the long requests are under way, and the test
    // would prove nothing about them.
    ASSERT_TRUE(slow.wait_for_requests(12));

    backend.on("GET", "/api/escaneo/estado", Reply::json(kStatus));
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(run("get_scan_status").ok);
    backend.on("POST", "/api/escaneo/detener",
               Reply::json(R"({"protocolVersion":1,"dataStatus":"ok","message":"Deteniendo"})"));
    EXPECT_EQ(run("stop_scan"), ok(R"({"protocolVersion":1,"dataStatus":"ok","message":"Deteniendo"})"));
    // Zero answers at this point shows that the poll and the stop finished while the twelve runs
    // were still pending.
    EXPECT_EQ(answered.load(), 0);

    // Stopping the server ends the held connections, which turns each pending run into a transport
    // failure. The loop then waits up to 100 times 50 ms, about five seconds, and leaves as soon
    // as all twelve have answered.
    slow.stop();
    for (int i = 0; i < 100 && answered.load() < 12; ++i) std::this_thread::sleep_for(50ms);
    EXPECT_EQ(answered.load(), 12);
    EXPECT_EQ(transport_failures.load(), 12);
}

}  // namespace
}  // namespace quelvar::settings_test
