// The five task commands: the request each sends, the task or list the page
// receives, and the page arguments refused before anything is sent.
#include <string>
#include <vector>

#include "workflow_command_fixture.hpp"

namespace quelvar::workflow_test {
namespace {

// A task as a backend may send it: members in its own order, a member the
// record does not declare, optional members left out.
const std::string kTaskReply =
    R"({"createdAt":"2025-06-30","extra":{"x":[1,2]},"archived":false,"status":"pendiente",)"
    R"("description":"Llamar","id":9})";
// What the page receives for kTaskReply: a fixed member order, null for the optional members left
// out, and the undeclared one gone.
const std::string kTaskOut =
    R"({"id":9,"description":"Llamar","scheduledDate":null,"clientId":null,"clientName":null,)"
    R"("status":"pendiente","completedAt":null,"archived":false,"createdAt":"2025-06-30"})";
// Complete and already in the answer's order, so it must come back unchanged. The id is 2^64 - 1,
// which a double cannot hold exactly, so it has to stay an integer all the way. The description
// carries an escaped quote, backslash and line break, which must be escaped again on the way out.
const std::string kFullTask =
    R"({"id":18446744073709551615,"description":"Revisar \"DIOT\"\\\n","scheduledDate":"2025-07-01",)"
    R"("clientId":3,"clientName":"Ana","status":"completada","completedAt":"2025-07-02T10:00:00Z",)"
    R"("archived":true,"createdAt":"2025-06-30"})";

TEST_F(WorkflowCommand, EachTaskCommandSendsItsRequestAndAnswersTheTasks) {
    // members are the arguments after the address and suffix is what is added to the base address.
    // A new task may come as an object or as an array in the order description, scheduledDate,
    // clientId. In both forms the body sent has that fixed order, with null for what was omitted
    // and undeclared members such as priority dropped. Blanks around a reply's JSON are accepted.
    struct Case {
        std::string name, members, suffix;
        Sent sent;
        std::string reply, answer;
    } cases[] = {
        {"get_pending_tasks", R"(,"archived":false)", "", {"GET", "/api/pendientes?archived=false", {}},
         "[" + kTaskReply + "," + kFullTask + "]", "[" + kTaskOut + "," + kFullTask + "]"},
        {"get_pending_tasks", R"(,"archived":true)", "/", {"GET", "/api/pendientes?archived=true", {}},
         " [ ]\n", "[]"},
        {"create_pending_task", R"(,"input":{"clientId":3,"scheduledDate":"2025-07-01","description":"Llamar",)"
                                R"("priority":"alta"})",
         "", {"POST", "/api/pendientes", R"({"description":"Llamar","scheduledDate":"2025-07-01","clientId":3})"},
         kTaskReply, kTaskOut},
        {"create_pending_task", R"(,"input":{"description":"","scheduledDate":null})", "/",
         {"POST", "/api/pendientes", R"({"description":"","scheduledDate":null,"clientId":null})"}, kFullTask,
         kFullTask},
        {"create_pending_task", R"(,"input":["Dijo \"ya\"\\\n",null,5])", "",
         {"POST", "/api/pendientes", R"({"description":"Dijo \"ya\"\\\n","scheduledDate":null,"clientId":5})"},
         kTaskReply, kTaskOut},
        {"update_pending_task_status", R"(,"taskId":0,"completed":true)", "",
         {"PUT", "/api/pendientes/0/estado", R"({"completed":true})"}, kFullTask, kFullTask},
        {"update_pending_task_status", R"(,"taskId":18446744073709551615,"completed":false)", "",
         {"PUT", "/api/pendientes/18446744073709551615/estado", R"({"completed":false})"}, kTaskReply, kTaskOut},
        {"archive_pending_task", R"(,"taskId":7)", "", {"POST", "/api/pendientes/7/archivar", "{}"}, kTaskReply,
         kTaskOut},
        {"delete_archived_pending_task", R"(,"taskId":7)", "/", {"DELETE", "/api/pendientes/7", {}},
         kFullTask + " \r\n", kFullTask},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + c.members);
        // Replies are registered by path alone, while the expected target includes the query:
        // "/api/pendientes?archived=false" is cut to "/api/pendientes". Without a "?" find gives
        // npos, and the whole target is kept.
        std::string path = c.sent.target.substr(0, c.sent.target.find('?'));
        backend.on(c.sent.method, path, Reply::json(c.reply));
        // Cleared for each case, so the count of 1 below means this command sent one request and
        // did not repeat it.
        backend.clear_requests();
        EXPECT_EQ(run(c.name, c.members, c.suffix), ok(c.answer));
        EXPECT_EQ(backend.request_count(), 1u);
        expect_sent(c.sent);
    }
}

