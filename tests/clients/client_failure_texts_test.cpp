// The failure texts of every client command, side by side: each command's own
// sentences (or its label) for a failed status, an unreadable or undecodable
// reply, and the shared texts for a refused address and a time-out.
#include <chrono>
#include <string>
#include <vector>

#include "client_command_fixture.hpp"

namespace quelvar::clients_test {
namespace {

using namespace std::chrono_literals;

// Goes in as the "input" member of create_client and update_client alone; the rows built below
// append it after ",\"input\":", so it has to stay a complete JSON object.
const std::string kInput =
    R"({"clientName":"A","rfc":"R","personType":"moral","regimeSelections":[],"obligationCodes":[]})";

// One command with its request and the four error texts expected from it. All the text is finished
// when the row is built, so the tests compare whole messages and need no knowledge of how a
// command words them.
struct Row {
    std::string name;
    // Continues an argument object that is already open, which is why it starts with a comma, or
    // is empty for a command without arguments of its own.
    std::string members;
    std::string method;
    std::string path;
    std::string error_500;    // a 500 whose body carries {"error":"Detalle del backend"}
    std::string error_409;    // a 409 whose "error" member is a number
    std::string empty_2xx;    // a 200 with an empty body
    std::string cut_body;     // the connection ends before the whole body arrived
};

std::vector<Row> rows() {
    const std::string decoding = "error decoding response body";
    // Builds rows for commands that bring two sentences of their own. error_body says whether the
    // command shows the backend's "error" string. For a 500, create_client (true) answers "Detalle
    // del backend", while get_clients (false) ignores that string and answers "El endpoint de
    // contribuyentes respondió con HTTP 500 Internal Server Error".
    auto inline_row = [&](std::string name, std::string members, std::string method, std::string path,
                          std::string status_phrase, std::string invalid_phrase, bool error_body) {
        // An empty body and a cut one give these commands the same text, so one string fills both
        // empty_2xx and cut_body.
        std::string invalid = invalid_phrase + decoding;
        // status_phrase is joined twice and must not be moved from. The 409 text uses it whatever
        // error_body says, because there the "error" member is the number 42 and not a string that
        // could be shown.
        return Row{std::move(name), std::move(members), std::move(method), std::move(path),
                   error_body ? "Detalle del backend" : status_phrase + "500 Internal Server Error",
                   status_phrase + "409 Conflict", invalid, invalid};
    };
    // Builds rows for commands whose texts are put together around a label. They differ from the
    // inline rows in two ways: a status text without a usable "error" string ends with the
    // received body, and an empty reply and a cut one have separate sentences. The empty reply
    // reaches the JSON reader, which reports EOF at column 0 and leaves the excerpt after "Cuerpo
    // recibido: " empty; the cut one already fails while being read.
    auto labeled_row = [&](std::string name, std::string members, std::string method, std::string path,
                           const std::string& label) {
        return Row{std::move(name), std::move(members), std::move(method), std::move(path),
                   "Detalle del backend",
                   label + R"( respondió con HTTP 409 Conflict: {"error":42})",
                   "La respuesta de " + label + " no es válida: EOF while parsing a value at line 1 column 0. "
                                                "Cuerpo recibido: ",
                   "No se pudo leer la respuesta de " + label + ": " + decoding};
    };
    // The 42 in a path has to match the clientId in the same row's members. Some paths occur twice
    // with different methods, such as PUT and DELETE on /api/clientes/42, so a reply is registered
    // under both method and path.
    return {
        inline_row("get_clients", R"(,"year":2025,"month":7)", "GET", "/api/clientes",
                   "El endpoint de contribuyentes respondió con HTTP ", "La respuesta de contribuyentes no es válida: ",
                   false),
        inline_row("get_client_detail", R"(,"clientId":42,"year":2025,"month":3)", "GET", "/api/clientes/42",
                   "El detalle del contribuyente respondió con HTTP ", "La respuesta del detalle no es válida: ",
                   false),
        inline_row("create_client", ",\"input\":" + kInput, "POST", "/api/clientes", "El alta respondió con HTTP ",
                   "La respuesta del alta no es válida: ", true),
        inline_row("update_client", ",\"clientId\":42,\"input\":" + kInput, "PUT", "/api/clientes/42",
                   "La modificación respondió con HTTP ", "La respuesta de la modificación no es válida: ", true),
        inline_row("update_client_active", R"(,"clientId":42,"active":true)", "PUT", "/api/clientes/42/estado",
                   "El cambio de estado respondió con HTTP ", "La respuesta de estado no es válida: ", true),
        inline_row("delete_client", R"(,"clientId":42)", "DELETE", "/api/clientes/42",
                   "La eliminación respondió con HTTP ", "La respuesta de la eliminación no es válida: ", true),
        inline_row("get_regimenes", "", "GET", "/api/catalogos/regimenes",
                   "El catálogo de regímenes respondió con HTTP ", "El catálogo de regímenes no es válido: ", false),
        inline_row("get_obligaciones", R"(,"regimenes":["601"],"seleccionadas":[])", "GET",
                   "/api/catalogos/obligaciones", "El catálogo de obligaciones respondió con HTTP ",
                   "El catálogo de obligaciones no es válido: ", false),
        labeled_row("import_clients", R"(,"fileName":"a.xlsx","content":[1,2])", "POST",
                    "/api/configuracion/clientes/importar", "La carga masiva"),
        labeled_row("download_client_template", "", "GET", "/api/configuracion/clientes/plantilla",
                    "La plantilla Excel"),
    };
}

// Sends each command through four failures in turn. Every reply is registered just before the run
// that uses it and has to take the place of the one before it for the same method and path, so the
// on/run pairs must stay together.
TEST_F(ClientCommand, FailedExchangesAnswerEachCommandsOwnText) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        backend.on(row.method, row.path, Reply::json(R"({"error":"Detalle del backend"})", 500));
        EXPECT_EQ(run(row.name, row.members), err(row.error_500));
        backend.on(row.method, row.path, Reply::json(R"({"error":42})", 409));
        EXPECT_EQ(run(row.name, row.members), err(row.error_409));
        backend.on(row.method, row.path, Reply::json(""));
        EXPECT_EQ(run(row.name, row.members), err(row.empty_2xx));
        // Two of the seven bytes arrive, "[1". Uncut, "[1,2,3]" would be a valid answer for
        // download_client_template, so for that row the failure can come only from the broken
        // connection and not from the contents.
        backend.on(row.method, row.path, Reply::json("[1,2,3]").cut_after_bytes(2));
        EXPECT_EQ(run(row.name, row.members), err(row.cut_body));
    }
}

// The deadline is the road's; one command of each road shows that it ends
// the wait before the head (time-out text) and while the body is read.
TEST_F(ClientCommand, DeadlinesEndTheWaitWithTheirOwnTexts) {
    std::vector<test::DeadlineCase> cases;
    // Takes one row of each builder, get_clients from inline_row and import_clients from
    // labeled_row. Their cut_body text is handed on as the one expected when time runs out while
    // the body is read. Renaming either command in rows() would silently drop its case here.
    for (const Row& row : rows())
        if (row.name == "get_clients" || row.name == "import_clients")
            cases.push_back({row.name, row.members, row.method, row.path, row.cut_body});
    expect_deadline_texts(cases);
}

TEST_F(ClientCommand, RefusedAddressSendsNothing) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        expect_refused_addresses(row.name, row.members);
    }
    // Counted after the loop, so a single check covers all the commands: a request sent by any one
    // of them makes the total differ from zero.
    EXPECT_EQ(backend.request_count(), 0u);
}

}  // namespace
}  // namespace quelvar::clients_test
