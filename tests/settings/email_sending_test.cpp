// Sending one e-mail and reading the sending log: the body and query sent,
// the report and log the page receives, and what is refused.
#include <string>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

// Sends an e-mail and reads the sending log through their commands, with a fake backend at the
// other end. Accepted cases compare the exact body or query sent and the record handed back, so
// member order and dropped keys count. Refused cases fall on two sides: arguments turned down
// before a request goes out, and replies that arrive but do not decode. The sample entries below
// feed the log test, where they are joined into arrays or cut to make a broken one.
const std::string kSend = "/api/configuracion/correo/enviar";
const std::string kLog = "/api/configuracion/correo/bitacora";

// Used both as reply and as expected answer, so it has to stay compact and in the record's member
// order. The \n is a JSON escape, since raw strings leave the backslash alone.
const std::string kEntry =
    R"({"id":4,"clientId":12,"clientName":"Ana López","year":2025,"month":3,"declarationPeriod":"Marzo 2025",)"
    R"("recipients":"a@b.mx;c@d.mx","subject":"Declaración","body":"Adjunto\n","attachmentNames":["acuse.pdf"],)"
    R"("attachmentCount":1,"sentAt":"2025-04-02T10:00:00Z"})";
// Zeros and empty strings are valid values here, not absences. The members come in reverse, and
// the undeclared leido must disappear from the answer.
const std::string kEmptyEntry =
    R"({"sentAt":"","attachmentCount":0,"attachmentNames":[],"body":"","subject":"","recipients":"",)"
    R"("declarationPeriod":"","month":0,"year":0,"clientName":"","clientId":0,"id":0,"leido":true})";
const std::string kEmptyEntryOut =
    R"({"id":0,"clientId":0,"clientName":"","year":0,"month":0,"declarationPeriod":"","recipients":"",)"
    R"("subject":"","body":"","attachmentNames":[],"attachmentCount":0,"sentAt":""})";

TEST_F(SettingsCommand, EmailIsSentWithTheSevenMembersInOrder) {
    const std::string report = R"({"message":"Correo enviado","recipients":2,"attachments":0,"id":9})";
    const std::string report_out = R"({"message":"Correo enviado","recipients":2,"attachments":0})";
    // The input may be an object in some other order or an array read by position; both give the
    // same seven-member body. The undeclared cc is not forwarded. Attachment ids keep their order
    // and repeats, as [30,2,30] shows.
    const std::pair<std::string, std::string> cases[] = {
        {R"(,"input":{"attachmentIds":[],"body":"Hola","subject":"S","recipients":"a@b.mx;c@d.mx","month":7,)"
         R"("year":2025,"clientId":12,"cc":"x@y"})",
         R"({"clientId":12,"year":2025,"month":7,"recipients":"a@b.mx;c@d.mx","subject":"S","body":"Hola",)"
         R"("attachmentIds":[]})"},
        {R"(,"input":[18446744073709551615,0,12,"","","",[30,2,30]])",
         R"({"clientId":18446744073709551615,"year":0,"month":12,"recipients":"","subject":"","body":"",)"
         R"("attachmentIds":[30,2,30]})"},
    };
    for (const auto& [members, body] : cases) {
        EXPECT_EQ(run_against({"POST", kSend, body}, Reply::json(report), "send_email", members), ok(report_out));
    }
}

// The address "sin puerto" is itself unusable, so an error about the input proves that the input
// was decoded first. The presence of the url key comes earlier still: with "input":{} and no url,
// the missing url is reported, not the empty input.
TEST_F(SettingsCommand, EmailInputIsReadBeforeTheAddress) {
    const std::string prefix = "invalid args `input` for command `send_email`: ";
    const std::string rest = R"("recipients":"r","subject":"s","body":"b")";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"url":"sin puerto","input":{"clientId":1,"year":2025,"month":7,)" + rest + "}}",
         prefix + "missing field `attachmentIds`"},
        {R"({"url":"sin puerto","input":{"clientId":-1,"year":2025,"month":7,)" + rest + R"(,"attachmentIds":[]}})",
         prefix + "invalid value: integer `-1`, expected u64"},
        {R"({"url":"sin puerto","input":{"clientId":1,"year":2025,"month":256,)" + rest + R"(,"attachmentIds":[]}})",
         prefix + "invalid value: integer `256`, expected u8"},
        {R"({"url":"sin puerto","input":{"clientId":1,"year":2025,"month":7,)" + rest + R"(,"attachmentIds":[1.5]}})",
         prefix + "invalid type: floating point `1.5`, expected u64"},
        {R"({"input":{}})", "command send_email missing required key url"},
        {R"({"url":"x","year":65536,"month":1})",
         "invalid args `year` for command `get_email_log`: invalid value: integer `65536`, expected u16"},
        {R"({"url":"x","year":2025,"month":-1})",
         "invalid args `month` for command `get_email_log`: invalid value: integer `-1`, expected u8"},
    };
    for (const auto& [args, text] : cases) {
        // The command is picked from the arguments, so a new get_email_log case must not contain
        // the text "input" anywhere.
        std::string name = args.find("input") != std::string::npos ? "send_email" : "get_email_log";
        EXPECT_EQ(test::call(name, args), err(text)) << args;
    }
    EXPECT_EQ(backend.request_count(), 0u);
}

