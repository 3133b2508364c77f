// A declaration's status change and the generation and update of a client's
// obligations, through the router against the fake backend.
#include "obligation_command_fixture.hpp"

namespace quelvar::obligations_test {
namespace {

// Serves as reply and as expected answer, so its members must stay in the order the command writes
// them: id, status, message.
const std::string kStatusReply = R"({"id":42,"status":"presentada","message":"Declaración actualizada"})";

using DeclarationStatus = ObligationCommand;

// The word is not checked against a list: an empty string and one with quotes and a line break are
// sent as well. The id goes into the path and the status alone into the body.
TEST_F(DeclarationStatus, PostsTheStatusWordAsItCame) {
    struct Case {
        std::string status_arg;  // JSON text of the argument
        std::string body;
    } cases[] = {
        {R"("presentada")", R"({"status":"presentada"})"},
        {R"("pendiente")", R"({"status":"pendiente"})"},
        {R"("")", R"({"status":""})"},
        {R"("di \"no\"\nya")", R"({"status":"di \"no\"\nya"})"},
    };
    // The same reply, with status "presentada", answers every row, even the one that sends
    // "pendiente". The command returns the backend's status without comparing it to the one sent.
    backend.on("POST", "/api/declaraciones/42/estado", Reply::json(kStatusReply));
    for (const auto& c : cases) {
        EXPECT_EQ(run("update_declaration_status", R"(,"declarationId":42,"status":)" + c.status_arg),
                  ok(kStatusReply));
        expect_sent({"POST", "/api/declaraciones/42/estado", c.body});
    }
}

// An upper-case scheme and a final slash are accepted, and the slash is not doubled when the path
// is added. The largest u64 has to survive in three places: the path, the reply and the answer.
TEST_F(DeclarationStatus, AddressIsNormalisedAndTheReplyRewritten) {
    const std::string upper = "HTTP://127.0.0.1:" + std::to_string(backend.port()) + "/";
    backend.on("POST", "/api/declaraciones/18446744073709551615/estado",
               Reply::json(R"({"message":"ok","extra":{"a":[1]},"status":"pendiente","id":18446744073709551615})"));
    // The reply has its members in another order plus an undeclared "extra". The answer has the
    // three declared members in their own order.
    EXPECT_EQ(run_at(upper, "update_declaration_status", R"(,"declarationId":18446744073709551615,"status":"x")"),
              ok(R"({"id":18446744073709551615,"status":"pendiente","message":"ok"})"));
    expect_sent({"POST", "/api/declaraciones/18446744073709551615/estado", R"({"status":"x"})"});

    // The array form of the reply reads like the object.
    backend.on("POST", "/api/declaraciones/1/estado", Reply::json(R"([1,"pendiente","hecho"])"));
    EXPECT_EQ(run("update_declaration_status", R"(,"declarationId":1,"status":"pendiente")"),
              ok(R"({"id":1,"status":"pendiente","message":"hecho"})"));
}

// Three outcomes are told apart: an error status, a success whose body does not decode, and a body
// cut short. The limits of success are pinned from both sides, since 299 returns the record and
// 300 is a failure.
TEST_F(DeclarationStatus, FailuresAnswerTheBackendTextOrItsOwn) {
    const std::string invalid = "La respuesta del cambio de estado no es válida: error decoding response body";
    // An error given as a number or inside an array is not used, and the status text is shown
    // instead. The two \xff rows differ: in the plain literal it is one byte that is not valid
    // UTF-8, while in the raw literal it is a backslash, an x and two letters, which JSON does not
    // allow as an escape.
    struct Case {
        Reply reply;
        // Holds a whole answer and not just a text, because the 299 row expects success among the
        // failures.
        test::Reply answer;
    } cases[] = {
        {Reply::json(R"({"error":"La declaración ya fue presentada"})", 409),
         err("La declaración ya fue presentada")},
        {Reply::empty(409), err("El cambio de estado respondió con HTTP 409 Conflict")},
        {Reply::json(R"({"error":404})", 404), err("El cambio de estado respondió con HTTP 404 Not Found")},
        {Reply::json(R"(["error","No existe"])", 404), err("El cambio de estado respondió con HTTP 404 Not Found")},
        {Reply::text("<html>fallo</html>", 500),
         err("El cambio de estado respondió con HTTP 500 Internal Server Error")},
        {Reply::json(R"({"error":"no"})", 300), err("no")},
        {Reply::json(kStatusReply, 299), ok(kStatusReply)},
        {Reply::json(R"({"id":42,"status":"presentada"})"), err(invalid)},
        {Reply::json(R"({"id":"42","status":"presentada","message":"m"})"), err(invalid)},
        {Reply::json(R"([42,"presentada"])"), err(invalid)},
        {Reply::json(kStatusReply + " {}"), err(invalid)},
        {Reply::json(R"({"id":42,"id":42,"status":"presentada","message":"m"})"), err(invalid)},
        {Reply::json("\xff"), err(invalid)},
        {Reply::json(R"({"id":42,"status":"\xff","message":"m"})"), err(invalid)},
        // A body not read to its end is no decoding fault.
        {Reply::json(kStatusReply).cut_after_bytes(10),
         err("La respuesta del cambio de estado no es válida: request or response body error")},
    };
    for (const auto& c : cases) {
        backend.on("POST", "/api/declaraciones/42/estado", c.reply);
        EXPECT_EQ(run("update_declaration_status", R"(,"declarationId":42,"status":"presentada")"), c.answer)
            << c.reply.body;
    }
}

// Integers are read strictly: 1.0 is refused for its type although its value is whole, and so is
// "1" in quotes. For the address, the port must be written out even for http, and a path such as
// /api is refused, although a lone final slash is allowed.
TEST_F(DeclarationStatus, ArgumentsAndAddressAreCheckedBeforeSending) {
    const std::string prefix = "invalid args `declarationId` for command `update_declaration_status`: ";
    struct Case {
        std::string url;
        std::string members;
        std::string text;
    } cases[] = {
        {backend.base_url(), R"(,"status":"x")",
         "command update_declaration_status missing required key declarationId"},
        {backend.base_url(), R"(,"declarationId":-1,"status":"x")", prefix + "invalid value: integer `-1`, expected u64"},
        {backend.base_url(), R"(,"declarationId":1.0,"status":"x")",
         prefix + "invalid type: floating point `1.0`, expected u64"},
        {backend.base_url(), R"(,"declarationId":1,"status":null)",
         "invalid args `status` for command `update_declaration_status`: invalid type: null, expected a string"},
        // All arguments are read before the address is looked at.
        {"http://127.0.0.1", R"(,"declarationId":"1","status":"x")",
         prefix + "invalid type: string \"1\", expected u64"},
        {"http://127.0.0.1", R"(,"declarationId":1,"status":"x")", "La URL debe incluir el puerto de la API"},
        {backend.base_url() + "/api", R"(,"declarationId":1,"status":"x")", "La URL base no debe incluir una ruta"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_at(c.url, "update_declaration_status", c.members), err(c.text)) << c.members;
    }
    // A count of zero covers the rows with the real address too: nothing was sent before the
    // refusal.
    EXPECT_EQ(backend.request_count(), 0u);
}

using ObligationAction = ObligationCommand;

// Other tests cut and edit this text, so its shape matters: it must start with the brace, contain
// "creadas":12 and end with total_calculadas. That last value, 4294967295, is the largest u32.
const std::string kCounts =
    R"({"message":"Se generaron 12 obligaciones","creadas":12,"existentes":0,"actualizadas":1,)"
    R"("preservadas":2,"eliminadas":3,"periodos":12,"total_calculadas":4294967295})";

// The two commands differ only in the last segment of the path. Client 0, year 0 and year 65535
// are sent as they are, and months 1 and 12 are the ends of the accepted range.
TEST_F(ObligationAction, BothCommandsPostThePeriodToTheirOwnSegment) {
    struct Case {
        std::string command;
        std::string members;
        std::string target;
        std::string body;
    } cases[] = {
        {"generate_obligations", R"(,"clientId":9,"year":2025,"month":12)", "/api/clientes/9/generar-obligaciones",
         R"({"year":2025,"month":12})"},
        {"update_obligations", R"(,"clientId":9,"year":2025,"month":12)", "/api/clientes/9/actualizar-obligaciones",
         R"({"year":2025,"month":12})"},
        {"generate_obligations", R"(,"clientId":0,"year":0,"month":1)", "/api/clientes/0/generar-obligaciones",
         R"({"year":0,"month":1})"},
        {"update_obligations", R"(,"clientId":1,"year":65535,"month":3)", "/api/clientes/1/actualizar-obligaciones",
         R"({"year":65535,"month":3})"},
    };
    // The reply is kCounts with one more member in front: substr(1) drops its opening brace, and
    // the new text brings its own.
    for (const auto& c : cases) {
        // Members the record does not declare are dropped on the way to the page.
        backend.on("POST", c.target, Reply::json(R"({"escaneo":false,)" + kCounts.substr(1)));
        EXPECT_EQ(run(c.command, c.members, "/"), ok(kCounts)) << c.command;
        expect_sent({"POST", c.target, c.body});
    }
}

// Checks run in a fixed order: argument types, address, month range. So 256 fails as a u8, while 0
// and 13 fit the type and fail the range. Month 13 with an ftp address reports the address.
TEST_F(ObligationAction, MonthIsCheckedAfterTheAddressAndBeforeSending) {
    struct Case {
        std::string url;
        std::string month;
        std::string text;
    } cases[] = {
        {backend.base_url(), "0", "El mes debe estar entre 1 y 12"},
        {backend.base_url(), "13", "El mes debe estar entre 1 y 12"},
        {backend.base_url(), "256",
         "invalid args `month` for command `generate_obligations`: invalid value: integer `256`, expected u8"},
        {"ftp://127.0.0.1:21", "13", "La conexión debe utilizar HTTP o HTTPS"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run_at(c.url, "generate_obligations", R"(,"clientId":9,"year":2025,"month":)" + c.month),
                  err(c.text));
    }
    // The year has no range check of its own in these cases; 65536 is refused because it is one
    // more than a u16 holds.
    EXPECT_EQ(run("update_obligations", R"(,"clientId":9,"year":65536,"month":1)"),
              err("invalid args `year` for command `update_obligations`: invalid value: integer `65536`, expected u16"));
    EXPECT_EQ(backend.request_count(), 0u);
}

// Neither command has failure texts of its own, so every row is run against both and must give the
// same answer.
TEST_F(ObligationAction, FailuresShareOneSetOfTexts) {
    const std::string invalid = "La respuesta de obligaciones no es válida: error decoding response body";
    // Cuts from the comma before the last member and closes the object again, so the reply is
    // well-formed JSON that lacks one required count.
    const std::string without_total = kCounts.substr(0, kCounts.find(",\"total_calculadas\"")) + "}";
    // The 12 passed to replace is the length of "creadas":12 with its quotes, not the count.
    // Searching with the key leaves the 12 inside the message alone.
    auto with_created = [&](const std::string& value) {
        std::string body = kCounts;
        body.replace(body.find("\"creadas\":12"), 12, "\"creadas\":" + value);
        return body;
    };
    // An empty "error" string still counts as the backend's text and gives an empty answer, while
    // null falls back to the status. Status 599 has no standard reason phrase, hence the "<unknown
    // status code>". The count 4294967296 is one more than a u32 holds, and an empty body on
    // success does not decode.
    struct Case {
        Reply reply;
        std::string text;
    } cases[] = {
        {Reply::json(R"({"error":"El cliente no tiene regímenes"})", 422), "El cliente no tiene regímenes"},
        {Reply::json(R"({"error":""})", 422), ""},
        {Reply::text("<html><body>Error</body></html>", 500),
         "La operación respondió con HTTP 500 Internal Server Error"},
        {Reply::json(R"({"error":null})", 599), "La operación respondió con HTTP 599 <unknown status code>"},
        {Reply::json(without_total), invalid},
        {Reply::json(with_created("-1")), invalid},
        {Reply::json(with_created("1.5")), invalid},
        {Reply::json(with_created("4294967296")), invalid},
        {Reply::json(""), invalid},
    };
    for (const auto& c : cases) {
        for (std::string command : {"generate_obligations", "update_obligations"}) {
            // The path is built from the command's verb, so a command that posted to the other
            // one's segment would miss the registered reply.
            std::string segment = command == "generate_obligations" ? "generar" : "actualizar";
            backend.on("POST", "/api/clientes/5/" + segment + "-obligaciones", c.reply);
            EXPECT_EQ(run(command, R"(,"clientId":5,"year":2024,"month":6)"), err(c.text)) << c.reply.body;
        }
    }
}

}  // namespace
}  // namespace quelvar::obligations_test
