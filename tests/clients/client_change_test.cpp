// create_client, update_client, update_client_active and delete_client: the
// body written anew from the page's input, ids in the path, replies rewritten.
#include <string>

#include "client_command_fixture.hpp"

namespace quelvar::clients_test {
namespace {

const std::string kCreated =
    R"({"protocol_version":1,"data_status":"ok","client":{"id":5,"client_name":"Ana","rfc":"AAA010101AAA",)"
    R"("active":true,"declaration_status":"sin_generar","declaration_total":0,"declaration_generated":0,)"
    R"("declaration_presented":0,"email_status":"sin_correo"}})";

TEST_F(ClientCommand, ClientInputIsSentWithAllTwelveMembersInOrder) {
    struct Case {
        std::string input;
        std::string body;
    } cases[] = {
        // Only the required members: the optional texts and `active` go out as
        // null, `calcularAnualResico` as false; spaces stay as given.
        {R"({"clientName":" Ana ","rfc":"AAA010101AAA ","personType":"fisica","regimeSelections":[],"obligationCodes":[]})",
         R"({"clientName":" Ana ","rfc":"AAA010101AAA ","personType":"fisica","curp":null,"email":null,"ciec":null,)"
         R"("fiel":null,"fielDate":null,"calcularAnualResico":false,"active":null,"regimeSelections":[],"obligationCodes":[]})"},
        // Every member, in another order, with nulls, undeclared members and
        // repeated codes: rewritten in declaration order, the extras dropped.
        {R"({"obligationCodes":["IVA","IVA","ISR"],"regimeSelections":[{"periodicity":"mensual","code":"626","x":1},)"
         R"({"code":"612","periodicity":"bimestral"}],"active":false,"calcularAnualResico":true,"fielDate":"2027-01-31",)"
         R"("fiel":"F\\1","ciec":"c\"iec","email":null,"curp":"CURP","personType":"moral","rfc":"R","clientName":"Ñandú",)"
         R"("unknown":{"deep":[1]}})",
         R"({"clientName":"Ñandú","rfc":"R","personType":"moral","curp":"CURP","email":null,"ciec":"c\"iec",)"
         R"("fiel":"F\\1","fielDate":"2027-01-31","calcularAnualResico":true,"active":false,"regimeSelections":)"
         R"([{"code":"626","periodicity":"mensual"},{"code":"612","periodicity":"bimestral"}],)"
         R"("obligationCodes":["IVA","IVA","ISR"]})"},
        // The array form of both records.
        {R"(["Eva","E","fisica",null,"e@x.mx",null,null,null,false,true,[["621","bimestral"]],[]])",
         R"({"clientName":"Eva","rfc":"E","personType":"fisica","curp":null,"email":"e@x.mx","ciec":null,"fiel":null,)"
         R"("fielDate":null,"calcularAnualResico":false,"active":true,"regimeSelections":)"
         R"([{"code":"621","periodicity":"bimestral"}],"obligationCodes":[]})"},
    };
    backend.on("POST", "/api/clientes", Reply::json(kCreated));
    backend.on("PUT", "/api/clientes/0", Reply::json(kCreated));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.input);
        EXPECT_EQ(run("create_client", ",\"input\":" + c.input), ok(kCreated));
        expect_sent({"POST", "/api/clientes", c.body});
        EXPECT_EQ(run("update_client", ",\"clientId\":0,\"input\":" + c.input, "/"), ok(kCreated));
        expect_sent({"PUT", "/api/clientes/0", c.body});
    }
}

TEST_F(ClientCommand, ClientInputThatDoesNotDecodeSendsNothing) {
    const std::string base = R"("clientName":"A","rfc":"R","personType":"moral","regimeSelections":[],"obligationCodes":[])";
    struct Case {
        std::string command;
        std::string members;
        std::string text;
    } cases[] = {
        {"create_client", R"(,"input":{)" + base + R"(,"calcularAnualResico":null})",
         "invalid args `input` for command `create_client`: invalid type: null, expected a boolean"},
        {"create_client", R"(,"input":{"clientName":"A","rfc":"R","personType":"moral","regimeSelections":[]})",
         "invalid args `input` for command `create_client`: missing field `obligationCodes`"},
        {"create_client", R"(,"input":{)" + base.substr(0, base.find(",\"regimeSelections")) +
                              R"(,"regimeSelections":[{"code":"1"}],"obligationCodes":[]})",
         "invalid args `input` for command `create_client`: missing field `periodicity`"},
        {"create_client", R"(,"input":["A","R","moral",null,null,null,null,null,false,null,[],[],1])",
         "invalid args `input` for command `create_client`: invalid length 13, expected fewer elements in array"},
        {"create_client", R"(,"input":"A")",
         "invalid args `input` for command `create_client`: invalid type: string \"A\", expected struct NewClientInput"},
        {"update_client", R"(,"clientId":-1,"input":{)" + base + "}",
         "invalid args `clientId` for command `update_client`: invalid value: integer `-1`, expected u64"},
        {"update_client", R"(,"clientId":1.5,"input":{)" + base + "}",
         "invalid args `clientId` for command `update_client`: invalid type: floating point `1.5`, expected u64"},
        {"update_client_active", R"(,"clientId":1,"active":"true")",
         "invalid args `active` for command `update_client_active`: invalid type: string \"true\", expected a boolean"},
        {"delete_client", "", "command delete_client missing required key clientId"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.members);
        EXPECT_EQ(run(c.command, c.members), err(c.text));
    }
    EXPECT_EQ(backend.request_count(), 0u);
}

