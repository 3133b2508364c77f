// The dashboard of a month: request, month check, and which replies reach
// the page (and how) or are refused as a whole.
#include <string>

#include "workflow_command_fixture.hpp"

namespace quelvar::workflow_test {
namespace {

// The same text answers each reply in DashboardRefusedWhole, so the page is not told which member
// was wrong.
const std::string kInvalid = "La respuesta del dashboard no es válida: error decoding response body";

// 4294967295 is the largest unsigned 32-bit value, so it must pass; DashboardRefusedWhole sends
// the next number up.
const std::string kMetrics = R"({"presented":3,"pending":4294967295,"fiel_expiring":0})";
const std::string kCalendar =
    R"([{"date":"2025-07-17","client_id":"12","client_name":"Ana","kind":"obligacion","description":"IVA",)"
    R"("status":"pendiente","client_status":"activo"}])";
const std::string kPending =
    R"([{"id":"17","client_id":"12","client_name":"Ana","description":"Llamar","scheduled_date":"2025-07-03",)"
    R"("status":"pendiente","kind":"tarea"}])";

// Pieces are pasted in as raw text, which lets a case pass null, a month of 256 or broken JSON. An
// empty fiel leaves the member out altogether, which is a different reply from one with "[]". The
// members stand in the order the page receives them, so the same builder makes both replies and
// expected answers.
std::string dashboard(const std::string& metrics, const std::string& calendar, const std::string& pending,
                      const std::string& month = "7", const std::string& fiel = "") {
    return R"({"protocol_version":1,"data_status":"ready","year":2025,"month":)" + month +
           R"(,"month_name":"julio","metrics":)" + metrics + R"(,"calendar":)" + calendar + R"(,"pending":)" +
           pending + (fiel.empty() ? "" : R"(,"fiel_expiring_clients":)" + fiel) + "}";
}

// What the page receives for a reply without the FIEL list: an empty one.
std::string answered(const std::string& metrics, const std::string& calendar, const std::string& pending,
                     const std::string& month = "7") {
    return dashboard(metrics, calendar, pending, month, "[]");
}

// Already in the form the page receives, with camel-case keys and a numeric id, so it comes back
// unchanged.
const std::string kFiel = R"([{"clientId":12,"clientName":"Ana","expirationDate":"2025-08-01"}])";

TEST_F(WorkflowCommand, DashboardIsAskedForItsMonthAndPassedOn) {
    // With every member present and in the answer's own order, the reply and the expected answer
    // can be the same string.
    const std::string full = dashboard(kMetrics, kCalendar, kPending, "7", kFiel);
    backend.on("GET", "/api/dashboard", Reply::json(full));
    EXPECT_EQ(run("get_dashboard", R"(,"year":2025,"month":7)"), ok(full));
    expect_sent({"GET", "/api/dashboard?year=2025&month=7", {}});

    // Year bounds go out untested; a trailing slash on the base is dropped.
    EXPECT_EQ(run("get_dashboard", R"(,"year":0,"month":1)", "/"), ok(full));
    expect_sent({"GET", "/api/dashboard?year=0&month=1", {}});
    // 65535 is the top of an unsigned 16-bit year, and 12 the last month accepted.
    EXPECT_EQ(run("get_dashboard", R"(,"year":65535,"month":12)"), ok(full));
    expect_sent({"GET", "/api/dashboard?year=65535&month=12", {}});
}

TEST_F(WorkflowCommand, DashboardMonthIsCheckedAfterTheAddress) {
    const std::string out_of_range = "El mes debe estar entre 1 y 12";
    EXPECT_EQ(run("get_dashboard", R"(,"year":2025,"month":0)"), err(out_of_range));
    EXPECT_EQ(run("get_dashboard", R"(,"year":2025,"month":13)"), err(out_of_range));
    // The month is out of range here too, yet the address error is reported: the address is
    // checked before the range.
    EXPECT_EQ(test::call("get_dashboard", R"({"url":"ftp://h:1","year":2025,"month":0})"),
              err("La conexión debe utilizar HTTP o HTTPS"));
    // 256 does not fit the 8-bit month, so it is refused while the arguments are decoded, ahead of
    // the address. The full order is decoding, then address, then the range from 1 to 12.
    EXPECT_EQ(test::call("get_dashboard", R"({"url":"ftp://h:1","year":2025,"month":256})"),
              err("invalid args `month` for command `get_dashboard`: invalid value: integer `256`, expected u8"));
    // None of the four refused calls may have reached the backend.
    EXPECT_EQ(backend.request_count(), 0u);
}

TEST_F(WorkflowCommand, DashboardRepliesThatReachThePage) {
    // Leaves out client_status, which the answer fills with an empty string.
    const std::string no_extras =
        R"([{"date":"d","client_id":"1","client_name":"n","kind":"fiel","description":"x","status":"s"}])";
    // Leaves out client_id, scheduled_date and kind. The first two come back as null, kind as an
    // empty string, so the defaults differ by member.
    const std::string bare_pending = R"([{"id":"4","client_name":"n","description":"x","status":"s"}])";
    // An absent metric and one sent as null both reach the page as null. Members sent in another
    // order come back in the fixed one, since the answers are compared as text.
    struct Case {
        std::string reply, answer;
    } cases[] = {
        {dashboard("{}", "[]", "[]"),
         answered(R"({"presented":null,"pending":null,"fiel_expiring":null})", "[]", "[]")},
        {dashboard(R"({"pending":null,"presented":2})", "[]", "[]"),
         answered(R"({"presented":2,"pending":null,"fiel_expiring":null})", "[]", "[]")},
        {dashboard(kMetrics, no_extras, bare_pending),
         answered(kMetrics,
                   R"([{"date":"d","client_id":"1","client_name":"n","kind":"fiel","description":"x",)"
                   R"("status":"s","client_status":""}])",
                   R"([{"id":"4","client_id":null,"client_name":"n","description":"x","scheduled_date":null,)"
                   R"("status":"s","kind":""}])")},
        // The reply's own month is passed on as sent, whatever it holds.
        {dashboard(kMetrics, "[]", "[]", "13"), answered(kMetrics, "[]", "[]", "13")},
        // Keys that the records do not declare are dropped at every level.
        {R"({"fiel_expiring_clients":[{"clientId":12,"rfc":"x","clientName":"Ana","expirationDate":"2025-08-01"}],)"
         R"("protocol_version":1,"data_status":"ready","year":2025,"month":7,"month_name":"julio",)"
         R"("metrics":{"presented":3,"pending":4294967295,"fiel_expiring":0,"overdue":9},)"
         R"("calendar":[{"date":"2025-07-17","client_id":"12","client_name":"Ana","kind":"obligacion",)"
         R"("description":"IVA","status":"pendiente","client_status":"activo","rfc":null}],)"
         R"("pending":[{"id":"17","client_id":"12","client_name":"Ana","description":"Llamar",)"
         R"("scheduled_date":"2025-07-03","status":"pendiente","kind":"tarea","x":{}}]})",
         dashboard(kMetrics, kCalendar, kPending, "7", kFiel)},
    };
    for (const auto& c : cases) {
        // Registered again in each round, so that the call below is answered with this case's
        // reply.
        backend.on("GET", "/api/dashboard", Reply::json(c.reply));
        EXPECT_EQ(run("get_dashboard", R"(,"year":2025,"month":7)"), ok(c.answer)) << c.reply;
    }
}

TEST_F(WorkflowCommand, DashboardRefusedWhole) {
    // Supplies the required members except client_id, which each caller adds; the row then fails
    // for the member under test and not for another gap.
    auto calendar_with = [](const std::string& members) {
        return R"([{"date":"d","client_name":"n","kind":"k","description":"x","status":"s",)" + members + "}]";
    };
    // Works the same way for pending items, where id is the member left to the caller.
    auto pending_with = [](const std::string& members) {
        return R"([{"client_name":"n","description":"x","status":"s",)" + members + "}]";
    };
    // Several rows sit right beside an accepted value: 4294967296 is one above the limit, 1.0 is
    // not taken as an integer, and client_status or kind may be absent but not null. Ids must be
    // strings. A month of 256 overflows its 8 bits, whereas 13 passes in a reply. Text after the
    // closing brace also refuses the reply. The last row leaves the FIEL list without its closing
    // bracket, which breaks the JSON itself, so the leniency shown for that list does not apply.
    const std::string replies[] = {
        dashboard(R"({"presented":-1})", "[]", "[]"),
        dashboard(R"({"pending":4294967296})", "[]", "[]"),
        dashboard(R"({"fiel_expiring":1.0})", "[]", "[]"),
        dashboard("null", "[]", "[]"),
        dashboard("{}", calendar_with(R"("client_id":"1","client_status":null)"), "[]"),
        dashboard("{}", calendar_with(R"("client_id":1)"), "[]"),
        dashboard("{}", "[]", pending_with(R"("id":17)")),
        dashboard("{}", "[]", pending_with(R"("id":"17","kind":null)")),
        dashboard("{}", "[]", pending_with(R"("id":"17","client_id":17)")),
        R"({"protocol_version":1,"data_status":"ready","year":2025,"month":7,"month_name":"julio",)"
        R"("metrics":{},"calendar":[]})",
        dashboard("{}", "[]", "[]", "256"),
        dashboard("{}", "[]", "[]") + "[]",
        dashboard("{}", "[]", "[]", "7", R"([{"clientId":1,"clientName":"Ana","expirationDate":"d"})"),
    };
    for (const auto& reply : replies) {
        backend.on("GET", "/api/dashboard", Reply::json(reply));
        EXPECT_EQ(run("get_dashboard", R"(,"year":2025,"month":7)"), err(kInvalid)) << reply;
    }
}

// The FIEL list is added beyond the dashboard's own members: it is read in
// either key style and dropped alone when unusable, never failing the month.
TEST_F(WorkflowCommand, DashboardFielListIsReadLeniently) {
    const std::string base = dashboard(kMetrics, kCalendar, kPending);
    // Cuts the closing brace off the base and opens the extra member. The check in the loop
    // appends the expected list and the brace again, so the dashboard's own members are compared
    // too.
    const std::string shown = base.substr(0, base.size() - 1) + R"(,"fiel_expiring_clients":)";
    // In the third row ids arrive as "12", "13" and 14.0 and leave as the integers 12, 13 and 14,
    // and one record mixes both key styles. The list is kept or dropped as a unit: in the last row
    // a stray 7 after a good record empties it all.
    struct Case {
        std::string sent, shown;
    } cases[] = {
        {"null", "[]"},
        {"[]", "[]"},
        {R"([{"client_id":"12","client_name":"Ana","expiration_date":"2025-08-01"},)"
         R"({"clientId":"13","client_name":"Luis","expirationDate":"2025-08-02"},)"
         R"({"client_id":14.0,"clientName":"Eva","expiration_date":"2025-08-03","rfc":"x"}])",
         R"([{"clientId":12,"clientName":"Ana","expirationDate":"2025-08-01"},)"
         R"({"clientId":13,"clientName":"Luis","expirationDate":"2025-08-02"},)"
         R"({"clientId":14,"clientName":"Eva","expirationDate":"2025-08-03"}])"},
        {R"({"clientId":12})", "[]"},
        {R"("x")", "[]"},
        {R"([{"client_id":"12a","client_name":"Ana","expiration_date":"d"}])", "[]"},
        {R"([{"client_id":12,"client_name":null,"expiration_date":"d"}])", "[]"},
        {R"([{"client_id":12,"client_name":"Ana"}])", "[]"},
        {R"([{"clientId":12,"clientName":"Ana","expirationDate":"d"},7])", "[]"},
    };
    for (const auto& c : cases) {
        backend.on("GET", "/api/dashboard", Reply::json(dashboard(kMetrics, kCalendar, kPending, "7", c.sent)));
        EXPECT_EQ(run("get_dashboard", R"(,"year":2025,"month":7)"), ok(shown + c.shown + "}")) << c.sent;
    }
}

TEST_F(WorkflowCommand, DashboardFailedStatusNeverShowsTheBackendsText) {
    // The body carries a readable error text, yet the page gets a fixed sentence with the status.
    // Deleting a task or enabling an exercise does pass such a text on.
    backend.on("GET", "/api/dashboard", Reply::json(R"({"error":"Sin datos"})", 404));
    EXPECT_EQ(run("get_dashboard", R"(,"year":2025,"month":7)"),
              err("El endpoint del dashboard respondió con HTTP 404 Not Found"));
}

}  // namespace
}  // namespace quelvar::workflow_test
