// The informative declarations of a period and the change of one client's
// informative obligations, through the router against the fake backend.
#include "obligation_command_fixture.hpp"

namespace quelvar::obligations_test {
namespace {

// The whole reply as the page receives it: every key, nulls for the absent.
const std::string kFullObligation =
    R"({"id":5,"code":"DIOT","name":"Declaración informativa","periodicity":"mensual","generated":true,)"
    R"("status":"presentada","period":"2025-03","due_date":"2025-04-17"})";
// Here id, period and due_date are explicit nulls. The backend reply of the first test leaves id
// and period out for this obligation, so they can reach the page only if the rewrite fills them
// in.
const std::string kBareObligation =
    R"({"id":null,"code":"ISR","name":"Retenciones","periodicity":"anual","generated":false,)"
    R"("status":"pendiente","period":null,"due_date":null})";
// Joined at start-up from the two obligations above, which must stay defined before it in this
// file. The quotes inside the client's name have to survive being read and escaped again.
const std::string kClients =
    R"({"protocol_version":1,"data_status":"ok","year":2025,"month":3,"active":[)"
    R"({"id":1,"client_name":"Ana \"A\" Ruiz","rfc":"RUAA800101AB1","active":true,"status":"presentada",)"
    R"("obligations":[)" + kFullObligation + "," + kBareObligation + R"(]}],"inactive":[)"
    R"({"id":2,"client_name":"Beto","rfc":null,"active":false,"status":"pendiente","obligations":[]}]})";

using InformativeClients = ObligationCommand;

// The reply lists its members in another order, adds undeclared ones to the period, a client and
// an obligation, and omits some optionals. The answer must still equal kClients byte for byte, so
// text merely passed through would fail. The substr drops the obligation's closing brace so that
// notes can be added inside the same object.
TEST_F(InformativeClients, ReadsThePeriodAndRewritesTheReply) {
    // Absent optionals, nulls and undeclared members at every level.
    const std::string backend_reply =
        R"({"extra":true,"inactive":[{"id":2,"client_name":"Beto","active":false,"status":"pendiente",)"
        R"("obligations":[],"rfc":null}],"active":[{"obligations":[)" + kFullObligation.substr(0, kFullObligation.size() - 1) +
        R"(,"notes":[1,{"a":null}]},{"code":"ISR","name":"Retenciones","periodicity":"anual","generated":false,)"
        R"("status":"pendiente","due_date":null}],"id":1,"client_name":"Ana \"A\" Ruiz","rfc":"RUAA800101AB1",)"
        R"("active":true,"status":"presentada","x":0}],"month":3,"year":2025,"data_status":"ok","protocol_version":1})";
    backend.on("GET", "/api/declaraciones-informativas", Reply::json(backend_reply));
    // Both suffixes must lead to the same request path, with a single slash before api.
    for (std::string suffix : {"", "/"}) {
        EXPECT_EQ(run("get_informative_clients", R"(,"year":2025,"month":3)", suffix), ok(kClients));
        expect_sent({"GET", "/api/declaraciones-informativas?year=2025&month=3", std::nullopt});
    }

    // Odd but well-formed values pass untouched: version 9, an empty data_status and year 0. Month
    // 12 is the upper edge of the accepted range, and empty lists are written as [] instead of
    // being dropped.
    const std::string empty = R"({"protocol_version":9,"data_status":"","year":0,"month":12,"active":[],"inactive":[]})";
    backend.on("GET", "/api/declaraciones-informativas", Reply::json(empty));
    EXPECT_EQ(run("get_informative_clients", R"(,"year":0,"month":12)"), ok(empty));
    expect_sent({"GET", "/api/declaraciones-informativas?year=0&month=12", std::nullopt});
}

// Refusals come from different steps. 256 and -1 do not fit u8 and u16, so decoding the arguments
// fails; 0 and 13 fit u8 and reach the range check. The last two rows pair a bad address with
// month 13 and expect the address text, which fixes the order: address first, then month.
TEST_F(InformativeClients, MonthAndAddressAreCheckedBeforeSending) {
    struct Case {
        std::string url;
        std::string members;
        std::string text;
    } cases[] = {
        {backend.base_url(), R"(,"year":2025,"month":0)", "El mes debe estar entre 1 y 12"},
        {backend.base_url(), R"(,"year":2025,"month":13)", "El mes debe estar entre 1 y 12"},
        {backend.base_url(), R"(,"year":2025,"month":256)",
         "invalid args `month` for command `get_informative_clients`: invalid value: integer `256`, expected u8"},
        {backend.base_url(), R"(,"year":-1,"month":1)",
         "invalid args `year` for command `get_informative_clients`: invalid value: integer `-1`, expected u16"},
        {backend.base_url(), R"(,"year":2025)", "command get_informative_clients missing required key month"},
        {"http://user@127.0.0.1:8080", R"(,"year":2025,"month":13)", "La URL no debe incluir credenciales"},
        {"http://127.0.0.1:8080/?q=1", R"(,"year":2025,"month":13)",
         "La URL base no debe incluir consulta ni fragmento"},
    };
    for (const auto& c : cases) EXPECT_EQ(run_at(c.url, "get_informative_clients", c.members), err(c.text));
    // Counted once after the loop, so a request sent by any row breaks it.
    EXPECT_EQ(backend.request_count(), 0u);
}

