// Scan runs, stop and status: the requests, the records the page receives
// (defaults and nulls included), and replies that are refused as a whole.
#include <string>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

// Drives the commands that run, stop and report a scan against a fake backend. The shared JSON
// texts come first, and the tests build replies and expected answers by joining, cutting or
// replacing parts of them, so a change to one text reaches several tests. The status record has
// two halves with different rules: its own 21 members are strict and one bad value refuses the
// reply, while the seven progress members turn to null when they cannot be read. Other tests cover
// the order in which arguments are checked and the array form of the records.
const std::string kResult =
    R"({"scannedAt":"2025-07-01T10:00:00Z","clientsTotal":4294967295,"clientsScanned":2,"clientsMatched":3,)"
    R"("filesSeen":4,"filesReused":5,"filesProcessed":6,"filesLinked":7,"filesInvalid":8,"filesDuplicate":9,)"
    R"("filesMissing":10,"errors":11,"cancelled":true,"warnings":["Sin RFC","Duplicado"]})";
// The counters carry different values, so two swapped members would show up in the answer. The
// expected text cannot reuse this block, because currentClient is written between clientsMatched
// and filesSeen.
const std::string kCounters =
    R"("clientsTotal":1,"clientsScanned":2,"clientsMatched":3,"filesSeen":4,"filesReused":5,"filesProcessed":6,)"
    R"("filesLinked":7,"filesInvalid":8,"filesDuplicate":9,"filesMissing":10,"errors":11)";
// Required members only, some progress details, and a key the record does not declare.
const std::string kBareStatus = R"({"state":"idle",)" + kCounters +
                                R"(,"cancelled":false,"cancelRequested":false,"scanRevision":7,"phase":"x",)"
                                R"("currentFile":"a.pdf","currentFileSize":3})";
// Absent members do not share one default: scanScope becomes an empty string, while the nullable
// ones become null. The undeclared currentFileSize is dropped, and phase moves to its place at the
// end.
const std::string kBareStatusOut =
    R"({"state":"idle","scanScope":"","scanClientId":null,"workingPath":null,"startedAt":null,"finishedAt":null,)"
    R"("clientsTotal":1,"clientsScanned":2,"clientsMatched":3,"currentClient":null,"filesSeen":4,"filesReused":5,)"
    R"("filesProcessed":6,"filesLinked":7,"filesInvalid":8,"filesDuplicate":9,"filesMissing":10,"errors":11,)"
    R"("cancelled":false,"cancelRequested":false,"message":null,"scanRevision":7,"currentFile":"a.pdf",)"
    R"("currentFileMethod":null,"currentPage":null,"totalPages":null,"currentFileElapsedSeconds":null,"phase":"x"})";
// A tail, not a whole object: it opens with a comma and closes the brace, so it can only follow a
// status whose own closing brace has been cut off.
const std::string kNoProgress =
    R"(,"scanRevision":null,"currentFile":null,"currentFileMethod":null,"currentPage":null,"totalPages":null,)"
    R"("currentFileElapsedSeconds":null,"phase":null})";
// Holds the 21 strict members in output order and no progress members. Tests remove its last
// character to append a tail, so it must end in exactly one closing brace. startedAt is a string
// made of digits, which matters to the refusal test that sends it as a number.
const std::string kFullStatus =
    R"({"state":"running","scanScope":"contribuyente","scanClientId":18446744073709551615,"workingPath":"D:\\",)"
    R"("startedAt":"1751364000","finishedAt":null,"clientsTotal":1,"clientsScanned":2,"clientsMatched":3,)"
    R"("currentClient":"Ana","filesSeen":4,"filesReused":5,"filesProcessed":6,"filesLinked":7,"filesInvalid":8,)"
    R"("filesDuplicate":9,"filesMissing":10,"errors":11,"cancelled":false,"cancelRequested":true,)"
    R"("message":"Escaneando"})";

