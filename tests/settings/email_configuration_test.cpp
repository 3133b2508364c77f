// Reading and saving the e-mail account: the settings sent (the SMTP password
// only inside the body), the configuration the page receives, and the inputs
// and replies that are refused.
#include <string>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

// The configuration is read with GET and saved with PUT on this same path.
const std::string kPath = "/api/configuracion/correo";

// A backend reply with a member the record does not declare (a password) and
// without the three optional image members.
const std::string kReply =
    R"({"provider":"smtp","email":"despacho@ejemplo.mx","signature":"Saludos","messageTemplate":"Periodo {{periodo}}",)"
    R"("smtpHost":"smtp.ejemplo.mx","smtpPort":587,"smtpSecurity":"starttls","smtpConfigured":true,)"
    R"("smtpVerified":false,"signatureImageConfigured":false,"smtpPassword":"no-debe-salir"})";
// What kReply becomes: the password is gone and the three absent image members are null. The
// {{periodo}} mark in the template passes through untouched.
const std::string kOut =
    R"({"provider":"smtp","email":"despacho@ejemplo.mx","signature":"Saludos","messageTemplate":"Periodo {{periodo}}",)"
    R"("smtpHost":"smtp.ejemplo.mx","smtpPort":587,"smtpSecurity":"starttls","smtpConfigured":true,)"
    R"("smtpVerified":false,"signatureImageConfigured":false,"signatureImageName":null,"signatureImageMime":null,)"
    R"("signatureImageData":null})";
// Every declared member is present, so it must come back unchanged. The failure cases are edited
// from it and depend on its port being 0 and smtpConfigured being false.
const std::string kFull =
    R"({"provider":"microsoft","email":"","signature":"","messageTemplate":"","smtpHost":"","smtpPort":0,)"
    R"("smtpSecurity":"","smtpConfigured":false,"smtpVerified":true,"signatureImageConfigured":true,)"
    R"("signatureImageName":"firma.png","signatureImageMime":"image/png","signatureImageData":"data:image/png;base64,iVBO"})";

// The seven required members of an input; `more` adds members (with a comma).
std::string input(const std::string& more = "", const std::string& port = "0") {
    // The port is pasted in as JSON text, not as a number, so that values such as 65536 and -1 can
    // be written.
    return R"(,"input":{"provider":"smtp","email":"e","signature":"s","messageTemplate":"m","smtpHost":"h",)"
           R"("smtpPort":)" + port + R"(,"smtpSecurity":"tls")" + more + "}";
}
// The request body in the order the command writes it. The arguments are JSON text, so null and an
// empty string stay distinct: "null" against a pair of quotes inside a raw literal.
std::string body(const std::string& password, const std::string& image, const std::string& name,
                 const std::string& mime, const std::string& remove, const std::string& port = "0") {
    return R"({"provider":"smtp","email":"e","signature":"s","messageTemplate":"m","smtpPassword":)" + password +
           R"(,"smtpHost":"h","smtpPort":)" + port + R"(,"smtpSecurity":"tls","signatureImage":)" + image +
           R"(,"signatureImageName":)" + name + R"(,"signatureImageMime":)" + mime +
           R"(,"removeSignatureImage":)" + remove + "}";
}

// Saving answers with the backend's configuration and not with the input: the input's email is
// "e", yet each row expects kOut.
TEST_F(SettingsCommand, EmailConfigurationIsReadAndSaved) {
    EXPECT_EQ(run_against({"GET", kPath, {}}, Reply::json(kReply), "get_email_configuration"), ok(kOut));
    EXPECT_EQ(run_against({"GET", kPath, {}}, Reply::json(kFull), "get_email_configuration", "", "/"), ok(kFull));

    // Optional members left out are sent as null, and removeSignatureImage as false. An empty
    // password and an empty image list are sent as such, not turned into null. signatureImageData
    // belongs to the reply and is dropped from an input, like the unknown "otra". The first array
    // has 11 of 12 values and gets false for the last.
    struct Case {
        std::string members, body;
    } cases[] = {
        {input(), body("null", "null", "null", "null", "false")},
        {input(R"(,"smtpPassword":null,"signatureImage":null,"removeSignatureImage":true)"),
         body("null", "null", "null", "null", "true")},
        {input(R"(,"smtpPassword":"","signatureImage":[],"signatureImageData":"data:x","otra":[1])"),
         body(R"("")", "[]", "null", "null", "false")},
        {input(R"(,"signatureImageMime":"image/png","signatureImage":[137,80,78],"smtpPassword":"p\"w",)"
               R"("signatureImageName":"firma.png")",
               "65535"),
         body(R"("p\"w")", "[137,80,78]", R"("firma.png")", R"("image/png")", "false", "65535")},
        // The array form may end before its last value.
        {R"(,"input":["smtp","e","s","m",null,"h",0,"tls",[1],null,null])", body("null", "[1]", "null", "null", "false")},
        {R"(,"input":["smtp","e","s","m","x","h",0,"tls",null,null,null,true])",
         body(R"("x")", "null", "null", "null", "true")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.members);
        // Compares the request, password included, and then the answer, where no password may
        // appear.
        EXPECT_EQ(run_against({"PUT", kPath, c.body}, Reply::json(kReply), "save_email_configuration", c.members),
                  ok(kOut));
    }
}

