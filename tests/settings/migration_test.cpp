// Client data export and import: bytes carried both ways unopened, the
// import's answer passed through, and the texts of both labels.
#include <string>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

const std::string kPath = "/api/configuracion/respaldo";

TEST_F(SettingsCommand, ExportBytesReachThePageUnchanged) {
    const std::pair<std::string, std::string> cases[] = {
        {"[]", "[]"},
        {" [ 0 , 255,\n10 ] ", "[0,255,10]"},
    };
    for (const auto& [reply, answer] : cases) {
        EXPECT_EQ(run_against({"GET", kPath, {}}, Reply::json(reply), "download_backup", "", "/"), ok(answer));
    }
    const std::pair<std::string, std::string> refused[] = {
        {"[1,256]", "invalid value: integer `256`, expected u8 at line 1 column 6"},
        {"[-1]", "invalid value: integer `-1`, expected u8 at line 1 column 3"},
        {R"({"content":[1]})", "invalid type: map, expected a sequence at line 1 column 0"},
    };
    for (const auto& [reply, message] : refused) {
        backend.on("GET", kPath, Reply::json(reply));
        EXPECT_EQ(run("download_backup"), err(invalid("El respaldo", message, reply)));
    }
}

TEST_F(SettingsCommand, ImportSendsTheBytesAndPassesTheAnswerThrough) {
    struct Case {
        std::string content, body, reply, answer;
    } cases[] = {
        {"[]", R"({"content":[]})", R"({"message":"Sin cambios"})", R"({"message":"Sin cambios"})"},
        {"[123,34,0,255]", R"({"content":[123,34,0,255]})",
         R"({"z":[3,{"b":1,"a":null}],"message":"Importados 3","imported":3})",
         R"({"imported":3,"message":"Importados 3","z":[3,{"a":null,"b":1}]})"},
        {"[1]", R"({"content":[1]})", R"( "listo" )", R"("listo")"},
        {"[1]", R"({"content":[1]})", "null", "null"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.content);
        EXPECT_EQ(run_against({"POST", kPath, c.body}, Reply::json(c.reply), "restore_backup",
                              ",\"content\":" + c.content),
                  ok(c.answer));
    }
    EXPECT_EQ(test::call("restore_backup", R"({"url":"sin puerto","content":[1,256]})"),
              err("invalid args `content` for command `restore_backup`: invalid value: integer `256`, expected u8"));
    EXPECT_EQ(test::call("restore_backup", R"({"url":"sin puerto","content":"e30="})"),
              err("invalid args `content` for command `restore_backup`: invalid type: string \"e30=\", expected a "
                  "sequence"));
}

}  // namespace
}  // namespace quelvar::settings_test
