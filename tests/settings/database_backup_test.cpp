// The database backup: configuration read, saved and run at once; defaults,
// nulls and the inputs and replies that are refused.
#include <string>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

// Reading, saving and running share this path and are told apart by the method: GET, PUT and POST.
const std::string kPath = "/api/configuracion/respaldo-base";
// Names the reply in the decoding errors of the configuration. Running a backup uses a label of
// its own.
const std::string kLabel = "La configuración del respaldo de la base de datos";

// No automatedEnabled and no history: the defaults fill in.
const std::string kBare =
    R"({"warnings":[],"retentionDays":30,"dailyTime":"02:00","primaryFolder":"D:\\Respaldos","host":"srv"})";
// What kBare becomes: members in declared order, "host" dropped, automatedEnabled filled in as
// true, and the six absent history members written as null.
const std::string kBareOut =
    R"({"primaryFolder":"D:\\Respaldos","dailyTime":"02:00","retentionDays":30,"automatedEnabled":true,)"
    R"("lastAttemptAt":null,"lastResult":null,"lastError":null,"lastSuccessAt":null,"lastSuccessPath":null,)"
    R"("primaryWarning":null,"warnings":[]})";
// Holds values that no default would give, such as automatedEnabled false, together with the
// largest u16 and i64 and a negative time. It must come back unchanged.
const std::string kFull =
    R"({"primaryFolder":"","dailyTime":"","retentionDays":65535,"automatedEnabled":false,)"
    R"("lastAttemptAt":9223372036854775807,"lastResult":"error","lastError":"Disco lleno","lastSuccessAt":-5,)"
    R"("lastSuccessPath":"D:\\Respaldos\\a.db","primaryWarning":"Carpeta local","warnings":["a","b"]})";

// The three commands answer with the same configuration record, so kBare is given the same
// defaults when read alone and when nested in the reply to a run.
TEST_F(SettingsCommand, BackupConfigurationIsReadSavedAndRun) {
    EXPECT_EQ(run_against({"GET", kPath, {}}, Reply::json(kBare), "get_database_backup_configuration"),
              ok(kBareOut));
    EXPECT_EQ(run_against({"GET", kPath, {}}, Reply::json(kFull), "get_database_backup_configuration", "", "/"),
              ok(kFull));
    // Each pair is the input and the body it must produce. The first drops lastResult, which is
    // not a setting, and turns automatedEnabled on because it is absent. The third gives three
    // values as an array, and the missing fourth becomes true as well.
    const std::pair<std::string, std::string> saves[] = {
        {R"(,"input":{"retentionDays":7,"dailyTime":"23:30","primaryFolder":"E:\\R","lastResult":"x"})",
         R"({"primaryFolder":"E:\\R","dailyTime":"23:30","retentionDays":7,"automatedEnabled":true})"},
        {R"(,"input":{"primaryFolder":"","dailyTime":"","retentionDays":0,"automatedEnabled":false})",
         R"({"primaryFolder":"","dailyTime":"","retentionDays":0,"automatedEnabled":false})"},
        {R"(,"input":["F:\\","01:00",65535])",
         R"({"primaryFolder":"F:\\","dailyTime":"01:00","retentionDays":65535,"automatedEnabled":true})"},
    };
    for (const auto& [members, body] : saves) {
        EXPECT_EQ(run_against({"PUT", kPath, body}, Reply::json(kFull), "save_database_backup_configuration", members),
                  ok(kFull));
    }
    // The request body is an empty object, not an absent body. The reply has the message first and
    // the answer has the configuration first.
    EXPECT_EQ(run_against({"POST", kPath, "{}"},
                          Reply::json(R"({"message":"Respaldo creado","configuration":)" + kBare + "}"),
                          "run_database_backup"),
              ok(R"({"configuration":)" + kBareOut + R"(,"message":"Respaldo creado"})"));
}