TEST_F(SettingsCommand, ScanCommandsSendTheirRequestsAndAnswerTheirRecords) {
    // Left open after "result": so that each case can add null or a full result and then the
    // closing brace.
    const std::string head = R"({"protocolVersion":1,"dataStatus":"ok","result":)";
    struct Case {
        std::string name, members;
        Sent sent;
        std::string reply, answer;
    } cases[] = {
        {"run_scan", "", {"POST", "/api/escaneo", "{}"}, head + "null}", head + "null}"},
        {"run_scan", "", {"POST", "/api/escaneo", "{}"}, R"({"dataStatus":"ok","protocolVersion":1,"extra":[]})",
         head + "null}"},
        {"run_scan", "", {"POST", "/api/escaneo", "{}"}, head + kResult + "}", head + kResult + "}"},
        {"run_client_scan", R"(,"clientId":0)", {"POST", "/api/escaneo/contribuyente/0", "{}"},
         R"([1,"ok",["t",0,0,0,0,0,0,0,0,0,0,0,false,[]]])",
         head + R"({"scannedAt":"t","clientsTotal":0,"clientsScanned":0,"clientsMatched":0,"filesSeen":0,)"
                R"("filesReused":0,"filesProcessed":0,"filesLinked":0,"filesInvalid":0,"filesDuplicate":0,)"
                R"("filesMissing":0,"errors":0,"cancelled":false,"warnings":[]}})"},
        {"run_client_scan", R"(,"clientId":18446744073709551615)",
         {"POST", "/api/escaneo/contribuyente/18446744073709551615", "{}"}, head + "null}", head + "null}"},
        {"stop_scan", "", {"POST", "/api/escaneo/detener", "{}"},
         R"({"message":"Deteniendo","dataStatus":"ok","protocolVersion":65535,"state":"x"})",
         R"({"protocolVersion":65535,"dataStatus":"ok","message":"Deteniendo"})"},
        {"get_scan_status", "", {"GET", "/api/escaneo/estado", {}}, kBareStatus, kBareStatusOut},
        {"get_scan_status", "", {"GET", "/api/escaneo/estado", {}}, kFullStatus,
         kFullStatus.substr(0, kFullStatus.size() - 1) + kNoProgress},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name + " " + c.reply);
        EXPECT_EQ(run_against(c.sent, Reply::json(c.reply), c.name, c.members, "/"), ok(c.answer));
    }
}

TEST_F(SettingsCommand, ScanRepliesThatDoNotDecodeFailAsAWhole) {
    std::string no_warnings = kResult;
    // warnings is the last member, so cutting from its comma and keeping one character leaves a
    // well-formed object that lacks only that member.
    no_warnings.erase(no_warnings.find(",\"warnings\""), no_warnings.size() - no_warnings.find(",\"warnings\"") - 1);
    // Returns an altered copy and leaves kFullStatus as it was. The text in "from" must occur
    // there: otherwise find gives npos and replace throws std::out_of_range.
    auto status = [](const std::string& from, const std::string& to) {
        std::string s = kFullStatus;
        return s.replace(s.find(from), from.size(), to);
    };
    // Sent as null, scanScope is refused although leaving it out is accepted: the default covers
    // absence only. The snake_case reply fails too, so these records do not take the second
    // spelling. A missing member nested in result refuses the whole run_scan answer.
    struct Case {
        std::string name, method, path, label, reply, message;
    } cases[] = {
        {"run_scan", "POST", "/api/escaneo", "El escaneo",
         R"({"protocolVersion":1,"dataStatus":"ok","result":)" + no_warnings + "}", "missing field `warnings`"},
        {"run_scan", "POST", "/api/escaneo", "El escaneo", R"({"protocol_version":1,"data_status":"ok"})",
         "missing field `protocolVersion`"},
        {"stop_scan", "POST", "/api/escaneo/detener", "La detención del escaneo",
         R"({"protocolVersion":1,"dataStatus":"ok"})", "missing field `message`"},
        {"get_scan_status", "GET", "/api/escaneo/estado", "El estado del escaneo",
         status(R"("scanScope":"contribuyente")", R"("scanScope":null)"), "invalid type: null, expected a string"},
        {"get_scan_status", "GET", "/api/escaneo/estado", "El estado del escaneo",
         status(R"("startedAt":"1751364000")", R"("startedAt":1751364000)"),
         "invalid type: integer `1751364000`, expected a string"},
        {"get_scan_status", "GET", "/api/escaneo/estado", "El estado del escaneo",
         status(R"("errors":11)", R"("errors":4294967296)"), "invalid value: integer `4294967296`, expected u32"},
        {"get_scan_status", "GET", "/api/escaneo/estado", "El estado del escaneo",
         status(R"("filesSeen":4)", R"("filesSeen":-4)"), "invalid value: integer `-4`, expected u32"},
        {"get_scan_status", "GET", "/api/escaneo/estado", "El estado del escaneo",
         status(R"("cancelRequested":true,)", ""), "missing field `cancelRequested`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        backend.on(c.method, c.path, Reply::json(c.reply));
        test::Reply answer = run(c.name);
        // The column is left out of the comparison: the text is checked up to "column " and again
        // from the full stop after the number. The ending quotes the entire reply, so a shortened
        // excerpt would fail here.
        const std::string start = "La respuesta de " + c.label + " no es válida: " + c.message + " at line 1 column ";
        const std::string end = ". Cuerpo recibido: " + c.reply;
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text.substr(0, start.size()), start);
        EXPECT_TRUE(answer.text.ends_with(end));
    }
}