// An HTTP failure is told by its status alone, even when the body carries an error text, unlike
// the update command below. A body that does not decode gives one fixed sentence that does not say
// which member was wrong.
TEST_F(InformativeClients, FailuresNeverShowTheBackendText) {
    const std::string invalid = "La respuesta de informativas no es válida: error decoding response body";
    // Works on a copy and changes the first match only. The fragment must occur in the text:
    // otherwise find gives npos and std::string::replace throws std::out_of_range.
    auto replace = [](std::string text, std::string_view from, std::string_view to) {
        text.replace(text.find(from), from.size(), to);
        return text;
    };
    // The altered replies each break one rule: inactive, obligations and generated may not be
    // missing, month 300 is past 255, an id may not be negative, and rfc may be null but not a
    // number. Text after the closing brace is refused too.
    struct Case {
        Reply reply;
        std::string text;
    } cases[] = {
        {Reply::json(R"({"error":"Periodo cerrado"})", 500),
         "El módulo de declaraciones informativas respondió con HTTP 500 Internal Server Error"},
        {Reply::empty(404), "El módulo de declaraciones informativas respondió con HTTP 404 Not Found"},
        {Reply::json(replace(kClients, R"(,"inactive":[)", R"(,"other":[)")), invalid},
        {Reply::json(replace(kClients, R"(,"obligations":[]})", "}")), invalid},
        {Reply::json(replace(kClients, R"("generated":false,)", "")), invalid},
        {Reply::json(replace(kClients, R"("month":3)", R"("month":300)")), invalid},
        {Reply::json(replace(kClients, R"("id":2,)", R"("id":-2,)")), invalid},
        {Reply::json(replace(kClients, R"("rfc":null)", R"("rfc":7)")), invalid},
        {Reply::json(kClients + "x"), invalid},
        {Reply::text("<html></html>"), invalid},
    };
    // Each round registers the same path again, so the newest reply has to replace the one before
    // it. The body is printed to tell which row failed.
    for (const auto& c : cases) {
        backend.on("GET", "/api/declaraciones-informativas", c.reply);
        EXPECT_EQ(run("get_informative_clients", R"(,"year":2025,"month":3)"), err(c.text)) << c.reply.body;
    }
}

using InformativeUpdate = ObligationCommand;

// 4294967295 is the largest 32-bit unsigned count, so a signed or narrower type on the way would
// show. One more is refused in the failure test below.
const std::string kUpdateReply = R"({"message":"Obligaciones informativas actualizadas","eliminadas":2,)"
                                 R"("periodos_conservados":4294967295})";

// The input is decoded and written again as year, month, obligationCodes, whatever order the page
// used, and undeclared members are dropped. The codes themselves are not tidied: duplicates,
// surrounding blanks and empty strings go out as given. An array fills the members by position, so
// [2024,12,["A","B"]] is sent as an object.
TEST_F(InformativeUpdate, SendsTheInputWrittenAnew) {
    struct Case {
        std::string input;  // the page's argument
        std::string body;   // what the backend receives
    } cases[] = {
        {R"({"obligationCodes":["DIOT","DIOT"," isr "],"extra":{"x":1},"month":3,"year":2025})",
         R"({"year":2025,"month":3,"obligationCodes":["DIOT","DIOT"," isr "]})"},
        // No month check: the backend judges the period.
        {R"({"year":2025,"month":0,"obligationCodes":[]})", R"({"year":2025,"month":0,"obligationCodes":[]})"},
        {R"({"year":0,"month":13,"obligationCodes":[""]})", R"({"year":0,"month":13,"obligationCodes":[""]})"},
        {R"([2024,12,["A","B"]])", R"({"year":2024,"month":12,"obligationCodes":["A","B"]})"},
    };
    // Shuffled and with an extra member, so matching kUpdateReply shows that this reply is
    // rewritten as well.
    backend.on("PUT", "/api/clientes/77/obligaciones-informativas",
               Reply::json(R"({"periodos_conservados":4294967295,"eliminadas":2,"extra":"x",)"
                           R"("message":"Obligaciones informativas actualizadas"})"));
    for (const auto& c : cases) {
        EXPECT_EQ(run("update_informative_obligations", R"(,"clientId":77,"input":)" + c.input), ok(kUpdateReply))
            << c.input;
        // Checked right after its own call, since the rows share one path and differ only in the
        // body. The client's id travels in the path and must not appear in the body.
        expect_sent({"PUT", "/api/clientes/77/obligaciones-informativas", c.body});
    }
}