TEST_F(WorkflowCommand, NewTaskThatDoesNotDecodeIsRefusedBeforeTheAddress) {
    const std::string prefix = "invalid args `input` for command `create_pending_task`: ";
    // The object form may leave out optional members, but the array form needs exactly three
    // elements: two are too few and four too many, each with its own text.
    const std::pair<std::string, std::string> cases[] = {
        {R"(,"input":{"scheduledDate":"2025-07-01"})", prefix + "missing field `description`"},
        {R"(,"input":{"description":"d","clientId":-1})", prefix + "invalid value: integer `-1`, expected u64"},
        {R"(,"input":{"description":"d","clientId":2.5})",
         prefix + "invalid type: floating point `2.5`, expected u64"},
        {R"(,"input":{"description":7})", prefix + "invalid type: integer `7`, expected a string"},
        {R"(,"input":null)", prefix + "invalid type: null, expected struct PendingTaskInput"},
        {R"(,"input":["d",null])",
         prefix + "invalid length 2, expected struct PendingTaskInput with 3 elements"},
        {R"(,"input":["d",null,1,2])", prefix + "invalid length 4, expected fewer elements in array"},
        {"", "command create_pending_task missing required key input"},
    };
    for (const auto& [members, text] : cases) {
        // The address given here has no scheme, yet the error concerns the input, which shows that
        // the arguments are decoded first.
        EXPECT_EQ(test::call("create_pending_task", R"({"url":"sin puerto")" + members + "}"), err(text))
            << members;
    }
    // A number in quotes is not converted: the task id must arrive as a JSON integer.
    EXPECT_EQ(test::call("update_pending_task_status", R"({"url":"x","taskId":"7","completed":true})"),
              err("invalid args `taskId` for command `update_pending_task_status`: "
                  "invalid type: string \"7\", expected u64"));
    EXPECT_EQ(test::call("get_pending_tasks", R"({"url":"x","archived":null})"),
              err("invalid args `archived` for command `get_pending_tasks`: invalid type: null, expected a boolean"));
    EXPECT_EQ(backend.request_count(), 0u);
}

TEST_F(WorkflowCommand, TaskRepliesThatDoNotDecode) {
    const std::string no_status = R"({"id":3,"description":"d","archived":false,"createdAt":"c"})";
    // The incomplete task comes last, after two good ones, so the whole list is refused for one
    // bad record. The error points at that record's closing brace, the character before the final
    // "]", hence column size - 1.
    const std::string list = "[" + kTaskReply + "," + kTaskReply + "," + no_status + "]";
    const std::string object = R"({"tasks":[]})";
    // A complete task followed by a blank and a second value. The blank is column size + 1, so the
    // "{" that is reported stands at size + 2.
    const std::string followed = kTaskReply + " {}";
    // Two styles of refusal meet here. Listing and archiving name the problem, its position and
    // the body received, while deletion gives one fixed sentence whatever was wrong.
    struct Case {
        std::string name, members, method, path, reply, answer;
    } cases[] = {
        {"get_pending_tasks", R"(,"archived":false)", "GET", "/api/pendientes", object,
         "La respuesta de Los pendientes no es válida: invalid type: map, expected a sequence at line 1 column 0. "
         "Cuerpo recibido: " + object},
        {"get_pending_tasks", R"(,"archived":true)", "GET", "/api/pendientes", list,
         "La respuesta de Los pendientes no es válida: missing field `status` at line 1 column " +
             std::to_string(list.size() - 1) + ". Cuerpo recibido: " + list},
        {"archive_pending_task", R"(,"taskId":1)", "POST", "/api/pendientes/1/archivar", followed,
         "La respuesta de El archivado del pendiente no es válida: trailing characters at line 1 column " +
             std::to_string(kTaskReply.size() + 2) + ". Cuerpo recibido: " + followed},
        {"delete_archived_pending_task", R"(,"taskId":1)", "DELETE", "/api/pendientes/1", no_status,
         "La respuesta de la eliminación no es válida: error decoding response body"},
        {"delete_archived_pending_task", R"(,"taskId":1)", "DELETE", "/api/pendientes/1", "[1]",
         "La respuesta de la eliminación no es válida: error decoding response body"},
    };
    for (const auto& c : cases) {
        backend.on(c.method, c.path, Reply::json(c.reply));
        EXPECT_EQ(run(c.name, c.members), err(c.answer)) << c.name << " " << c.reply;
    }
}