// Leaving out automatedEnabled gives true, but an explicit null is refused. An array of two is too
// short, since only the fourth value has a default, though the error names all 4 elements.
TEST_F(SettingsCommand, BackupInputThatDoesNotDecodeSendsNothing) {
    const std::string prefix = "invalid args `input` for command `save_database_backup_configuration`: ";
    const std::pair<std::string, std::string> cases[] = {
        {R"({"primaryFolder":"a","dailyTime":"b","retentionDays":1,"automatedEnabled":null})",
         "invalid type: null, expected a boolean"},
        {R"({"primaryFolder":"a","dailyTime":"b","retentionDays":-1})", "invalid value: integer `-1`, expected u16"},
        {R"({"primaryFolder":"a","dailyTime":"b","retentionDays":1.5})",
         "invalid type: floating point `1.5`, expected u16"},
        {R"({"primaryFolder":"a","dailyTime":"b","retentionDays":65536})",
         "invalid value: integer `65536`, expected u16"},
        {R"({"primaryFolder":"a","dailyTime":null,"retentionDays":1})", "invalid type: null, expected a string"},
        {R"({"primaryFolder":"a","retentionDays":1})", "missing field `dailyTime`"},
        {R"(["a","b"])", "invalid length 2, expected struct DatabaseBackupConfigurationInput with 4 elements"},
    };
    for (const auto& [value, text] : cases) {
        // "sin puerto" is no valid address either, so getting the input's error shows that the
        // input is decoded before the address is looked at.
        EXPECT_EQ(test::call("save_database_backup_configuration", R"({"url":"sin puerto","input":)" + value + "}"),
                  err(prefix + text))
            << value;
    }
    EXPECT_EQ(backend.request_count(), 0u);
}

// One bad member is enough to refuse the reply; no partial configuration is returned. The error
// quotes the body received in full.
TEST_F(SettingsCommand, BackupRepliesThatDoNotDecodeFailAsAWhole) {
    // Edits a copy of kBare at the first match. The searched text must be there, or replace throws
    // out_of_range.
    auto bare = [](const std::string& from, const std::string& to) {
        std::string s = kBare;
        return s.replace(s.find(from), from.size(), to);
    };
    // Each removal takes one comma with it, the one after or the one before, so the JSON stays
    // well-formed and the error is about the missing member, not the syntax.
    const std::string no_warnings = bare(R"("warnings":[],)", "");
    const std::string no_folder = bare(R"(,"primaryFolder":"D:\\Respaldos")", "");
    const std::string fraction = bare(R"("warnings":[])", R"("warnings":[],"lastSuccessAt":1.5)");
    const std::string huge = bare(R"("warnings":[])", R"("warnings":[],"lastSuccessAt":9223372036854775808)");
    // Puts the fault one level down. The error still names just `warnings`, without saying that it
    // lies inside configuration.
    const std::string run_reply = R"({"configuration":)" + no_warnings + R"(,"message":"m"})";
    struct Case {
        std::string name, method, label, reply, message;
    } cases[] = {
        {"get_database_backup_configuration", "GET", kLabel, no_warnings, "missing field `warnings`"},
        {"get_database_backup_configuration", "GET", kLabel, no_folder, "missing field `primaryFolder`"},
        {"get_database_backup_configuration", "GET", kLabel, fraction,
         "invalid type: floating point `1.5`, expected i64"},
        {"get_database_backup_configuration", "GET", kLabel, huge,
         "invalid value: integer `9223372036854775808`, expected i64"},
        {"run_database_backup", "POST", "El respaldo de la base de datos", run_reply, "missing field `warnings`"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reply);
        backend.on(c.method, kPath, Reply::json(c.reply));
        test::Reply answer = run(c.name);
        // The text is checked in two pieces, up to "column " and from ". Cuerpo recibido: " on.
        // The column number between them is not compared, so the rows need not work it out.
        const std::string start = "La respuesta de " + c.label + " no es válida: " + c.message + " at line 1 column ";
        EXPECT_FALSE(answer.ok);
        EXPECT_EQ(answer.text.substr(0, start.size()), start);
        EXPECT_TRUE(answer.text.ends_with(". Cuerpo recibido: " + c.reply));
    }
}

}  // namespace
}  // namespace quelvar::settings_test