// Missing members are reported in declared order: the first row lacks both year and month, and the
// text names year. The array form needs exactly three elements, with different texts for too few
// and too many. A null list is an error, not an empty one.
TEST_F(InformativeUpdate, BadInputEndsTheCallBeforeSending) {
    const std::string prefix = "invalid args `input` for command `update_informative_obligations`: ";
    struct Case {
        std::string input;
        std::string text;
    } cases[] = {
        {R"({"obligationCodes":[]})", prefix + "missing field `year`"},
        {R"({"year":2025,"obligationCodes":[]})", prefix + "missing field `month`"},
        {R"({"year":2025,"month":3})", prefix + "missing field `obligationCodes`"},
        {R"({"year":2025,"month":256,"obligationCodes":[]})", prefix + "invalid value: integer `256`, expected u8"},
        {R"({"year":2025,"month":3,"obligationCodes":"DIOT"})",
         prefix + "invalid type: string \"DIOT\", expected a sequence"},
        {R"({"year":2025,"month":3,"obligationCodes":[1]})", prefix + "invalid type: integer `1`, expected a string"},
        {R"({"year":2025,"month":3,"obligationCodes":null})", prefix + "invalid type: null, expected a sequence"},
        {R"([2025,3])",
         prefix + "invalid length 2, expected struct InformativeObligationsInput with 3 elements"},
        {R"([2025,3,[],1])", prefix + "invalid length 4, expected fewer elements in array"},
        {R"("2025")", prefix + "invalid type: string \"2025\", expected struct InformativeObligationsInput"},
        {"null", prefix + "invalid type: null, expected struct InformativeObligationsInput"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(run("update_informative_obligations", R"(,"clientId":1,"input":)" + c.input), err(c.text))
            << c.input;
    }
    // The input is valid here, so the refusal can come only from the path in the address.
    EXPECT_EQ(run_at("http://127.0.0.1:8080/x", "update_informative_obligations",
                     R"(,"clientId":1,"input":{"year":2025,"month":3,"obligationCodes":[]})"),
              err("La URL base no debe incluir una ruta"));
    EXPECT_EQ(backend.request_count(), 0u);
}

// An error member that is a string becomes the answer as it stands, even when empty. A number, an
// object or a body that is not JSON falls back to the sentence with the status.
TEST_F(InformativeUpdate, FailuresAnswerTheBackendTextOrItsOwn) {
    const std::string invalid = "La respuesta de informativas no es válida: error decoding response body";
    const std::string failed = "La actualización de informativas respondió con HTTP 409 Conflict";
    // The answer is a whole reply, not just a text, because the last row succeeds: 201 counts as
    // success, and the array ["m",1,2] is read by position. The counts must be whole numbers from
    // 0 to 4294967295, so -1, 0.5 and 4294967296 make the reply invalid.
    struct Case {
        Reply reply;
        test::Reply answer;
    } cases[] = {
        {Reply::json(R"({"error":"Código desconocido: XYZ"})", 409), err("Código desconocido: XYZ")},
        {Reply::json(R"({"error":""})", 409), err("")},
        {Reply::json(R"({"error":409})", 409), err(failed)},
        {Reply::json(R"({"error":{"text":"x"}})", 409), err(failed)},
        {Reply::text("Conflict", 409), err(failed)},
        {Reply::json(R"({"message":"m","eliminadas":-1,"periodos_conservados":0})"), err(invalid)},
        {Reply::json(R"({"message":"m","eliminadas":0.5,"periodos_conservados":0})"), err(invalid)},
        {Reply::json(R"({"message":"m","eliminadas":4294967296,"periodos_conservados":0})"), err(invalid)},
        {Reply::json(R"({"message":"m","eliminadas":1})"), err(invalid)},
        {Reply::json(R"(["m",1,2])", 201), ok(R"({"message":"m","eliminadas":1,"periodos_conservados":2})")},
    };
    for (const auto& c : cases) {
        backend.on("PUT", "/api/clientes/3/obligaciones-informativas", c.reply);
        // The same valid input in every round leaves the backend's reply as the sole cause of each
        // answer.
        EXPECT_EQ(run("update_informative_obligations",
                      R"(,"clientId":3,"input":{"year":2025,"month":3,"obligationCodes":["DIOT"]})"),
                  c.answer)
            << c.reply.body;
    }
}

}  // namespace
}  // namespace quelvar::obligations_test