TEST_F(WorkflowCommand, InvalidUtf8InATaskDependsOnTheStyle) {
    // The byte 0xff cannot occur in valid UTF-8. The literal is split after it because a hex
    // escape takes in all hex digits that follow, and the "b" would otherwise become part of the
    // escape.
    const std::string task =
        "{\"id\":1,\"description\":\"a\xff" "b\",\"status\":\"s\",\"archived\":true,\"createdAt\":\"c\"}";
    backend.on("PUT", "/api/pendientes/1/estado", Reply::json(task));
    // The update accepts the reply and puts U+FFFD, the bytes EF BF BD, in place of the bad byte.
    // Those bytes stand in an ordinary literal between two raw ones, since a raw string would not
    // interpret the escapes.
    EXPECT_EQ(run("update_pending_task_status", R"(,"taskId":1,"completed":false)"),
              ok(R"({"id":1,"description":"a)" "\xEF\xBF\xBD" R"(b","scheduledDate":null,"clientId":null,)"
                 R"("clientName":null,"status":"s","completedAt":null,"archived":true,"createdAt":"c"})"));
    backend.on("DELETE", "/api/pendientes/1", Reply::json(task));
    // The very same body is refused as a whole by the deletion.
    EXPECT_EQ(run("delete_archived_pending_task", R"(,"taskId":1)"),
              err("La respuesta de la eliminación no es válida: error decoding response body"));
}

TEST_F(WorkflowCommand, DeletionAnswersTheBackendsOwnRefusal) {
    // An error given as a string is passed on unchanged, even when empty; an object, an array or
    // plain text leads to the sentence with the status. The last row shows that 300 already counts
    // as a failure.
    const std::pair<Reply, std::string> cases[] = {
        {Reply::json(R"({"error":"Solo se pueden eliminar pendientes archivados"})", 409),
         "Solo se pueden eliminar pendientes archivados"},
        {Reply::json(R"({"error":""})", 409), ""},
        {Reply::empty(409), "La eliminación respondió con HTTP 409 Conflict"},
        {Reply::json(R"({"error":{"text":"x"}})", 409), "La eliminación respondió con HTTP 409 Conflict"},
        {Reply::json(R"(["error"])", 404), "La eliminación respondió con HTTP 404 Not Found"},
        {Reply::text("error", 300), "La eliminación respondió con HTTP 300 Multiple Choices"},
    };
    for (const auto& [reply, text] : cases) {
        backend.on("DELETE", "/api/pendientes/5", reply);
        EXPECT_EQ(run("delete_archived_pending_task", R"(,"taskId":5)"), err(text)) << reply.body;
    }
    // 299 is still a success, so together with the 300 above it marks where the accepted range
    // ends.
    backend.on("DELETE", "/api/pendientes/5", Reply::json(kTaskReply, 299));
    EXPECT_EQ(run("delete_archived_pending_task", R"(,"taskId":5)"), ok(kTaskOut));
}

}  // namespace
}  // namespace quelvar::workflow_test
