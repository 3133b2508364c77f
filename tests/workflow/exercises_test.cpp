// Reading and enabling exercises: requests, replies passed on, replies
// refused, and the backend's own refusal of an enabling.
#include <string>

#include "workflow_command_fixture.hpp"

namespace quelvar::workflow_test {
namespace {

// Reading and enabling share this path and differ only in the method, GET or POST.
const std::string kPath = "/api/configuracion/ejercicios";
const std::string kOptions =
    R"([{"year":2026,"kind":"siguiente","requires_rescan":false},{"year":2023,"kind":"anterior",)"
    R"("requires_rescan":true}])";

// message is a whole member with its trailing comma, because it is spliced in ahead of
// current_year; left empty, the member disappears and the JSON stays well formed.
std::string catalog(const std::string& available, const std::string& options, const std::string& message = "") {
    return R"({"protocol_version":1,"data_status":"ready",)" + message + R"("current_year":2025,"available":)" +
           available + R"(,"options":)" + options + "}";
}
const std::string kMessage = R"("message":"Ejercicio 2026 habilitado",)";

TEST_F(WorkflowCommand, ExercisesAreReadAndPassedOn) {
    const std::string plain = catalog("[2024,2025]", kOptions);
    // The third row uses substr(1) to drop the opening brace and put further members in front. The
    // last one sends an option's keys in reverse order and expects them rearranged, with 0 and
    // 65535 as the limits of a 16-bit year.
    const std::pair<std::string, std::string> cases[] = {
        {plain, plain},
        {catalog("[]", "[]"), catalog("[]", "[]")},
        // A message and keys the records do not declare are dropped.
        {R"({"extra":[{"a":1}],"message":"m",)" + plain.substr(1), plain},
        {catalog("[0,65535]", R"([{"requires_rescan":true,"kind":"","year":0,"note":"x"}])"),
         catalog("[0,65535]", R"([{"year":0,"kind":"","requires_rescan":true}])")},
    };
    for (const auto& [reply, answer] : cases) {
        backend.on("GET", kPath, Reply::json(reply));
        // The final "/" is added to the base address, and the request must still go to the plain
        // path.
        EXPECT_EQ(run("get_exercises", "", "/"), ok(answer)) << reply;
        expect_sent({"GET", kPath, {}});
    }
}

TEST_F(WorkflowCommand, EnablingSendsTheYearAndPassesTheResultOn) {
    const std::string reply = catalog("[2024,2025,2026]", kOptions, kMessage);
    // The undeclared member placed in front is dropped, but the message is kept, unlike when the
    // exercises are read.
    backend.on("POST", kPath, Reply::json(R"({"ignored":true,)" + reply.substr(1)));
    // The year is held as text because the same digits go into the arguments and into the expected
    // body.
    for (std::string year : {"2026", "0", "65535"}) {
        EXPECT_EQ(run("enable_exercise", ",\"year\":" + year), ok(reply));
        expect_sent({"POST", kPath, "{\"year\":" + year + "}"});
    }
    // Forgets the three requests above, so that the zero below speaks only of the refused calls.
    backend.clear_requests();
    // 65536 is one past the 16-bit limit and is refused while the arguments are decoded.
    EXPECT_EQ(run("enable_exercise", R"(,"year":65536)"),
              err("invalid args `year` for command `enable_exercise`: invalid value: integer `65536`, expected u16"));
    EXPECT_EQ(run("enable_exercise", R"(,"year":-1)"),
              err("invalid args `year` for command `enable_exercise`: invalid value: integer `-1`, expected u16"));
    EXPECT_EQ(backend.request_count(), 0u);
}

TEST_F(WorkflowCommand, OnlyEnablingShowsTheBackendsRefusal) {
    // The backend's text is shown only when the body is an object whose error is a string, and
    // then as it stands, even if empty. A number, an array, plain text or no body falls back to
    // the sentence with the status.
    const std::pair<Reply, std::string> cases[] = {
        {Reply::json(R"({"error":"Solo un administrador puede habilitar ejercicios"})", 409),
         "Solo un administrador puede habilitar ejercicios"},
        {Reply::json(R"({"error":""})", 400), ""},
        {Reply::json(R"({"error":5})", 409), "La habilitación respondió con HTTP 409 Conflict"},
        {Reply::json(R"(["error"])", 409), "La habilitación respondió con HTTP 409 Conflict"},
        {Reply::text("error: no", 409), "La habilitación respondió con HTTP 409 Conflict"},
        {Reply::empty(409), "La habilitación respondió con HTTP 409 Conflict"},
    };
    for (const auto& [reply, text] : cases) {
        backend.on("POST", kPath, reply);
        EXPECT_EQ(run("enable_exercise", R"(,"year":2026)"), err(text)) << reply.body;
    }
    // Same status and the same kind of body as above, but reading gives the fixed sentence and
    // leaves the backend's text out.
    backend.on("GET", kPath, Reply::json(R"({"error":"Solo un administrador"})", 409));
    EXPECT_EQ(run("get_exercises"), err("El catálogo de ejercicios respondió con HTTP 409 Conflict"));
}

TEST_F(WorkflowCommand, ExerciseRepliesRefusedWhole) {
    const std::string get_invalid = "La respuesta de ejercicios no es válida: error decoding response body";
    const std::string enable_invalid = "La respuesta de habilitación no es válida: error decoding response body";
    // Each pair holds one bad part beside an empty or valid one: years outside 0 to 65535 or
    // written as 2025.0, an option without requires_rescan or with it as a string, a null kind,
    // and a null list.
    const std::string bad_parts[][2] = {
        {"[-1]", "[]"},
        {"[65536]", "[]"},
        {"[2025.0]", "[]"},
        {"[]", R"([{"year":2026,"kind":"siguiente"}])"},
        {"[]", R"([{"year":2026,"kind":"siguiente","requires_rescan":"true"}])"},
        {"[]", R"([{"year":2026,"kind":null,"requires_rescan":true}])"},
        {"null", "[]"},
    };
    for (const auto& [available, options] : bad_parts) {
        backend.on("GET", kPath, Reply::json(catalog(available, options)));
        EXPECT_EQ(run("get_exercises"), err(get_invalid)) << available << options;
        // The message is included so that the refusal can only come from the bad part, not from
        // the lack of a message.
        backend.on("POST", kPath, Reply::json(catalog(available, options, kMessage)));
        EXPECT_EQ(run("enable_exercise", R"(,"year":2026)"), err(enable_invalid)) << available << options;
    }
    // The enabling's reply must carry its message.
    backend.on("POST", kPath, Reply::json(catalog("[]", "[]")));
    // The same body without a message is a good answer to get_exercises, as
    // ExercisesAreReadAndPassedOn shows.
    EXPECT_EQ(run("enable_exercise", R"(,"year":2026)"), err(enable_invalid));
}

}  // namespace
}  // namespace quelvar::workflow_test