TEST_F(SettingsCommand, ClientScanArgumentIsReadBeforeTheAddress) {
    // The address is unusable in these cases as well, so an error about clientId shows that it was
    // read first. A quoted "3" is refused here, whereas the status accepts a quoted scanRevision.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"url":"sin puerto"})", "command run_client_scan missing required key clientId"},
        {R"({"url":"sin puerto","clientId":-1})",
         "invalid args `clientId` for command `run_client_scan`: invalid value: integer `-1`, expected u64"},
        {R"({"url":"sin puerto","clientId":1.5})",
         "invalid args `clientId` for command `run_client_scan`: invalid type: floating point `1.5`, expected u64"},
        {R"({"url":"sin puerto","clientId":"3"})",
         "invalid args `clientId` for command `run_client_scan`: invalid type: string \"3\", expected u64"},
    };
    for (const auto& [args, text] : cases) EXPECT_EQ(test::call("run_client_scan", args), err(text)) << args;
    // With a valid clientId the same address is finally parsed and fails. This confirms that the
    // cases above stopped at the argument and not at some other fault.
    EXPECT_EQ(test::call("run_client_scan", R"({"url":"sin puerto","clientId":3})"),
              err("URL inválida: relative URL without a base"));
    // None of the calls above may have reached the backend, whichever check refused them.
    EXPECT_EQ(backend.request_count(), 0u);
}

// The progress details are read leniently: a tick whose details come in
// another form keeps its banner and stop button.
TEST_F(SettingsCommand, ScanProgressDetailsNeverFailTheStatus) {
    const std::string base = kFullStatus.substr(0, kFullStatus.size() - 1);
    // Builds a tail of the same shape as kNoProgress. The texts argument fills currentFile,
    // currentFileMethod and phase alike, so one value tests three members.
    auto progress = [](const std::string& revision, const std::string& page, const std::string& pages,
                       const std::string& seconds, const std::string& texts) {
        return R"(,"scanRevision":)" + revision + R"(,"currentFile":)" + texts + R"(,"currentFileMethod":)" + texts +
               R"(,"currentPage":)" + page + R"(,"totalPages":)" + pages + R"(,"currentFileElapsedSeconds":)" +
               seconds + R"(,"phase":)" + texts + "}";
    };
    // Whole numbers may come as text or as a float without a fraction: "2" shows as 2 and 9.0 as
    // 9. Seconds are a floating-point value, so 15 shows as 15.0, but the text "15.3" becomes
    // null. Values out of range also become null: 18446744073709551616 is one above the largest
    // u64, and 4294967296 one above the largest u32.
    struct Case {
        std::string sent, shown;
    } cases[] = {
        {progress("7", "2", "9", "15.3", R"("x")"), progress("7", "2", "9", "15.3", R"("x")")},
        {progress(R"("7")", R"("2")", "9.0", "15", R"("x")"), progress("7", "2", "9", "15.0", R"("x")")},
        {progress("null", "null", "null", "null", "null"), kNoProgress},
        {progress("-1", "2.5", R"("")", R"("15.3")", "3"), kNoProgress},
        {progress("7.5", "{}", "[]", "false", "[]"), kNoProgress},
        {progress(R"("18446744073709551616")", "4294967296", R"("nueve")", R"({"s":1})", "{}"), kNoProgress},
    };
    for (const auto& c : cases) {
        // The strict half is identical in reply and answer, so a difference can come only from the
        // progress members.
        backend.on("GET", "/api/escaneo/estado", Reply::json(base + c.sent));
        EXPECT_EQ(run("get_scan_status"), ok(base + c.shown)) << c.sent;
    }
}

// The array form keeps the status's own 21 values; a short one names them.
TEST_F(SettingsCommand, ScanStatusArrayFormCountsItsOwnValues) {
    // Left without its closing bracket, which is added when the reply is registered. Position
    // decides the meaning: the four nulls after "archivo" are scanClientId, workingPath, startedAt
    // and finishedAt, and the one between 3 and 4 is currentClient.
    const std::string own =
        R"(["running","archivo",null,null,null,null,1,2,3,null,4,5,6,7,8,9,10,11,false,true,null)";
    backend.on("GET", "/api/escaneo/estado", Reply::json(own + "]"));
    EXPECT_EQ(run("get_scan_status"),
              ok(R"({"state":"running","scanScope":"archivo","scanClientId":null,"workingPath":null,)"
                 R"("startedAt":null,"finishedAt":null,"clientsTotal":1,"clientsScanned":2,"clientsMatched":3,)"
                 R"("currentClient":null,"filesSeen":4,"filesReused":5,"filesProcessed":6,"filesLinked":7,)"
                 R"("filesInvalid":8,"filesDuplicate":9,"filesMissing":10,"errors":11,"cancelled":false,)"
                 R"("cancelRequested":true,"message":null)" + kNoProgress));
    // The length error gives 21 as the expected count, not 28, so the progress members stay out of
    // it. The reply is 11 characters long, and the column is its closing bracket.
    backend.on("GET", "/api/escaneo/estado", Reply::json(R"(["running"])"));
    EXPECT_EQ(run("get_scan_status"),
              err("La respuesta de El estado del escaneo no es válida: invalid length 1, expected struct ScanStatus "
                  "with 21 elements at line 1 column 11. Cuerpo recibido: [\"running\"]"));
}

}  // namespace
}  // namespace quelvar::settings_test
