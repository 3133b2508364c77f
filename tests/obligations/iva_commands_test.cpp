// The history of VAT balances in favour, the selection of a filing and manual
// decreases, through the router against the fake backend.
#include "obligation_command_fixture.hpp"

namespace quelvar::obligations_test {
namespace {

// Fragments like this one go into both the backend's reply and the expected answer. Answers are
// compared as exact text, so the member order written here is the order the command must write.
// The balance of -125 has to keep its sign.
const std::string kContributor =
    R"({"id":1,"name":"Ana","rfc":"RUAA800101AB1","active":true,"reviewed":false,"currentBalanceCents":-125})";
// Every optional member holds a value here. sourceBalance and previousPeriodCredit are text, so
// "1,200.00" keeps its comma, and month 13 is passed on because the history is not held to the
// calendar.
const std::string kFiling =
    R"({"id":10,"clientId":1,"exercise":2025,"month":13,"period":"Marzo","declarationType":"Normal",)"
    R"("presentationDate":"2025-04-10","operationNumber":"OP-1","periodicity":"mensual","sourceBalance":"1,200.00",)"
    R"("previousPeriodCredit":"0","fileName":"acuse.pdf","selected":true,"selectedManually":false})";
// The optional members are null and are written out as null, not dropped. The whole-history test
// sends this same filing as a 14-value array, so the order of members here is also the order in
// which that array is read.
const std::string kBareFiling =
    R"({"id":11,"clientId":1,"exercise":0,"month":0,"period":"","declarationType":"Complementaria",)"
    R"("presentationDate":null,"operationNumber":null,"periodicity":null,"sourceBalance":null,)"
    R"("previousPeriodCredit":null,"fileName":"","selected":false,"selectedManually":true})";
// amountCents and appliedCents sit on the two ends of a signed 64-bit integer, so any step through
// a double or a narrower type would change the text.
const std::string kMovement =
    R"({"filingId":10,"exercise":2025,"month":4,"movementType":"manual","date":"2025-05-01","concept":"Ajuste",)"
    R"("amountCents":-9223372036854775808,"appliedCents":9223372036854775807,"unappliedCents":0,"remainingCents":-1})";
// Exercise 65535 and month 255 are the largest values that a u16 and a u8 hold. The three nulls
// stand for members that the backend's reply leaves out in the whole-history test.
const std::string kBareMovement =
    R"({"filingId":null,"exercise":65535,"month":255,"movementType":"acreditamiento","date":null,"concept":null,)"
    R"("amountCents":1,"appliedCents":2,"unappliedCents":3,"remainingCents":4})";
// The expected answer for a full history, and also the text that the failure cases damage by
// search and replace. Changing a member here can stop one of those searches from finding its
// target, or make it hit an earlier one.
const std::string kHistory =
    R"({"contributors":[)" + kContributor +
    R"(,{"id":2,"name":"Beto","rfc":null,"active":false,"reviewed":true,"currentBalanceCents":0}],)"
    R"("declarations":[)" + kFiling + "," + kBareFiling + R"(],)"
    R"("balances":[{"clientId":1,"filingId":10,"exercise":2025,"month":3,"declaredCents":120000,)"
    R"("remainingCents":-5,"movements":[)" + kMovement + "," + kBareMovement + R"(]},)"
    R"({"clientId":1,"filingId":11,"exercise":2025,"month":3,"declaredCents":0,"remainingCents":0,"movements":[]}]})";

using IvaHistory = ObligationCommand;

// The reply lists balances first and the answer lists contributors first, so equality with
// kHistory shows that the command decodes the records and writes them again instead of forwarding
// the body.
TEST_F(IvaHistory, ReadsTheWholeHistoryAndRewritesIt) {
    // Optionals left out, undeclared members inside every record, and the
    // array form of one filing.
    const std::string backend_reply =
        R"({"balances":[{"clientId":1,"filingId":10,"exercise":2025,"month":3,"declaredCents":120000,)"
        R"("remainingCents":-5,"movements":[)" + kMovement +
        R"(,{"exercise":65535,"month":255,"movementType":"acreditamiento","amountCents":1,"appliedCents":2,)"
        R"("unappliedCents":3,"remainingCents":4,"x":[]}]},)"
        R"({"clientId":1,"filingId":11,"exercise":2025,"month":3,"declaredCents":0,"remainingCents":0,"movements":[]}],)"
        R"("contributors":[)" + kContributor +
        R"(,{"id":2,"name":"Beto","active":false,"reviewed":true,"currentBalanceCents":0,"notes":"x"}],)"
        R"("declarations":[)" + kFiling +
        R"(,[11,1,0,0,"","Complementaria",null,null,null,null,null,"",false,true]],"total":3})";
    backend.on("GET", "/api/iva-saldos", Reply::json(backend_reply));
    EXPECT_EQ(run("get_iva_favor", "", "/"), ok(kHistory));
    // The nullopt body states that the GET carries none.
    expect_sent({"GET", "/api/iva-saldos", std::nullopt});

    // Three empty lists are a valid history. The blanks and line breaks around the reply are
    // accepted and do not reach the answer.
    const std::string empty = R"({"contributors":[],"declarations":[],"balances":[]})";
    backend.on("GET", "/api/iva-saldos", Reply::json(" \r\n" + empty + "\t\n"));
    EXPECT_EQ(run("get_iva_favor"), ok(empty));
}

// An error status answers with the backend's "error" member if that is a string, and otherwise
// with a text built from the status. A success status whose body does not decode gives one fixed
// text, whatever the fault was.
TEST_F(IvaHistory, FailuresAnswerTheBackendTextOrItsOwn) {
    const std::string invalid = "La respuesta del historial de IVA no es válida: error decoding response body";
    // Changes the first match only. The searched text must occur: otherwise find returns npos and
    // std::string::replace throws out_of_range.
    auto replace = [](std::string text, std::string_view from, std::string_view to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // After the three error statuses, each row breaks one thing in a reply with the default
    // status. The numbers go one past a limit: -9223372036854775809 for i64, 256 for the u8 month,
    // 65536 for the u16 exercise. The filingId search includes "month":4 so that it hits the
    // movement and not the balance of month 3. A repeated key and a second JSON value after the
    // first are refused too.
    struct Case {
        Reply reply;
        std::string text;
    } cases[] = {
        {Reply::json(R"({"error":"Sin permiso para ver saldos"})", 403), "Sin permiso para ver saldos"},
        {Reply::json(R"({"error":403})", 403), "El historial de IVA respondió con HTTP 403 Forbidden"},
        {Reply::empty(503), "El historial de IVA respondió con HTTP 503 Service Unavailable"},
        {Reply::json(kHistory.substr(0, kHistory.find(R"(,"balances")")) + "}"), invalid},
        {Reply::json(replace(kHistory, R"("unappliedCents":3,)", "")), invalid},
        {Reply::json(replace(kHistory, "-9223372036854775808", "-9223372036854775809")), invalid},
        {Reply::json(replace(kHistory, R"("month":255)", R"("month":256)")), invalid},
        {Reply::json(replace(kHistory, R"("exercise":65535)", R"("exercise":65536)")), invalid},
        {Reply::json(replace(kHistory, R"("filingId":10,"exercise":2025,"month":4)",
                             R"("filingId":-10,"exercise":2025,"month":4)")), invalid},
        {Reply::json(replace(kHistory, R"("declaredCents":120000)", R"("declaredCents":1200.5)")), invalid},
        {Reply::json(replace(kHistory, R"("name":"Ana")", R"("name":"Ana","name":"Ana")")), invalid},
        {Reply::json(replace(kHistory, R"("selected":true)", R"("selected":1)")), invalid},
        {Reply::json(kHistory + R"({"contributors":[]})"), invalid},
    };
    for (const auto& c : cases) {
        backend.on("GET", "/api/iva-saldos", c.reply);
        EXPECT_EQ(run("get_iva_favor"), err(c.text)) << c.reply.body;
    }
    // test::call takes the whole argument object, which is needed here because the url itself is
    // missing or of the wrong type.
    EXPECT_EQ(test::call("get_iva_favor", "{}"), err("command get_iva_favor missing required key url"));
    EXPECT_EQ(test::call("get_iva_favor", R"({"url":["http://127.0.0.1:1"]})"),
              err("invalid args `url` for command `get_iva_favor`: invalid type: sequence, expected a string"));
}

// Waiting for the reply to start and reading its body share one limit, but running out of time
// gives a different text in each phase.
TEST_F(IvaHistory, DeadlinesCoverTheWholeExchange) {
    // With the limit at 300 ms, the 3 s delay is ten times too long, and the timeout shows without
    // a long wait.
    scale_limit_of("get_iva_favor", std::chrono::milliseconds(300));
    backend.on("GET", "/api/iva-saldos", Reply::json(kHistory).after(std::chrono::seconds(3)));
    EXPECT_EQ(run("get_iva_favor"),
              err("Tiempo de espera agotado. Verifica que el backend, el nombre y el puerto sean correctos."));
    // A body still arriving when the time is up counts as unreadable.
    backend.on("GET", "/api/iva-saldos", Reply::json(kHistory).stall_after_bytes(20));
    // The status has already arrived when the time runs out, so the text is the one for an
    // unreadable reply and not the one for a timeout.
    EXPECT_EQ(run("get_iva_favor"),
              err("La respuesta del historial de IVA no es válida: request or response body error"));
    // A change reads no reply: a success whose body never ends is still a success.
    backend.on("PUT", "/api/iva-saldos/seleccion", Reply::json("{\"ok\":true}").stall_after_bytes(3));
    EXPECT_EQ(run("select_iva_favor_declaration", R"(,"filingId":1)"), ok("null"));
}

using IvaChange = ObligationCommand;

// The status alone decides the result: an empty body, plain text, an "error" member or status 299
// all give null. The id 18446744073709551615 is the largest u64. A double would round it to
// 18446744073709551616, so the exact body proves that it stays an integer.
TEST_F(IvaChange, SelectionPutsTheFilingAndReadsNoReply) {
    for (Reply reply : {Reply::json(""), Reply::empty(204), Reply::text("hecho"), Reply::json(R"({"error":"x"})"),
                        Reply::json("[1,2]", 299)}) {
        backend.on("PUT", "/api/iva-saldos/seleccion", reply);
        EXPECT_EQ(run("select_iva_favor_declaration", R"(,"filingId":18446744073709551615)"), ok("null"))
            << reply.body;
        expect_sent({"PUT", "/api/iva-saldos/seleccion", R"({"filingId":18446744073709551615})"});
    }
}

// The body lists amountCents, concept, date, filingId, which is alphabetical, whatever order the
// page used. Values are not judged before sending: an empty date, "ayer", a zero amount and a
// negative one all go out, and quotes and tabs are escaped again.
TEST_F(IvaChange, ManualDecreaseSendsItsMembersInKeyOrder) {
    struct Case {
        std::string members;
        std::string body;
    } cases[] = {
        {R"(,"filingId":7,"date":"2025-03-31","concept":"","amountCents":12345)",
         R"({"amountCents":12345,"concept":"","date":"2025-03-31","filingId":7})"},
        {R"(,"amountCents":-150,"concept":"Ajuste \"manual\"\t","date":"","filingId":0)",
         R"({"amountCents":-150,"concept":"Ajuste \"manual\"\t","date":"","filingId":0})"},
        {R"(,"filingId":1,"date":"ayer","concept":"ñ","amountCents":0)",
         R"({"amountCents":0,"concept":"ñ","date":"ayer","filingId":1})"},
        {R"(,"filingId":1,"date":"d","concept":"c","amountCents":-9223372036854775808)",
         R"({"amountCents":-9223372036854775808,"concept":"c","date":"d","filingId":1})"},
    };
    // One registration serves all the rows, since the reply plays no part in what is being
    // compared.
    backend.on("POST", "/api/iva-saldos/movimientos-manuales", Reply::empty(201));
    for (const auto& c : cases) {
        EXPECT_EQ(run("add_iva_favor_manual_movement", c.members), ok("null"));
        expect_sent({"POST", "/api/iva-saldos/movimientos-manuales", c.body});
    }
}

// Both changes treat failures alike and differ only in the fallback text. Status 300 already
// counts as a failure, so its "error" member is read, whereas a success body is ignored.
TEST_F(IvaChange, FailuresAnswerTheBackendTextOrTheCommandsTemplate) {
    struct Case {
        std::string command;
        std::string path;
        std::string members;
        std::string failed;  // the template filled with 409 Conflict
    } commands[] = {
        {"select_iva_favor_declaration", "/api/iva-saldos/seleccion", R"(,"filingId":3)",
         "No se pudo seleccionar la declaración (HTTP 409 Conflict)"},
        {"add_iva_favor_manual_movement", "/api/iva-saldos/movimientos-manuales",
         R"(,"filingId":3,"date":"2025-01-01","concept":"c","amountCents":5)",
         "No se pudo guardar la disminución manual (HTTP 409 Conflict)"},
    };
    for (const auto& c : commands) {
        // The route is matched by method as well as path: the selection is a PUT and the manual
        // movement a POST.
        const std::string method = c.command == "select_iva_favor_declaration" ? "PUT" : "POST";
        // This table is built inside the loop because its rows use c.failed, which changes with
        // the command.
        struct Outcome {
            Reply reply;
            std::string text;
        } outcomes[] = {
            {Reply::json(R"({"error":"El saldo no alcanza"})", 409), "El saldo no alcanza"},
            {Reply::empty(409), c.failed},
            {Reply::text("error", 409), c.failed},
            {Reply::json(R"({"error":false})", 409), c.failed},
            {Reply::json(R"({"error":"Movido"})", 300), "Movido"},
        };
        for (const auto& o : outcomes) {
            backend.on(method, c.path, o.reply);
            EXPECT_EQ(run(c.command, c.members), err(o.text)) << c.command << " " << o.reply.body;
        }
    }
}

// Several rows are wrong in two places, and the text shows which check comes first. With no port
// and no filingId the missing key is reported; with "no es url" and amountCents 1.5 the amount is.
// The missing port shows up only once the arguments decode.
TEST_F(IvaChange, ArgumentsAreAllReadBeforeTheAddress) {
    const std::string manual = "invalid args `amountCents` for command `add_iva_favor_manual_movement`: ";
    struct Case {
        std::string url;
        std::string command;
        std::string members;
        std::string text;
    } cases[] = {
        {"http://127.0.0.1", "select_iva_favor_declaration", "",
         "command select_iva_favor_declaration missing required key filingId"},
        {"http://127.0.0.1", "select_iva_favor_declaration", R"(,"filingId":1)",
         "La URL debe incluir el puerto de la API"},
        {backend.base_url(), "select_iva_favor_declaration", R"(,"filingId":-3)",
         "invalid args `filingId` for command `select_iva_favor_declaration`: invalid value: integer `-3`, "
         "expected u64"},
        {"no es url", "add_iva_favor_manual_movement", R"(,"filingId":1,"date":"d","concept":"c","amountCents":1.5)",
         manual + "invalid type: floating point `1.5`, expected i64"},
        {backend.base_url(), "add_iva_favor_manual_movement",
         R"(,"filingId":1,"date":"d","concept":"c","amountCents":9223372036854775808)",
         manual + "invalid value: integer `9223372036854775808`, expected i64"},
        {backend.base_url(), "add_iva_favor_manual_movement", R"(,"filingId":1,"date":"d","amountCents":1)",
         "command add_iva_favor_manual_movement missing required key concept"},
        {backend.base_url(), "add_iva_favor_manual_movement",
         R"(,"filingId":1,"date":null,"concept":"c","amountCents":1)",
         "invalid args `date` for command `add_iva_favor_manual_movement`: invalid type: null, expected a string"},
    };
    // run_at replaces the backend's address with the row's own, so bad addresses can be tried.
    for (const auto& c : cases) EXPECT_EQ(run_at(c.url, c.command, c.members), err(c.text)) << c.members;
    // Some rows use the backend's real address, so a count of zero shows that the refusal came
    // before sending and not from an unreachable host.
    EXPECT_EQ(backend.request_count(), 0u);
}

// A missing session does not stop the command, which still sends its request, and a refused
// connection has its own text, apart from the timeout's.
TEST_F(IvaChange, TokenAndTransportFailures) {
    // Without a session the request goes without the header.
    backend::set_session_token(std::nullopt);
    backend.on("PUT", "/api/iva-saldos/seleccion", Reply::empty(204));
    EXPECT_EQ(run("select_iva_favor_declaration", R"(,"filingId":2)"), ok("null"));
    EXPECT_FALSE(backend.last_request()->header("authorization"));

    // Starting a second backend and stopping it gives a well-formed address with a port where
    // nothing listens any more. The address is taken while it still runs.
    fake::FakeBackend closed;
    const std::string gone = closed.base_url();
    closed.stop();
    EXPECT_EQ(run_at(gone, "add_iva_favor_manual_movement", R"(,"filingId":1,"date":"d","concept":"c","amountCents":1)"),
              err("No se pudo conectar. Verifica que el backend esté iniciado y que el puerto sea accesible."));
}

}  // namespace
}  // namespace quelvar::obligations_test
