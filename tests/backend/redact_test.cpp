// Secrets out of the texts the page sees: the tolerant scan over whole,
// cut-off, nested and partly-JSON bodies, the secrets known by value, and the
// excerpt built on both.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/known_secrets.hpp"
#include "backend/redact.hpp"
#include "backend/road.hpp"
#include "backend/session.hpp"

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
        {R"({"secret":{"a":"b","c":[1,"]"]},"token":["x","y"],"n":1})", R"({"secret":"***","token":"***","n":1})"},
        {R"({"password":"a\"b\\","next":"c"})", R"({"password":"***","next":"c"})"},
        {R"({"password":null})", R"({"password":"***"})"},
        // A key spelled with escapes is still caught.
        {R"({"\u0074oken":"abc","pass\u0077ord":"x"})", R"({"\u0074oken":"***","pass\u0077ord":"***"})"},
        // Any key that holds one of the words counts; values that merely
        // mention one do not.
        {R"({"message":"token expired","tokenless":1,"Token":2})", R"({"message":"token expired","tokenless":1,"Token":"***"})"},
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
        // A reply that echoes the request's headers.
        {R"({"request":{"headers":{"authorization":"Bearer tk-1","Cookie":"sid=2","accept":"*/*"}}})",
         R"({"request":{"headers":{"authorization":"***","Cookie":"***","accept":"*/*"}}})"},
        // JSON inside a JSON string, at any depth of escaping.
        {R"({"detail":"{\"token\":\"tk-1\",\"user\":\"ana\"}"})",
         R"({"detail":"{\"token\":\"***\",\"user\":\"ana\"}"})"},
        {R"({"detail":"{\"inner\":\"{\\\"password\\\":\\\"pw\\\"}\"}"})",
         R"({"detail":"{\"inner\":\"{\\\"password\\\":\\\"***\\\"}\"}"})"},
        {R"({"detail":"{\"password\":12345}"})", R"({"detail":"{\"password\":\"***\"}"})"},
        // A quote that opens nothing does not hide what follows it.
        {R"(He said "hi {"token":"tk-1"})", R"(He said "hi {"token":"***"})"},
        {R"(a "b" c" {"secret":"s-1"} "d)", R"(a "b" c" {"secret":"***"} "d)"},
        // Single-quoted keys.
        {R"({'token': 'tk-1', 'user': 'ana'})", R"({'token': '***', 'user': 'ana'})"},
        // Forms and query strings.
        {"username=ana&password=pw-1&remember=1", "username=ana&password=***&remember=1"},
        {"grant_type=refresh&refresh_token=rt-1;x", "grant_type=refresh&refresh_token=***;x"},
        {"token = tk-1 ok", "token = *** ok"},
        {R"(password="p w" rest)", R"(password="***" rest)"},
        // Header lines, and the credential after Bearer in a header line.
        {"Authorization: Bearer tk-1\r\nCookie: sid=1; theme=dark\r\nAccept: */*",
         "Authorization: ***\r\nCookie: ***\r\nAccept: */*"},
        {R"({"log":"Set-Cookie: sid=1\nHost: h"})", R"({"log":"Set-Cookie: ***\nHost: h"})"},
        {"X-Auth: bearer tk-1, try again", "X-Auth: bearer ***, try again"},
        // Elsewhere "Bearer" is a word of a sentence.
        {"rejected bearer tk-1, try again", "rejected bearer tk-1, try again"},
        // The authorisation's device code and tokens; the code shown to the user stays.
        {R"({"device_code":"dc-1","user_code":"WDJB-MJHT","deviceCode":"dc-2","access_token":"at-1","expires_in":900})",
         R"({"device_code":"***","user_code":"WDJB-MJHT","deviceCode":"***","access_token":"***","expires_in":900})"},
        // Addresses lose their user information and secret query values.
        {"error following redirect for url (http://ana:pw-1@127.0.0.1:8080/api/x?access_token=at-1&year=2025)",
         "error following redirect for url (http://127.0.0.1:8080/api/x?access_token=***&year=2025)"},
        {"see https://u@[::1]:8443/a and mailto:ana@example.com", "see https://[::1]:8443/a and mailto:ana@example.com"},
        {"http://h:1/?a=1#token=tk-1", "http://h:1/?a=1#token=***"},
    };
    for (const auto& c : cases) EXPECT_EQ(redact_secrets(c.in), c.out) << c.in;
}

// Names are matched whole, in any case and spelling; a name that merely
// holds a secret's word is an ordinary one.
TEST(RedactSecrets, KeyNames) {
    for (const char* key : {"token", "Token", "accessToken", "refresh_token", "password", "smtpPassword",
                            "clientSecret", "secret", "device_code", "deviceCode", "Authorization",
                            "Proxy-Authorization", "Cookie", "set-cookie", "pass_word", "new_password"}) {
        EXPECT_TRUE(names_secret(key)) << key;
    }
    for (const char* key : {"", "user", "tok", "passwd", "secre", "clientId", "email", "user_code", "code",
                            "device", "secretaria", "token_type", "tokenExpiresAt", "passwordHint",
                            "tokens_restantes", "x-secret-y", "cookieConsent", "authorizationLevel"}) {
        EXPECT_FALSE(names_secret(key)) << key;
    }
}