TEST_F(ClientCommand, ClientRepliesAreWrittenAnew) {
    // A row without rfc comes back with rfc null; undeclared members are dropped.
    backend.on("POST", "/api/clientes",
               Reply::json(R"({"client":{"email_status":"sin_correo","declaration_presented":0,"declaration_generated":0,)"
                           R"("declaration_total":0,"declaration_status":"sin_generar","active":true,"client_name":"Ana",)"
                           R"("id":5,"x":1},"data_status":"ok","protocol_version":1,"warning":"x"})",
                           201));
    std::string no_rfc = kCreated;
    no_rfc.replace(no_rfc.find(R"("AAA010101AAA")"), 14, "null");
    EXPECT_EQ(run("create_client", R"(,"input":{"clientName":"A","rfc":"R","personType":"moral","regimeSelections":[],"obligationCodes":[]})"),
              ok(no_rfc));

    backend.on("PUT", "/api/clientes/18446744073709551615/estado",
               Reply::json(R"({"message":"Contribuyente desactivado","active":false,"id":7,"extra":null})"));
    EXPECT_EQ(run("update_client_active", R"(,"clientId":18446744073709551615,"active":false)"),
              ok(R"({"id":7,"active":false,"message":"Contribuyente desactivado"})"));
    expect_sent({"PUT", "/api/clientes/18446744073709551615/estado", R"({"active":false})"});

    backend.on("DELETE", "/api/clientes/9",
               Reply::json(R"({"id":9,"declaraciones_eliminadas":4,"obligaciones_asignadas_eliminadas":3,)"
                           R"("regimenes_eliminados":2,"message":"Eliminado","more":[]})"));
    EXPECT_EQ(run("delete_client", R"(,"clientId":9)", "/"),
              ok(R"({"id":9,"declaraciones_eliminadas":4,"obligaciones_asignadas_eliminadas":3,)"
                 R"("regimenes_eliminados":2,"message":"Eliminado"})"));
    expect_sent({"DELETE", "/api/clientes/9", std::nullopt});
}

TEST_F(ClientCommand, ClientChangesReadTheErrorBody) {
    struct Case {
        Reply reply;
        std::string text;
    } cases[] = {
        {Reply::json(R"({"error":"El RFC ya existe"})", 409), "El RFC ya existe"},
        {Reply::json(R"( {"code":1,"error":""} )", 400), ""},
        {Reply::json(R"({"error":null})", 409), "El alta respondió con HTTP 409 Conflict"},
        {Reply::json(R"(["error"])", 409), "El alta respondió con HTTP 409 Conflict"},
        {Reply::text("<html>error</html>", 500), "El alta respondió con HTTP 500 Internal Server Error"},
        {Reply::empty(599), "El alta respondió con HTTP 599 <unknown status code>"},
        {Reply::json(R"({"error":"no"})", 300), "no"},
        // 299 is a success, so its body must be the reply record.
        {Reply::json(R"({"error":"no"})", 299), "La respuesta del alta no es válida: error decoding response body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        backend.on("POST", "/api/clientes", c.reply);
        EXPECT_EQ(run("create_client", R"(,"input":{"clientName":"A","rfc":"R","personType":"moral","regimeSelections":[],"obligationCodes":[]})"),
                  err(c.text));
    }
}

TEST_F(ClientCommand, ClientRepliesThatDoNotFitAreRefused) {
    struct Case {
        std::string command;
        std::string members;
        std::string method;
        std::string path;
        std::string reply;
        std::string text;
    } cases[] = {
        {"delete_client", R"(,"clientId":9)", "DELETE", "/api/clientes/9",
         R"({"id":9,"declaraciones_eliminadas":4,"obligaciones_asignadas_eliminadas":3,"regimenes_eliminados":2})",
         "La respuesta de la eliminación no es válida: error decoding response body"},
        {"delete_client", R"(,"clientId":9)", "DELETE", "/api/clientes/9",
         R"({"id":9,"declaraciones_eliminadas":-4,"obligaciones_asignadas_eliminadas":3,"regimenes_eliminados":2,"message":""})",
         "La respuesta de la eliminación no es válida: error decoding response body"},
        {"update_client_active", R"(,"clientId":9,"active":true)", "PUT", "/api/clientes/9/estado",
         R"({"id":9,"active":1,"message":""})", "La respuesta de estado no es válida: error decoding response body"},
        {"update_client", R"(,"clientId":9,"input":{"clientName":"A","rfc":"R","personType":"moral","regimeSelections":[],"obligationCodes":[]})",
         "PUT", "/api/clientes/9", R"({"protocol_version":1,"data_status":"ok","client":null})",
         "La respuesta de la modificación no es válida: error decoding response body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        backend.on(c.method, c.path, Reply::json(c.reply));
        EXPECT_EQ(run(c.command, c.members), err(c.text));
    }
}

}  // namespace
}  // namespace quelvar::clients_test