TEST_F(SettingsCommand, SendingReportsThatDoNotDecode) {
    const std::string members = R"(,"input":[1,2025,7,"r","s","b",[]])";
    const std::string label = "El envío del correo";
    // Columns point at the last character of the bad value. The text before it takes 28 bytes, so
    // -1 ends at 30 and 4294967296, one above the largest u32, at 38.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"message":"m","recipients":-1,"attachments":0})", "invalid value: integer `-1`, expected u32 at line 1 column 30"},
        {R"({"message":"m","recipients":1.5,"attachments":0})",
         "invalid type: floating point `1.5`, expected u32 at line 1 column 31"},
        {R"({"message":"m","recipients":4294967296,"attachments":0})",
         "invalid value: integer `4294967296`, expected u32 at line 1 column 38"},
        {R"({"message":"m","recipients":"a@b","attachments":0})",
         "invalid type: string \"a@b\", expected u32 at line 1 column 33"},
    };
    for (const auto& [reply, message] : cases) {
        backend.on("POST", kSend, Reply::json(reply));
        EXPECT_EQ(run("send_email", members), err(invalid(label, message, reply)));
    }
}

TEST_F(SettingsCommand, EmailLogOfAnyMonthNumber) {
    const std::string both = "[" + kEntry + "," + kEmptyEntry + "]";
    const std::string both_out = "[" + kEntry + "," + kEmptyEntryOut + "]";
    // Month 0 and month 13 go out unchanged, so the range check is that of the integer type, not
    // the calendar. The third case answers with an entry for March 2025 to show that entries are
    // not filtered against the query.
    struct Case {
        std::string members, target, reply, answer;
    } cases[] = {
        {R"(,"year":2025,"month":3)", kLog + "?year=2025&month=3", both, both_out},
        {R"(,"year":0,"month":0)", kLog + "?year=0&month=0", "[]", "[]"},
        {R"(,"year":65535,"month":13)", kLog + "?year=65535&month=13", "[" + kEntry + "]", "[" + kEntry + "]"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_against({"GET", c.target, {}}, Reply::json(c.reply), "get_email_log", c.members, "/"),
                  ok(c.answer));
    }

    const std::string label = "La bitácora de correos";
    std::string no_sent = kEntry;
    // Cuts from the comma before sentAt up to, but not including, the last character, so the
    // closing brace stays and the entry remains valid JSON.
    no_sent.erase(no_sent.find(",\"sentAt\""), no_sent.size() - no_sent.find(",\"sentAt\"") - 1);
    const std::string missing = "[" + kEmptyEntry + "," + no_sent + "]";
    // A bare object is refused before any of it is consumed, hence column 0. In the second case a
    // good entry comes first, yet one bad entry refuses the whole list; the column is the inner
    // closing brace, one byte before the final bracket.
    const std::pair<std::string, std::string> refused[] = {
        {kEntry, "invalid type: map, expected a sequence at line 1 column 0"},
        // The column counts bytes: the entry holds "ó".
        {missing, "missing field `sentAt` at line 1 column " + std::to_string(missing.size() - 1)},
    };
    for (const auto& [reply, message] : refused) {
        // The route is registered without the query that the command adds. The expected error
        // quotes this reply, so the test relies on the fake matching by path.
        backend.on("GET", kLog, Reply::json(reply));
        EXPECT_EQ(run("get_email_log", R"(,"year":2025,"month":3)"), err(invalid(label, message, reply)));
    }
}

}  // namespace
}  // namespace quelvar::settings_test