// The sign-in reply in its array form carries the token first.
TEST(RedactSecrets, ArrayElementsAtSecretPlaces) {
    const std::vector<std::size_t> first{0}, second{1};
    struct Case {
        std::string in;
        const std::vector<std::size_t>& places;
        std::string out;
    } cases[] = {
        {R"(["tk-1",{"id":"x"}])", first, R"(["***",{"id":"x"}])"},
        {R"( [ 987654321 , {"id":1} ] )", first, R"( [ "***" , {"id":1} ] )"},
        {R"(["a\"b",{"token":1}])", second, R"(["a\"b","***"])"},
        {R"(["tk-1)", first, R"(["***")"},
        {R"({"token":"tk-1"})", first, R"({"token":"tk-1"})"},
        {R"("tk-1")", first, R"("tk-1")"},
        {"[]", first, "[]"},
    };
    for (const auto& c : cases) EXPECT_EQ(redact_array_elements(c.in, c.places), c.out) << c.in;
}

TEST(RedactSecrets, SecretStringsOfABody) {
    EXPECT_EQ(secret_strings(R"({"username":"ana","password":"p\"w\u00f1","confirmPassword":null,)"
                             R"("nested":[{"access_token":"at-1"}],"token":5,"detail":"{\"secret\":\"x\"}"})"),
              (std::vector<SecretString>{{"p\"w\u00f1", true}, {"at-1", false}}));
    EXPECT_TRUE(secret_strings("[1,2,3]").empty());
    EXPECT_TRUE(secret_strings(R"({"message":"password"})").empty());
    // Only the exact names tell a secret; names that hold the words do not.
    EXPECT_EQ(secret_strings(R"({"secretaria":"Marisol","token_type":"bearer","tokenExpiresAt":"2025-12-31",)"
                             R"("passwordHint":"mascota","Token":"t-1","refreshToken":"rt-2","newPassword":"n-3"})"),
              (std::vector<SecretString>{{"rt-2", false}, {"n-3", true}}));
}

class KnownSecrets : public ::testing::Test {
protected:
    void SetUp() override { forget_secrets_for_tests(); }
    void TearDown() override { forget_secrets_for_tests(); }
};

// Secrets known by value are masked wherever they stand, as they are and as
// JSON escapes them, the longer one first; values too short to be told from
// words are not kept.
TEST_F(KnownSecrets, MaskedAsTheyAreAndEscaped) {
    remember_secret("tk-live-1234");
    remember_secret("tk-live-1234-and-more");
    remember_secret("pa\"ss\\word");
    remember_secret("abc");
    remember_secret("");
    EXPECT_EQ(mask_known_secrets("session tk-live-1234 expired; tk-live-1234-and-more"), "session *** expired; ***");
    EXPECT_EQ(mask_known_secrets(R"({"detail":"pa\"ss\\word"} pa"ss\word)"), R"({"detail":"***"} ***)");
    EXPECT_EQ(mask_known_secrets("abc abcd"), "abc abcd");
    EXPECT_EQ(redact_for_page(R"(tk-live-1234 {"password":"other"})"), R"(*** {"password":"***"})");
}

// JSON strings are read decoded, also inside other strings and when cut
// off, so a value hides in no spelling; a long secret hides wherever it
// stands whole, a short one only as a value. A composed text's filter
// touches no word, even one that a kept secret spells.
TEST_F(KnownSecrets, ReadDecodedAtEveryDepth) {
    remember_secret("tk+Live/Abc==0123");
    remember_secret("backend");
    remember_secret("respaldo", SecretKind::Chosen);
    struct Case {
        std::string in, out;
    } cases[] = {
        {R"({"d":"{\"t\":\"tk\\u002BLive\\/Abc==0123\"}"})", R"({"d":"{\"t\":\"***\"}"})"},
        {R"({"d":"{\"t\":\"tk+Live\/Abc==0123)", R"({"d":"{\"t\":\"***)"},
        {R"({"d":"{\"p\":\"r\\u0065spaldo\"}","e":"r\u0065spaldo"})", R"({"d":"{\"p\":\"***\"}","e":"***"})"},
        {R"({"respaldo":1,"d":"respaldo\u0020semanal"})", R"({"***":1,"d":"***\u0020semanal"})"},
        {"backend caído", "backend caído"},
        {R"({"u":"backend"})", R"({"u":"***"})"},
    };
    for (const auto& c : cases) EXPECT_EQ(mask_known_secrets(c.in), c.out) << c.in;
    EXPECT_EQ(redact_composed(R"(Error de comunicación con el backend: "respaldo")"),
              R"(Error de comunicación con el backend: "***")");
}

TEST_F(KnownSecrets, BodiesTellTheirSecrets) {
    remember_secrets_in(R"({"username":"ana","password":"pw-sent-1","smtpPassword":"smtp-pw-2"})");
    remember_secrets_in(R"({"status":"pending","device_code":"dc-held-3","userCode":"WDJB"})");
    EXPECT_EQ(mask_known_secrets("pw-sent-1 smtp-pw-2 dc-held-3 ana WDJB"), "*** *** *** ana WDJB");
}

// The session token stays held after any number of other secrets, and so
// does every other secret the program sent.
TEST_F(KnownSecrets, TokenSentStaysKnownAfterManyOtherSecrets) {
    set_session_token(std::string("tok-session-77"));
    for (int i = 0; i < 200; ++i) remember_secret("other-secret-" + std::to_string(i));
    EXPECT_EQ(mask_known_secrets("echo tok-session-77 other-secret-0"), "echo *** ***");
    set_session_token(std::nullopt);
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

    // A secret longer than the part of a long body that is masked first is
    // still masked whole, and the excerpt goes on after it.
    text = "{\"token\":\"" + std::string(90000, 'Z') + "\",\"a\":\"" + std::string(2000, 'x') + "\"}";
    redacted = "{\"token\":\"***\",\"a\":\"" + std::string(2000, 'x');
    EXPECT_EQ(truncate_response_text(text), redacted.substr(0, 1200) + "\u2026");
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