// The image is a list of bytes, so each element must be an integer from 0 to 255; base64 text is
// refused. An array of 10 values fails where 11 pass, because only the twelfth may be left out.
// With provider alone, the first absent member in declared order is named, `email`.
TEST_F(SettingsCommand, EmailConfigurationInputThatDoesNotDecodeSendsNothing) {
    const std::string prefix = "invalid args `input` for command `save_email_configuration`: ";
    const std::pair<std::string, std::string> cases[] = {
        {input(R"(,"removeSignatureImage":null)"), "invalid type: null, expected a boolean"},
        {input(R"(,"signatureImage":[256])"), "invalid value: integer `256`, expected u8"},
        {input(R"(,"signatureImage":[-1])"), "invalid value: integer `-1`, expected u8"},
        {input(R"(,"signatureImage":[1.5])"), "invalid type: floating point `1.5`, expected u8"},
        {input(R"(,"signatureImage":"iVBO")"), "invalid type: string \"iVBO\", expected a sequence"},
        {input("", "65536"), "invalid value: integer `65536`, expected u16"},
        {input("", "-1"), "invalid value: integer `-1`, expected u16"},
        {R"(,"input":{"provider":"smtp"})", "missing field `email`"},
        {R"(,"input":["smtp","e","s","m",null,"h",0,"tls",null,null])",
         "invalid length 10, expected struct EmailConfigurationInput with 12 elements"},
    };
    for (const auto& [members, text] : cases) {
        // This address has no port, so the input's error also shows that decoding comes before the
        // address check.
        EXPECT_EQ(test::call("save_email_configuration", R"({"url":"http://127.0.0.1")" + members + "}"),
                  err(prefix + text))
            << members;
    }
    EXPECT_EQ(backend.request_count(), 0u);
}

// Here the column is compared too, so the expected position is worked out from each damaged reply.
TEST_F(SettingsCommand, EmailConfigurationRepliesThatDoNotDecode) {
    const std::string label = "La configuración de correo";
    // Erases from the key's opening quote up to and including the next comma, as in
    // "smtpVerified":true, with its comma. The member must therefore not be the last one, and its
    // value must not contain a comma.
    auto without = [](std::string reply, const std::string& member) {
        auto at = reply.find("\"" + member + "\":");
        auto end = reply.find(',', at);
        return reply.erase(at, end - at + 1);
    };
    auto replace = [](std::string reply, const std::string& from, const std::string& to) {
        return reply.replace(reply.find(from), from.size(), to);
    };
    const std::string no_verified = without(kFull, "smtpVerified");
    const std::string big_port = replace(kFull, "\"smtpPort\":0", "\"smtpPort\":70000");
    const std::string numeric_flag = replace(kFull, "\"smtpConfigured\":false", "\"smtpConfigured\":1");
    // Two members are missing, and smtpHost is removed first, but the error names provider because
    // it comes first in declared order.
    const std::string several = without(without(kFull, "smtpHost"), "provider");
    // Columns count from 1 and find counts from 0. A missing member is reported at the closing
    // brace, so the column is the reply's length. For a bad number it is the last digit: if 70000
    // starts at index 100, its last digit is at column 105. In ":1," the digit comes one after the
    // colon, hence the + 2.
    struct Case {
        std::string reply, message;
    } cases[] = {
        {no_verified, "missing field `smtpVerified` at line 1 column " + std::to_string(no_verified.size())},
        {big_port, "invalid value: integer `70000`, expected u16 at line 1 column " +
                       std::to_string(big_port.find("70000") + 5)},
        {numeric_flag, "invalid type: integer `1`, expected a boolean at line 1 column " +
                           std::to_string(numeric_flag.find(":1,") + 2)},
        {several, "missing field `provider` at line 1 column " + std::to_string(several.size())},
    };
    for (const auto& c : cases) {
        backend.on("GET", kPath, Reply::json(c.reply));
        EXPECT_EQ(run("get_email_configuration"), err(invalid(label, c.message, c.reply)));
    }
    // A refusal by the backend when saving gives its own text, without the label or the body
    // received.
    backend.on("PUT", kPath, Reply::json(R"({"error":"El puerto SMTP no es válido"})", 400));
    EXPECT_EQ(run("save_email_configuration", input()), err("El puerto SMTP no es válido"));
}

}  // namespace
}  // namespace quelvar::settings_test
