// get_regimenes and get_obligaciones: the obligations query built from two
// lists, and both catalogs passed through written anew.
#include <string>

#include "client_command_fixture.hpp"

namespace quelvar::clients_test {
namespace {

const std::string kRegimen =
    R"({"codigo":"626","descripcion":"Régimen Simplificado de Confianza","nombre_corto":"RESICO",)"
    R"("nombre_coloquial":"Resico","periodicidades":["mensual"],"persona_fisica":true,"persona_moral":true,)"
    R"("fuente":"SAT","version_catalogo":"2025.1"})";

const std::string kObligation =
    R"({"codigo":"IVA","nombre":"IVA mensual","nombre_corto":"IVA","impuesto":"IVA","periodicidad":"mensual",)"
    R"("seleccionable":true,"es_universal":false,"regimenes":["626","612"],"fuente":"SAT","referencia_sat":"Art. 5-D"})";

TEST_F(ClientCommand, ObligationQueryJoinsTheCodesAsGiven) {
    struct Case {
        std::string regimenes;
        std::string seleccionadas;
        std::string query;
    } cases[] = {
        {R"(["A","B"])", "[]", "regimenes=A%2CB&seleccionadas="},
        {"[]", "[]", "regimenes=&seleccionadas="},
        {R"(["626","626",""])", R"(["IVA"])", "regimenes=626%2C626%2C&seleccionadas=IVA"},
        {R"(["a b","é~","x,y"])", R"(["*-._","a/b?c&d=e"])",
         "regimenes=a+b%2C%C3%A9%7E%2Cx%2Cy&seleccionadas=*-._%2Ca%2Fb%3Fc%26d%3De"},
    };
    const std::string reply = R"({"protocol_version":1,"data_status":"ok","items":[]})";
    backend.on("GET", "/api/catalogos/obligaciones", Reply::json(reply));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(run("get_obligaciones", ",\"regimenes\":" + c.regimenes + ",\"seleccionadas\":" + c.seleccionadas),
                  ok(reply));
        expect_sent({"GET", "/api/catalogos/obligaciones?" + c.query, std::nullopt});
    }
    EXPECT_EQ(run("get_obligaciones", R"(,"regimenes":"A,B","seleccionadas":[])"),
              err("invalid args `regimenes` for command `get_obligaciones`: invalid type: string \"A,B\", expected a sequence"));
    EXPECT_EQ(run("get_obligaciones", R"(,"regimenes":[])"),
              err("command get_obligaciones missing required key seleccionadas"));
}

TEST_F(ClientCommand, CatalogsAreWrittenAnew) {
    const std::string version = R"(,"version_catalogo":"2025.1")";
    std::string regimen_reordered = kRegimen;
    regimen_reordered.erase(regimen_reordered.find(version), version.size());
    regimen_reordered.insert(1, R"("extra":{"a":[1]})" + version + ",");
    backend.on("GET", "/api/catalogos/regimenes",
               Reply::json(R"({"items":[)" + regimen_reordered +
                           R"(],"data_status":"ok","protocol_version":65535,"checksum":"x"})"));
    EXPECT_EQ(run("get_regimenes", "", "/"),
              ok(R"({"protocol_version":65535,"data_status":"ok","items":[)" + kRegimen + "]}"));
    expect_sent({"GET", "/api/catalogos/regimenes", std::nullopt});

    backend.on("GET", "/api/catalogos/obligaciones",
               Reply::json(R"([1,"ok",[["ISR","ISR anual","ISR","ISR","anual",false,true,[],"SAT",""],)" + kObligation +
                           "]]"));
    EXPECT_EQ(run("get_obligaciones", R"(,"regimenes":["626"],"seleccionadas":[])"),
              ok(R"({"protocol_version":1,"data_status":"ok","items":[{"codigo":"ISR","nombre":"ISR anual",)"
                 R"("nombre_corto":"ISR","impuesto":"ISR","periodicidad":"anual","seleccionable":false,)"
                 R"("es_universal":true,"regimenes":[],"fuente":"SAT","referencia_sat":""},)" + kObligation + "]}"));
}

TEST_F(ClientCommand, CatalogsRefuseAWholeReplyForOneFaultyItem) {
    auto without = [](std::string text, const std::string& member) {
        text.erase(text.find(member), member.size());
        return text;
    };
    struct Case {
        std::string command;
        std::string members;
        std::string path;
        std::string reply;
        std::string text;
    } cases[] = {
        {"get_regimenes", "", "/api/catalogos/regimenes",
         R"({"protocol_version":1,"data_status":"ok","items":[)" + kRegimen + "," +
             without(kRegimen, R"("persona_fisica":true,)") + "]}",
         "El catálogo de regímenes no es válido: error decoding response body"},
        {"get_regimenes", "", "/api/catalogos/regimenes",
         R"({"protocol_version":70000,"data_status":"ok","items":[]})",
         "El catálogo de regímenes no es válido: error decoding response body"},
        {"get_regimenes", "", "/api/catalogos/regimenes", R"({"protocol_version":1,"data_status":"ok","items":null})",
         "El catálogo de regímenes no es válido: error decoding response body"},
        {"get_obligaciones", R"(,"regimenes":[],"seleccionadas":[])", "/api/catalogos/obligaciones",
         R"({"protocol_version":1,"data_status":"ok","items":[)" +
             without(kObligation, R"("seleccionable":true,)").insert(1, R"("seleccionable":"true",)") + "]}",
         "El catálogo de obligaciones no es válido: error decoding response body"},
        {"get_obligaciones", R"(,"regimenes":[],"seleccionadas":[])", "/api/catalogos/obligaciones",
         R"({"protocol_version":1,"data_status":"ok","items":[],"items":[]})",
         "El catálogo de obligaciones no es válido: error decoding response body"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        backend.on("GET", c.path, Reply::json(c.reply));
        EXPECT_EQ(run(c.command, c.members), err(c.text));
    }
}

}  // namespace
}  // namespace quelvar::clients_test
