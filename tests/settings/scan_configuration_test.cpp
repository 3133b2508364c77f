// Reading and setting the working folder: the request, the configuration under
// either spelling of its three snake_case members, and what is refused.
#include <string>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

// The fake backend's route and the expected request target both use this path. Reading is a GET on
// it and setting is a PUT, so the two commands differ in method and body.
const std::string kPath = "/api/configuracion/escaneo";
const std::string kLabel = "La configuración de escaneo";

// Wraps a configuration object in the envelope around it. Replies and expected answers both go
// through this wrapper, so they can differ in the configuration alone. The argument is pasted in
// as raw JSON text.
std::string response(const std::string& configuration) {
    return R"({"protocolVersion":1,"dataStatus":"ok","configuration":)" + configuration + "}";
}
// Carries `local_path`, `shared_path` and `shared_resource` in snake_case, plus an `owner` that
// the record does not declare. The answer in kSnakeOut has the camelCase names and no `owner`.
const std::string kSnake = response(
    R"({"configured":true,"active":false,"local_path":"D:\\Despacho","shared_path":"\\\\srv\\despacho",)"
    R"("shared_resource":true,"markers":["2025","SAT"],"warning":"Sin acceso de escritura","owner":"x"})");
const std::string kSnakeOut = response(
    R"({"configured":true,"active":false,"localPath":"D:\\Despacho","sharedPath":"\\\\srv\\despacho",)"
    R"("sharedResource":true,"markers":["2025","SAT"],"warning":"Sin acceso de escritura"})");
// Leaves out `sharedPath` and `warning` and puts `localPath` last. The answer writes an absent
// member as null, just like one sent as null, and restores the record's own order.
const std::string kBare = response(R"({"configured":false,"active":false,"sharedResource":false,"markers":[],)"
                                   R"("localPath":null})");
const std::string kBareOut = response(R"({"configured":false,"active":false,"localPath":null,"sharedPath":null,)"
                                      R"("sharedResource":false,"markers":[],"warning":null})");

TEST_F(SettingsCommand, ScanConfigurationIsReadAndSet) {
    EXPECT_EQ(run_against({"GET", kPath, {}}, Reply::json(kSnake), "get_scan_configuration"), ok(kSnakeOut));
    // The newline after the document is accepted as trailing whitespace, and the "/" suffix must
    // not change the request target.
    EXPECT_EQ(run_against({"GET", kPath, {}}, Reply::json(kBare + "\n"), "get_scan_configuration", "", "/"),
              ok(kBareOut));
    // The input, unlike the reply, does not take `local_path` as another spelling: with both
    // present, `C:\` is dropped as an undeclared member. An empty path is forwarded as it is, and
    // a one-element array fills the field by position.
    const std::pair<std::string, std::string> updates[] = {
        {R"(,"input":{"localPath":"D:\\Despacho","local_path":"C:\\"})", R"({"localPath":"D:\\Despacho"})"},
        {R"(,"input":{"localPath":""})", R"({"localPath":""})"},
        {R"(,"input":["E:\\"])", R"({"localPath":"E:\\"})"},
    };
    for (const auto& [members, body] : updates) {
        EXPECT_EQ(run_against({"PUT", kPath, body}, Reply::json(kSnake), "update_scan_configuration", members),
                  ok(kSnakeOut));
    }
}

TEST_F(SettingsCommand, ScanConfigurationInputThatDoesNotDecodeSendsNothing) {
    const std::string prefix = "invalid args `input` for command `update_scan_configuration`: ";
    // The url here is not a valid address, yet each expected text is about `input`, so the
    // arguments are decoded before the address is looked at. A bare string is quoted with its
    // backslash escaped again: `D:\` is shown as `"D:\\"`.
    const std::pair<std::string, std::string> cases[] = {
        {R"({"local_path":"D:\\"})", "missing field `localPath`"},
        {"[]", "invalid length 0, expected struct ScanConfigurationInput with 1 element"},
        {R"(["a","b"])", "invalid length 2, expected fewer elements in array"},
        {R"({"localPath":null})", "invalid type: null, expected a string"},
        {R"("D:\\")", "invalid type: string \"D:\\\\\", expected struct ScanConfigurationInput"},
    };
    for (const auto& [value, text] : cases) {
        EXPECT_EQ(test::call("update_scan_configuration", R"({"url":"sin puerto","input":)" + value + "}"),
                  err(prefix + text))
            << value;
    }
    EXPECT_EQ(backend.request_count(), 0u);
}

TEST_F(SettingsCommand, ScanConfigurationRepliesThatDoNotDecode) {
    // Both spellings fill one field, so the second is a duplicate, reported under the camelCase
    // name. `find` gives the zero-based index of the `s`; adding 12 passes the 11 letters and
    // gives the one-based column of the closing quote.
    const std::string twice = response(R"({"configured":true,"active":true,"sharedPath":"a","shared_path":"b"})");
    // A missing field is noticed when its object closes. The configuration's brace is the last
    // byte but one, hence `size() - 1`; in `snake_head` the envelope itself is incomplete, so the
    // column is the full size.
    const std::string no_markers = response(R"({"configured":true,"active":true,"sharedResource":false})");
    const std::string snake_head =
        R"({"protocol_version":1,"data_status":"ok","configuration":{"configured":true,"active":true,)"
        R"("sharedResource":false,"markers":[]}})";
    const std::pair<std::string, std::string> cases[] = {
        {twice, "duplicate field `sharedPath` at line 1 column " + std::to_string(twice.find("shared_path") + 12)},
        {no_markers, "missing field `markers` at line 1 column " + std::to_string(no_markers.size() - 1)},
        {snake_head, "missing field `protocolVersion` at line 1 column " + std::to_string(snake_head.size())},
    };
    for (const auto& [reply, message] : cases) {
        backend.on("GET", kPath, Reply::json(reply));
        EXPECT_EQ(run("get_scan_configuration"), err(invalid(kLabel, message, reply)));
    }
    // A refusal with an "error" string answers that string alone, without label, status or
    // excerpt.
    backend.on("PUT", kPath, Reply::json(R"({"error":"La carpeta no existe"})", 400));
    EXPECT_EQ(run("update_scan_configuration", R"(,"input":{"localPath":"Z:\\"})"), err("La carpeta no existe"));
}

}  // namespace
}  // namespace quelvar::settings_test
