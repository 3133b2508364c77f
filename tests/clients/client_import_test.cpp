// import_clients and download_client_template: bytes moved unchanged both
// ways, the summary decoded into its record, the label-driven texts.
#include <string>

#include "client_command_fixture.hpp"

namespace quelvar::clients_test {
namespace {

const std::string kImportPath = "/api/configuracion/clientes/importar";
const std::string kTemplatePath = "/api/configuracion/clientes/plantilla";

// Every byte value once, as the JSON array the page and the backend use.
std::string all_bytes() {
    // Gives "[0,1,2,...,255]": the separator is empty for b = 0 and a comma afterwards. There are
    // no spaces because the tests compare this text exactly with what is sent and answered.
    std::string out = "[";
    for (int b = 0; b < 256; ++b) out += (b ? "," : "") + std::to_string(b);
    return out + "]";
}

// Serves as both the backend's reply and the expected answer. That works because its members
// already stand in the order in which the answer is written, with obligationsUnrecognized last;
// reordering them would break the comparison.
const std::string kSummary =
    R"({"fileName":"clientes.xlsx","rowsReviewed":10,"created":7,"skippedExisting":1,"duplicatesInFile":1,)"
    R"("errors":[],"regimesUnrecognized":[],"message":"Importación terminada","obligationsUnrecognized":[]})";

// The arguments arrive as content and fileName, and the request must carry content and file_name,
// in that order. The suffix "/" passed to run must leave no trace in the request path, which is
// still expected to be exactly kImportPath.
TEST_F(ClientCommand, ImportSendsTheFileAsBytesUnderFileName) {
    // Both fields hold JSON text, quotes and escapes included, so they can be joined into the
    // arguments and the expected body as they are. In the third name the raw string keeps \n as
    // two characters: the command decodes it to a line break and has to write it as \n again.
    struct Case {
        std::string file_name;
        std::string content;
    } cases[] = {
        {R"("clientes ñ.xlsx")", all_bytes()},
        {R"("")", "[]"},
        {R"("a\"b\\c\n.xlsx")", "[80,75,3,4,255,0,128]"},
    };
    // Registered once for all three cases, since the answer does not depend on the file that was
    // sent.
    backend.on("POST", kImportPath, Reply::json(kSummary));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file_name);
        EXPECT_EQ(run("import_clients", ",\"content\":" + c.content + ",\"fileName\":" + c.file_name, "/"),
                  ok(kSummary));
        expect_sent({"POST", kImportPath, "{\"content\":" + c.content + ",\"file_name\":" + c.file_name + "}"});
    }
}

TEST_F(ClientCommand, ImportContentMustBeBytes) {
    // Covers a number above 255, one below 0, a fraction, a string inside the array, null, and a
    // string in place of the array. [1.0] is refused although its value is whole, so the number
    // has to be written as an integer.
    const std::string cases[] = {"[256]", "[-1]", "[1.0]", R"(["1"])", "null", R"("UEsDBA==")"};
    for (const std::string& content : cases) {
        SCOPED_TRACE(content);
        auto reply = run("import_clients", R"(,"fileName":"a.xlsx","content":)" + content);
        EXPECT_FALSE(reply.ok);
        // A reverse search from position 0 can match only at the start, so this is a "starts with"
        // check. The reason after the colon differs from case to case; the call after the loop
        // pins one of them in full.
        EXPECT_EQ(reply.text.rfind("invalid args `content` for command `import_clients`: ", 0), 0u) << reply.text;
    }
    EXPECT_EQ(run("import_clients", R"(,"fileName":"a.xlsx","content":[256])"),
              err("invalid args `content` for command `import_clients`: invalid value: integer `256`, expected u8"));
    // Arguments are decoded before the backend is contacted, so a bad content costs no request.
    EXPECT_EQ(backend.request_count(), 0u);
}

