// get_client_detail: the request, the presence rules of its nested records
// and the detail written anew for the page.
#include <string>

#include "client_command_fixture.hpp"

namespace quelvar::clients_test {
namespace {

const std::string kPeriod = R"(,"clientId":42,"year":2025,"month":3)";

const std::string kIdentityFull =
    R"({"id":42,"client_name":"Ana","rfc":"AAA010101AAA","curp":"CURP","email":"a@x.mx","person_type":"fisica",)"
    R"("ciec":"c","fiel":"f","fiel_date":"2025-01-31","calcular_anual_resico":true,"active":true,)"
    R"("regimes":[{"code":"626","name":"RESICO","periodicity":"mensual"}],"fiel_expiration_date":"2029-01-31"})";

const std::string kFile =
    R"({"id":3,"obligation_code":"IVA","file_name":"acuse.pdf","declaration_type":"normal","document_type":"acuse",)"
    R"("presentation_date":"2025-04-17","operation_number":"123","amount_due":"1,000.00","actualization":"0",)"
    R"("surcharges":"0","amount_to_pay":"1000","credit_balance":"0","path":"C:\\d\\acuse.pdf","status":"vinculada"})";

const std::string kObligationFull =
    R"({"id":77,"code":"IVA","name":"IVA mensual","short_name":"IVA","periodicity":"mensual","informative":false,)"
    R"("generated":true,"status":"presentada","period":"2025-03","due_date":"2025-04-17","files":[)" + kFile + "]}";

const std::string kTaskFull =
    R"({"id":1,"description":"Llamar","scheduledDate":"2025-03-10","clientId":42,"clientName":"Ana",)"
    R"("status":"pendiente","completedAt":null,"archived":false,"createdAt":"2025-03-01T10:00:00"})";

std::string detail(const std::string& client, const std::string& obligations, const std::string& tail) {
    return R"({"client":)" + client + R"(,"obligations":)" + obligations +
           R"(,"informative_obligations":[],"informative_obligation_codes":["DIOT"],"assigned_obligations":["IVA"])" +
           tail + "}";
}

TEST_F(ClientCommand, DetailAsksForOneClientAndPeriod) {
    const std::string reply = detail(kIdentityFull, "[" + kObligationFull + "]",
                                     R"(,"pending_tasks":[)" + kTaskFull + R"(],"year":2025,"month":3)");
    backend.on("GET", "/api/clientes/42", Reply::json(reply));
    EXPECT_EQ(run("get_client_detail", kPeriod, "/"), ok(reply));
    expect_sent({"GET", "/api/clientes/42?year=2025&month=3", std::nullopt});

    backend.on("GET", "/api/clientes/0", Reply::json(reply));
    EXPECT_EQ(run("get_client_detail", R"(,"clientId":0,"year":0,"month":12)"), ok(reply));
    expect_sent({"GET", "/api/clientes/0?year=0&month=12", std::nullopt});
}

TEST_F(ClientCommand, DetailFillsOptionalAndDefaultedMembers) {
    const std::string sparse_identity =
        R"({"regimes":[],"active":false,"person_type":"moral","client_name":"Beta","id":7,"rfc":null,"email":null,)"
        R"("fiel_expiration_date":null,"fiel_date_vencimiento":"2030-01-01"})";
    const std::string sparse_obligation =
        R"({"code":"ISR","name":"ISR","short_name":"ISR","periodicity":"anual","informative":true,"generated":false,)"
        R"("status":"pendiente","period":null})";
    const std::string sparse_task = R"({"id":2,"description":"d","status":"s","archived":true,"createdAt":"c"})";
    struct Case {
        std::string reply;
        std::string answer;
    } cases[] = {
        {detail(sparse_identity, "[" + sparse_obligation + "]", R"(,"month":200,"year":1999,"other":1)"),
         R"({"client":{"id":7,"client_name":"Beta","rfc":null,"curp":null,"email":null,"person_type":"moral",)"
         R"("ciec":null,"fiel":null,"fiel_date":null,"calcular_anual_resico":false,"active":false,"regimes":[],)"
         R"("fiel_expiration_date":null},"obligations":[{"id":null,"code":"ISR","name":"ISR","short_name":"ISR",)"
         R"("periodicity":"anual","informative":true,"generated":false,"status":"pendiente","period":null,)"
         R"("due_date":null,"files":[]}],"informative_obligations":[],"informative_obligation_codes":["DIOT"],)"
         R"("assigned_obligations":["IVA"],"pending_tasks":[],"year":1999,"month":200})"},
        {detail(sparse_identity, "[]", R"(,"pending_tasks":[)" + sparse_task + R"(],"year":2025,"month":3)"),
         R"({"client":{"id":7,"client_name":"Beta","rfc":null,"curp":null,"email":null,"person_type":"moral",)"
         R"("ciec":null,"fiel":null,"fiel_date":null,"calcular_anual_resico":false,"active":false,"regimes":[],)"
         R"("fiel_expiration_date":null},"obligations":[],"informative_obligations":[],)"
         R"("informative_obligation_codes":["DIOT"],"assigned_obligations":["IVA"],"pending_tasks":[{"id":2,)"
         R"("description":"d","scheduledDate":null,"clientId":null,"clientName":null,"status":"s",)"
         R"("completedAt":null,"archived":true,"createdAt":"c"}],"year":2025,"month":3})"},
        // Array forms: the identity's twelve values (the expiry date left
        // off), an obligation without its files, the whole detail.
        {R"([[7,"Beta",null,null,null,"moral",null,null,"2025-01-01",false,true,[["601","General","anual"]]],)"
         R"([[null,"ISR","ISR","ISR","anual",false,false,"pendiente",null,null]],[],[],[],[],2025,3])",
         R"({"client":{"id":7,"client_name":"Beta","rfc":null,"curp":null,"email":null,"person_type":"moral",)"
         R"("ciec":null,"fiel":null,"fiel_date":"2025-01-01","calcular_anual_resico":false,"active":true,)"
         R"("regimes":[{"code":"601","name":"General","periodicity":"anual"}],"fiel_expiration_date":null},)"
         R"("obligations":[{"id":null,"code":"ISR","name":"ISR","short_name":"ISR","periodicity":"anual",)"
         R"("informative":false,"generated":false,"status":"pendiente","period":null,"due_date":null,"files":[]}],)"
         R"("informative_obligations":[],"informative_obligation_codes":[],"assigned_obligations":[],)"
         R"("pending_tasks":[],"year":2025,"month":3})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        backend.on("GET", "/api/clientes/42", Reply::json(c.reply));
        EXPECT_EQ(run("get_client_detail", kPeriod), ok(c.answer));
    }
}

TEST_F(ClientCommand, DetailRefusesAWholeReplyForOneFaultyMember) {
    auto without = [](std::string text, const std::string& member) {
        text.erase(text.find(member), member.size());
        return text;
    };
    const std::string tail = R"(,"pending_tasks":[],"year":2025,"month":3)";
    const std::string obligations = "[" + kObligationFull + "]";
    const std::string cases[] = {
        detail(kIdentityFull, obligations, R"(,"pending_tasks":null,"year":2025,"month":3)"),
        detail(without(kIdentityFull, R"("calcular_anual_resico":true,)").insert(1, R"("calcular_anual_resico":null,)"),
               obligations, tail),
        detail(kIdentityFull, "[" + without(kObligationFull, R"("path":"C:\\d\\acuse.pdf",)") + "]", tail),
        detail(kIdentityFull, "[" + without(kObligationFull, R"("informative":false,)") + "]", tail),
        detail(kIdentityFull, "[" + kObligationFull.substr(0, kObligationFull.find(R"("files")")) + R"("files":null}])",
               tail),
        detail(kIdentityFull, "null", tail),
        detail(kIdentityFull, obligations, R"(,"pending_tasks":[{"id":1}],"year":2025,"month":3)"),
        detail(kIdentityFull, obligations, R"(,"year":2025)"),
        detail(kIdentityFull, obligations, R"(,"month":3)"),
        without(detail(kIdentityFull, obligations, tail), R"("client":)" + kIdentityFull + ","),
        detail(R"({"id":42,"client_name":"Ana","person_type":"f","active":"yes","regimes":[]})", "[]", tail),
        // The array form holds the identity's own twelve values only.
        detail(R"([42,"Ana",null,null,null,"f",null,null,null,false,true,[],"2029-01-31"])", "[]", tail),
        detail(R"([42,"Ana",null,null,null,"f",null,null,null,false,true,[],null,1])", "[]", tail),
        detail(R"([42,"Ana",null,null,null,"f",null,null,null,false,true])", "[]", tail),
        "",
        "   ",
    };
    for (const std::string& reply : cases) {
        SCOPED_TRACE(reply);
        backend.on("GET", "/api/clientes/42", Reply::json(reply));
        EXPECT_EQ(run("get_client_detail", kPeriod),
                  err("La respuesta del detalle no es válida: error decoding response body"));
    }
}

// The expiry date is added beyond the identity's own members: anything but a
// text reads as none and leaves the rest of the detail to the page.
TEST_F(ClientCommand, DetailExpiryDateNeverFailsTheDetail) {
    const std::string tail = R"(,"pending_tasks":[],"year":2025,"month":3)";
    const std::string bare = kIdentityFull.substr(0, kIdentityFull.find(R"(,"fiel_expiration_date")"));
    for (const std::string value : {"5", "false", "[]", "{}", "null", R"(["2029-01-31"])"}) {
        backend.on("GET", "/api/clientes/42",
                   Reply::json(detail(bare + R"(,"fiel_expiration_date":)" + value + "}", "[]", tail)));
        EXPECT_EQ(run("get_client_detail", kPeriod),
                  ok(detail(bare + R"(,"fiel_expiration_date":null})", "[]", tail)))
            << value;
    }
}

TEST_F(ClientCommand, DetailChecksTheMonthAndIgnoresTheErrorBody) {
    EXPECT_EQ(run("get_client_detail", R"(,"clientId":42,"year":2025,"month":0)"),
              err("El mes debe estar entre 1 y 12"));
    EXPECT_EQ(run("get_client_detail", R"(,"clientId":42,"year":2025,"month":13)"),
              err("El mes debe estar entre 1 y 12"));
    EXPECT_EQ(backend.request_count(), 0u);
    backend.on("GET", "/api/clientes/42", Reply::json(R"({"error":"No existe"})", 404));
    EXPECT_EQ(run("get_client_detail", kPeriod),
              err("El detalle del contribuyente respondió con HTTP 404 Not Found"));
}

}  // namespace
}  // namespace quelvar::clients_test
