// Device-code authorisation of the e-mail account: both requests, the start
// reply under either spelling of its members, and replies that are refused.
#include <string>

#include "settings_command_fixture.hpp"

namespace quelvar::settings_test {
namespace {

// Runs the start and poll commands of the e-mail account's authorisation against a fake backend
// and compares the exact text each one returns. The first test feeds replies that decode, checking
// both the request sent and the record rewritten for the page. The second feeds replies that must
// be refused and checks the label, the decoder's message and its column. A reply has to be
// registered with the backend before the command that reads it runs.
const std::string kStart = "/api/configuracion/correo/oauth/iniciar";
const std::string kPoll = "/api/configuracion/correo/oauth/estado";
const std::string kStartLabel = "El inicio de autenticación Microsoft";

TEST_F(SettingsCommand, AuthorisationStartAndPollAnswerTheirRecords) {
    // The record does not declare device_code, so its value must not reach the page. The absent
    // verificationUriComplete comes back as an explicit null.
    const std::string camel =
        R"({"status":"pending","verificationUri":"https://microsoft.com/devicelogin","userCode":"ABCD-1234",)"
        R"("expiresIn":900,"interval":5,"message":"Abre la dirección","device_code":"secreto"})";
    const std::string camel_out =
        R"({"status":"pending","verificationUri":"https://microsoft.com/devicelogin","verificationUriComplete":null,)"
        R"("userCode":"ABCD-1234","expiresIn":900,"interval":5,"message":"Abre la dirección"})";
    // Members arrive in reverse order and must leave in the record's own. 18446744073709551615 is
    // the largest u64, and a detour through a double would change its digits.
    const std::string snake =
        R"({"message":"m","interval":0,"expires_in":18446744073709551615,"user_code":"U",)"
        R"("verification_uri_complete":"https://v/c?code=U","verification_uri":"https://v","status":"s"})";
    const std::string snake_out =
        R"({"status":"s","verificationUri":"https://v","verificationUriComplete":"https://v/c?code=U",)"
        R"("userCode":"U","expiresIn":18446744073709551615,"interval":0,"message":"m"})";
    // Spelling is settled member by member, so one reply may mix verification_uri with userCode.
    const std::string mixed =
        R"({"status":"s","verification_uri":"https://v","verificationUriComplete":null,"userCode":"U",)"
        R"("expires_in":60,"interval":5,"message":"m"})";
    const std::string mixed_out =
        R"({"status":"s","verificationUri":"https://v","verificationUriComplete":null,"userCode":"U",)"
        R"("expiresIn":60,"interval":5,"message":"m"})";
    const std::pair<std::string, std::string> starts[] = {{camel, camel_out}, {snake, snake_out}, {mixed, mixed_out}};
    for (const auto& [reply, answer] : starts) {
        EXPECT_EQ(run_against({"POST", kStart, "{}"}, Reply::json(reply), "start_email_oauth"), ok(answer));
    }
    EXPECT_EQ(run_against({"POST", kPoll, "{}"},
                          Reply::json(R"({"message":"Listo","status":"authorized","interval":5,"email":"a@b"})"),
                          "poll_email_oauth", "", "/"),
              ok(R"({"status":"authorized","interval":5,"message":"Listo"})"));
}

TEST_F(SettingsCommand, AuthorisationRepliesThatDoNotDecode) {
    // The two spellings count as one member. The reply also lacks expiresIn, interval and message,
    // but the repeated key is met first and decides the error. Its column is that of the key's
    // closing quote: rfind gives the zero-based index of the "u", and 10 more is the one-based
    // quote.
    const std::string both = R"({"status":"s","verificationUri":"v","userCode":"U","user_code":"U"})";
    // The error names expiresIn although the reply uses the other spelling. An absence is known
    // only at the closing brace, so the column equals the reply's length.
    const std::string no_expiry = R"({"status":"s","verification_uri":"v","user_code":"U","interval":5,"message":"m"})";
    auto with_expiry = [](const std::string& value) {
        return R"({"status":"s","verificationUri":"v","userCode":"U","expires_in":)" + value +
               R"(,"interval":5,"message":"m"})";
    };
    const std::string negative = with_expiry("-1"), fraction = with_expiry("1.5"), quoted = with_expiry("\"900\"");
    // The three replies share the text before the value, so one index serves them. Adding the
    // value's length, 2, 3 or 5 with quotes, gives the one-based column of its last character.
    const std::size_t value_at = negative.find("-1");
    struct Case {
        std::string reply, message;
    } cases[] = {
        {both, "duplicate field `userCode` at line 1 column " + std::to_string(both.rfind("user_code") + 10)},
        {no_expiry, "missing field `expiresIn` at line 1 column " + std::to_string(no_expiry.size())},
        {negative, "invalid value: integer `-1`, expected u64 at line 1 column " + std::to_string(value_at + 2)},
        {fraction, "invalid type: floating point `1.5`, expected u64 at line 1 column " + std::to_string(value_at + 3)},
        {quoted, "invalid type: string \"900\", expected u64 at line 1 column " + std::to_string(value_at + 5)},
    };
    for (const auto& c : cases) {
        backend.on("POST", kStart, Reply::json(c.reply));
        EXPECT_EQ(run("start_email_oauth"), err(invalid(kStartLabel, c.message, c.reply)));
    }
    const std::string no_interval = R"({"status":"pending","message":"m"})";
    backend.on("POST", kPoll, Reply::json(no_interval));
    EXPECT_EQ(run("poll_email_oauth"),
              err(invalid("La autorización Microsoft", "missing field `interval` at line 1 column 34", no_interval)));
}

}  // namespace
}  // namespace quelvar::settings_test