// The answer is built from the decoded record and is not the backend's text passed on. The first
// case shows it: members sent in reverse order come back in the record's order, "extra" is
// dropped, and created may be as large as 4294967295, the top of an unsigned 32-bit number.
TEST_F(ClientCommand, ImportSummaryIsWrittenAnew) {
    struct Case {
        std::string reply;
        std::string answer;
    } cases[] = {
        // Without the unrecognised obligations: an empty list. Error entries
        // of any JSON type are kept, object members in ascending key order.
        {R"({"message":"Listo","regimesUnrecognized":["999"],"errors":[{"row":3,"error":"RFC"},"texto",null,1.5,[true]],)"
         R"("duplicatesInFile":0,"skippedExisting":0,"created":4294967295,"rowsReviewed":0,"fileName":"x.xlsx","extra":1})",
         R"({"fileName":"x.xlsx","rowsReviewed":0,"created":4294967295,"skippedExisting":0,"duplicatesInFile":0,)"
         R"("errors":[{"error":"RFC","row":3},"texto",null,1.5,[true]],"regimesUnrecognized":["999"],)"
         R"("message":"Listo","obligationsUnrecognized":[]})"},
        {R"({"fileName":"x","rowsReviewed":1,"created":1,"skippedExisting":0,"duplicatesInFile":0,"errors":[],)"
         R"("regimesUnrecognized":[],"message":"m","obligationsUnrecognized":["ISR_X","IVA_Y"]})",
         R"({"fileName":"x","rowsReviewed":1,"created":1,"skippedExisting":0,"duplicatesInFile":0,"errors":[],)"
         R"("regimesUnrecognized":[],"message":"m","obligationsUnrecognized":["ISR_X","IVA_Y"]})"},
        // The array form holds the summary's own eight values.
        {R"(["x",1,1,0,0,[],[],"m"])",
         R"({"fileName":"x","rowsReviewed":1,"created":1,"skippedExisting":0,"duplicatesInFile":0,"errors":[],)"
         R"("regimesUnrecognized":[],"message":"m","obligationsUnrecognized":[]})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        backend.on("POST", kImportPath, Reply::json(c.reply));
        EXPECT_EQ(run("import_clients", R"(,"fileName":"x","content":[1])"), ok(c.answer));
    }
}

// Unlike the list commands, the import passes on the JSON reader's own reason with its column,
// followed by the received body. The expected columns are tied to the exact reply texts, so any
// edit to a reply can shift them.
TEST_F(ClientCommand, ImportSummaryThatDoesNotFitShowsTheReadersMessage) {
    const std::string no_errors =
        R"({"fileName":"x","rowsReviewed":1,"created":1,"skippedExisting":0,"duplicatesInFile":0,)"
        R"("regimesUnrecognized":[],"message":"m"})";
    // The expected column is that of the last digit read. find gives the zero-based index of '-',
    // so '-' is in column index + 1 and the '1' after it in column index + 2. For no_errors the
    // missing field is noticed at the closing brace, hence the column there equals the text's
    // size.
    const std::string negative =
        R"({"fileName":"x","rowsReviewed":1,"created":-1,"skippedExisting":0,"duplicatesInFile":0,"errors":[],)"
        R"("regimesUnrecognized":[],"message":"m"})";
    // The array form takes eight values and no list of obligations. After "m" in columns 20 to 22
    // and the comma in 23, the reader finds the bracket of a ninth value in column 24 and stops
    // there.
    const std::string nine_values = R"(["x",1,1,0,0,[],[],"m",["O"]])";
    struct Case {
        std::string reply;
        std::string reason;
    } cases[] = {
        {no_errors, "missing field `errors` at line 1 column " + std::to_string(no_errors.size())},
        {negative, "invalid value: integer `-1`, expected u32 at line 1 column " + std::to_string(negative.find("-1") + 2)},
        {"[]", "invalid length 0, expected struct ImportClientsResponse with 8 elements at line 1 column 2"},
        {nine_values, "trailing characters at line 1 column 24"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        backend.on("POST", kImportPath, Reply::json(c.reply));
        EXPECT_EQ(run("import_clients", R"(,"fileName":"x","content":[1])"),
                  err("La respuesta de La carga masiva no es válida: " + c.reason + ". Cuerpo recibido: " + c.reply));
    }
}

// The unrecognised obligations are added beyond the summary's own members: an
// import that happened is never reported as a failure because of them.
TEST_F(ClientCommand, ImportUnrecognisedObligationsNeverFailTheImport) {
    // Stops right after the colon of the last member, so each case completes it with its own value
    // and a closing brace. The same head starts the expected answer, since its members are already
    // in written order.
    const std::string head =
        R"({"fileName":"x","rowsReviewed":1,"created":1,"skippedExisting":0,"duplicatesInFile":0,"errors":[],)"
        R"("regimesUnrecognized":[],"message":"m","obligationsUnrecognized":)";
    // Each pair is the value sent and the value shown. A single wrong element empties the whole
    // list: ["ISR_X",7] becomes [], not ["ISR_X"]. Null, a string and an object become [] as well.
    const std::pair<std::string, std::string> cases[] = {
        {"null", "[]"}, {R"(["ISR_X"])", R"(["ISR_X"])"}, {R"(["ISR_X",7])", "[]"},
        {R"("ISR_X")", "[]"}, {"{}", "[]"}, {"[null]", "[]"},
    };
    for (const auto& [sent, shown] : cases) {
        backend.on("POST", kImportPath, Reply::json(head + sent + "}"));
        EXPECT_EQ(run("import_clients", R"(,"fileName":"x","content":[1])"), ok(head + shown + "}")) << sent;
    }
}

// The second case shows that the bytes are decoded and written again: the spaces and the line
// break around the numbers are gone from the answer. The request must have no body at all, which
// std::nullopt stands for.
TEST_F(ClientCommand, TemplateBytesRoundTrip) {
    struct Case {
        std::string reply;
        std::string answer;
    } cases[] = {
        {all_bytes(), all_bytes()},
        {" [ 80 , 75,3,4 ]\n", "[80,75,3,4]"},
        {"[]", "[]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        backend.on("GET", kTemplatePath, Reply::json(c.reply));
        EXPECT_EQ(run("download_client_template", "", "/"), ok(c.answer));
        expect_sent({"GET", kTemplatePath, std::nullopt});
    }
}

TEST_F(ClientCommand, TemplateThatIsNotAByteArrayIsRefused) {
    const std::string prefix = "La respuesta de La plantilla Excel no es válida: ";
    struct Case {
        // The first reply has an explicit length of 10: six bytes up to \x80 and the four of
        // "rest". Neither \xff nor \x80 is valid UTF-8 here, so each becomes the replacement
        // character, the bytes ef bf bd, in the excerpt. In "[1,2,256]" column 8 is the last digit
        // of 256. For a 404, a string in "error" is shown alone, while a blank body leaves the
        // label and status without an excerpt.
        Reply reply;
        std::string text;
    } cases[] = {
        // The raw spreadsheet: its excerpt is the body read as text.
        {Reply::text(std::string("PK\x03\x04\xff\x80rest", 10)),
         prefix + "expected value at line 1 column 1. Cuerpo recibido: PK\x03\x04\xef\xbf\xbd\xef\xbf\xbdrest"},
        {Reply::json("[1,2,256]"),
         prefix + "invalid value: integer `256`, expected u8 at line 1 column 8. Cuerpo recibido: [1,2,256]"},
        {Reply::json(R"({"error":"Plantilla no disponible"})", 404), "Plantilla no disponible"},
        {Reply::text("   ", 404), "La plantilla Excel respondió con HTTP 404 Not Found"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        backend.on("GET", kTemplatePath, c.reply);
        EXPECT_EQ(run("download_client_template"), err(c.text));
    }
}

}  // namespace
}  // namespace quelvar::clients_test
