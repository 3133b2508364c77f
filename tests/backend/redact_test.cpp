// Secrets out of body excerpts: the tolerant scan over whole, cut-off and
// partly-JSON bodies, and the excerpt built on it.
#include <gtest/gtest.h>

#include <string>

#include "backend/redact.hpp"
#include "backend/road.hpp"

namespace quelvar::backend {
namespace {

TEST(RedactSecrets, ValuesOfSecretKeysAreMasked) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {R"({"token":"abc","user":{"id":1}})", R"({"token":"***","user":{"id":1}})"},
        {R"({"accessToken":"a","refresh_token":"b","clientSecret":"c","smtpPassword":"d","TOKEN":"e"})",
         R"({"accessToken":"***","refresh_token":"***","clientSecret":"***","smtpPassword":"***","TOKEN":"***"})"},
        // Any kind of value, nested ones whole; spacing around kept.
        {R"({ "password" : 12345 , "secret":true,"x":null})", R"({ "password" : "***" , "secret":"***","x":null})"},
        {R"({"secrets":{"a":"b","c":[1,"]"]},"tokens":["x","y"],"n":1})", R"({"secrets":"***","tokens":"***","n":1})"},
        {R"({"password":"a\"b\\","next":"c"})", R"({"password":"***","next":"c"})"},
        {R"({"password":null})", R"({"password":"***"})"},
        // A key spelled with escapes is still caught.
        {R"({"\u0074oken":"abc","pass\u0077ord":"x"})", R"({"\u0074oken":"***","pass\u0077ord":"***"})"},
        // Any key that holds one of the words counts; values that merely
        // mention one do not.
        {R"({"message":"token expired","tokenless":1})", R"({"message":"token expired","tokenless":"***"})"},
        {R"({"message":"token","user":"password"})", R"({"message":"token","user":"password"})"},
        {R"(["token","password"])", R"(["token","password"])"},
        // Cut off in the middle of a secret: masked up to the end.
        {R"({"user":{"id":1},"token":"eyJhbGciOi)", R"({"user":{"id":1},"token":"***")"},
        {R"({"token":{"a":"b)", R"({"token":"***")"},
        {R"({"token":)", R"({"token":)"},
        {R"({"token":  )", R"({"token":  )"},
        {R"({"token":,"a":1})", R"({"token":,"a":1})"},
        {R"({"tok)", R"({"tok)"},
        // Only partly JSON: pairs still recognised where they stand.
        {R"(<html>"password": hunter2 </html>)", R"(<html>"password": "***" </html>)"},
        {R"(Error: {"detail":"x","refreshToken":"r"} at line 3)", R"(Error: {"detail":"x","refreshToken":"***"} at line 3)"},
        {"", ""},
        {"plain text without pairs", "plain text without pairs"},
        {"\"unterminated", "\"unterminated"},
        {"caf\u00e9 {\"secret\":\"\u00f1\"} \u00e9", "caf\u00e9 {\"secret\":\"***\"} \u00e9"},
    };
    for (const auto& c : cases) EXPECT_EQ(redact_secrets(c.in), c.out) << c.in;
}

TEST(RedactSecrets, KeyNames) {
    for (const char* key : {"token", "Token", "accessToken", "refresh_token", "password", "smtpPassword",
                            "PASSWORD_HASH", "clientSecret", "secret", "x-secret-y"}) {
        EXPECT_TRUE(names_secret(key)) << key;
    }
    for (const char* key : {"", "user", "tok", "passwd", "secre", "clientId", "email"}) {
        EXPECT_FALSE(names_secret(key)) << key;
    }
}

// Masked before trimming and cutting: a secret that straddles the cut is
// hidden whole, and the 1,200 characters count the masked text.
TEST(RedactSecrets, ExcerptIsRedactedBeforeItIsCut) {
    const std::string head = "  {\"a\":\"" + std::string(1160, 'x') + "\",";
    const std::string secret(100, 'Z');
    std::string text = head + "\"token\":\"" + secret + "\",\"b\":1}\n";
    std::string kept = "{\"a\":\"" + std::string(1160, 'x') + "\",\"token\":\"***\",\"b\":1}";
    ASSERT_LT(kept.size(), 1200u);
    EXPECT_EQ(truncate_response_text(text), kept);

    text = "{\"a\":\"" + std::string(1190, 'x') + "\",\"password\":\"" + secret + "\"}";
    std::string redacted = "{\"a\":\"" + std::string(1190, 'x') + "\",\"password\":\"***\"}";
    EXPECT_EQ(truncate_response_text(text), redacted.substr(0, 1200) + "\u2026");
    EXPECT_EQ(truncate_response_text(text).find('Z'), std::string::npos);
}

TEST(RedactSecrets, FailedStatusExcerptIsRedacted) {
    http::Response r;
    r.status = 401;
    r.body = R"({"message":"expired","token":"live-session"})";
    EXPECT_EQ(describe_response_error(r, "El inicio de sesión"),
              R"(El inicio de sesión respondió con HTTP 401 Unauthorized: {"message":"expired","token":"***"})");
}

}  // namespace
}  // namespace quelvar::backend
