// The failure texts of the task, dashboard and exercise commands side by
// side: each command's own sentences (or its label) for a failed status, an
// unreadable or undecodable reply, and the shared texts for a refused address
// and a time-out.
#include <chrono>
#include <string>
#include <vector>

#include "workflow_command_fixture.hpp"

namespace quelvar::workflow_test {
namespace {

using namespace std::chrono_literals;

// One command with the texts it must answer in each failure. The texts are complete, so a change
// in wording or punctuation in a command shows up here.
struct Row {
    std::string name;
    // Either empty or starting with a comma, ready to follow other members of the arguments
    // object.
    std::string members;
    std::string method;
    std::string path;
    std::string error_500;   // a 500 whose body carries {"error":"Detalle del backend"}
    std::string error_409;   // a 409 whose "error" member is a number
    std::string empty_409;   // a 409 without a body
    std::string empty_2xx;   // a 200 with an empty body
    std::string cut_body;    // the deadline passes while the body is read
};

std::vector<Row> rows() {
    // A body that does not decode, and one not read to its end.
    const std::string decoding = "error decoding response body";
    // Both builders use this for a body cut short, but behind different openings: the inline form
    // reuses its "no es válida" phrase, the labeled form says the reply could not be read.
    const std::string unread = "request or response body error";
    // For commands with their own sentences. `error_body` tells whether the backend's "error"
    // string replaces the status sentence: with it a 500 answers "Detalle del backend", without it
    // get_dashboard answers "El endpoint del dashboard respondió con HTTP 500 Internal Server
    // Error". A numeric "error" is not used either way, so both 409 texts are the same and the
    // body is not quoted.
    auto inline_row = [&](std::string name, std::string members, std::string method, std::string path,
                          std::string status_phrase, std::string invalid_phrase, bool error_body) {
        return Row{std::move(name), std::move(members), std::move(method), std::move(path),
                   error_body ? "Detalle del backend" : status_phrase + "500 Internal Server Error",
                   status_phrase + "409 Conflict", status_phrase + "409 Conflict", invalid_phrase + decoding,
                   invalid_phrase + unread};
    };
    // For commands that share sentences built around a label. Unlike the inline form, a 409 with
    // an unusable "error" quotes the raw body after a colon, and an empty body drops the colon
    // too. The text for an empty 200 ends in "Cuerpo recibido: " with its trailing space, because
    // the received body is printed there and is empty.
    auto labeled_row = [&](std::string name, std::string members, std::string method, std::string path,
                           const std::string& label) {
        return Row{std::move(name), std::move(members), std::move(method), std::move(path),
                   "Detalle del backend",
                   label + R"( respondió con HTTP 409 Conflict: {"error":42})",
                   label + " respondió con HTTP 409 Conflict",
                   "La respuesta de " + label + " no es válida: EOF while parsing a value at line 1 column 0. "
                                                "Cuerpo recibido: ",
                   "No se pudo leer la respuesta de " + label + ": " + unread};
    };
    // Method and path together identify a row's endpoint: /api/pendientes serves both GET and
    // POST. The 8 inside the task paths must agree with the taskId in the members.
    return {
        labeled_row("get_pending_tasks", R"(,"archived":true)", "GET", "/api/pendientes", "Los pendientes"),
        labeled_row("create_pending_task", R"(,"input":{"description":"d"})", "POST", "/api/pendientes",
                    "El pendiente"),
        labeled_row("update_pending_task_status", R"(,"taskId":8,"completed":true)", "PUT",
                    "/api/pendientes/8/estado", "El estado del pendiente"),
        labeled_row("archive_pending_task", R"(,"taskId":8)", "POST", "/api/pendientes/8/archivar",
                    "El archivado del pendiente"),
        inline_row("delete_archived_pending_task", R"(,"taskId":8)", "DELETE", "/api/pendientes/8",
                   "La eliminación respondió con HTTP ", "La respuesta de la eliminación no es válida: ", true),
        inline_row("get_dashboard", R"(,"year":2025,"month":7)", "GET", "/api/dashboard",
                   "El endpoint del dashboard respondió con HTTP ", "La respuesta del dashboard no es válida: ",
                   false),
        inline_row("get_exercises", "", "GET", "/api/configuracion/ejercicios",
                   "El catálogo de ejercicios respondió con HTTP ", "La respuesta de ejercicios no es válida: ",
                   false),
        inline_row("enable_exercise", R"(,"year":2026)", "POST", "/api/configuracion/ejercicios",
                   "La habilitación respondió con HTTP ", "La respuesta de habilitación no es válida: ", true),
    };
}

// Each reply is registered on the same method and path just before its run, so the order of the
// pairs matters: every expectation relies on the latest registration being the one that answers.
TEST_F(WorkflowCommand, FailedExchangesAnswerEachCommandsOwnText) {
    for (const Row& row : rows()) {
        // Adds the command's name to any failure below, which the shared assertions would not
        // otherwise reveal.
        SCOPED_TRACE(row.name);
        backend.on(row.method, row.path, Reply::json(R"({"error":"Detalle del backend"})", 500));
        EXPECT_EQ(run(row.name, row.members), err(row.error_500));
        backend.on(row.method, row.path, Reply::json(R"({"error":42})", 409));
        EXPECT_EQ(run(row.name, row.members), err(row.error_409));
        backend.on(row.method, row.path, Reply::empty(409));
        EXPECT_EQ(run(row.name, row.members), err(row.empty_409));
        // The status is a success here, so the failure has to come from decoding the empty body
        // and not from the status check.
        backend.on(row.method, row.path, Reply::json(""));
        EXPECT_EQ(run(row.name, row.members), err(row.empty_2xx));
    }
}

// Only the text for a body cut short differs by command, so it is the one expected text passed
// along from the row.
TEST_F(WorkflowCommand, DeadlinesEndTheWaitWithTheirOwnTexts) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        expect_deadline_texts(row.method, row.path, row.name, row.members, row.cut_body);
    }
}

TEST_F(WorkflowCommand, RefusedAddressSendsNothing) {
    for (const Row& row : rows()) {
        SCOPED_TRACE(row.name);
        expect_refused_addresses(row.name, row.members);
    }
    // Checked once after the loop, so a single request from any command fails it. The trace is out
    // of scope by then and the failure will not name the command.
    EXPECT_EQ(backend.request_count(), 0u);
}

}  // namespace
}  // namespace quelvar::workflow_test
