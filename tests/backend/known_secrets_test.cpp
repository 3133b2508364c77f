// What the page reads of a backend's refusal once the program knows a
// secret: the secret hides in every spelling a backend writes it in, and
// nothing else is taken for one.
#include <gtest/gtest.h>

#include <string>

#include "backend/known_secrets.hpp"
#include "backend/road.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar::backend {
namespace {

class SecretSpellings : public ::testing::Test {
protected:
    void SetUp() override { forget_secrets_for_tests(); }
    void TearDown() override { forget_secrets_for_tests(); }

    static void sent_password(const std::string& password) {
        remember_secrets_in(R"({"username":"ana","password":)" + test::str(password) + R"(,"confirmPassword":null})");
    }
    // As the page gets a refusal: its "error" string, or an excerpt of a body
    // without one, through the last filter of every error text.
    static std::string as_error(std::string_view sentence) {
        return redact_composed(error_in_text(R"({"error":)" + test::str(sentence) + "}").value_or("(none)"));
    }
    static std::string as_excerpt(std::string_view body) { return redact_composed(truncate_response_text(body)); }
};

struct Case {
    std::string secret, body, shown;
};

TEST_F(SecretSpellings, PasswordsWithBlanksAtTheEnds) {
    const Case cases[] = {
        {"secreto ", R"({"detail":[{"loc":["body","password"],"input":"secreto "}]})",
         R"({"detail":[{"loc":["body","password"],"input":"***"}]})"},
        {" mariposa", R"({"detail":[{"input":" mariposa","msg":"corta"}]})",
         R"({"detail":[{"input":"***","msg":"corta"}]})"},
        // Echoed trimmed, as a validator that strips its input does.
        {" mariposa ", R"({"detail":[{"input":"mariposa"}]})", R"({"detail":[{"input":"***"}]})"},
        {"secreto ", "clave=secreto\nX-Clave: secreto ", "clave=***\nX-Clave: ***"},
    };
    for (const Case& c : cases) {
        SetUp();
        sent_password(c.secret);
        EXPECT_EQ(as_excerpt(c.body), c.shown) << c.body;
    }
}

// Python validators quote the input they refuse in single quotes.
TEST_F(SecretSpellings, SingleQuotedValues) {
    const Case cases[] = {
        {"abc",
         "1 validation error for Login\npassword\n  String should have at least 6 characters "
         "[type=string_too_short, input_value='abc', input_type=str]",
         "1 validation error for Login\npassword\n  String should have at least 6 characters "
         "[type=string_too_short, input_value='***', input_type=str]"},
        {"123456", "La clave '123456' es demasiado común", "La clave '***' es demasiado común"},
        {"contraseña", "No se aceptó 'contraseña'.", "No se aceptó '***'."},
        {"mariposa", "{'input': 'mariposa', 'loc': ('body', 'password')}",
         "{'input': '***', 'loc': ('body', 'password')}"},
        // Python's escapes, and its double quotes for a value with an apostrophe.
        {"it's \"x\"", R"(input_value='it\'s "x"')", "input_value='***'"},
        {"o'neil", R"(input_value="o'neil")", R"(input_value="***")"},
        {"contraseña", R"(input_value='contrase\xf1a')", "input_value='***'"},
        {"a\\b", R"(input_value='a\\b')", "input_value='***'"},
    };
    for (const Case& c : cases) {
        SetUp();
        sent_password(c.secret);
        EXPECT_EQ(as_error(c.body), c.shown) << c.body;
    }
}

TEST_F(SecretSpellings, FormAndPercentEncodedValues) {
    const Case cases[] = {
        {"mi clave", "Cuerpo: usuario=ana&clave=mi%20clave&recordar=si", "Cuerpo: usuario=ana&clave=***&recordar=si"},
        {"mi clave", "Cuerpo: usuario=ana&clave=mi+clave", "Cuerpo: usuario=ana&clave=***"},
        {"contraseña", "clave=contrase%C3%B1a", "clave=***"},
        {"contraseña", "clave=contrase%c3%b1a;", "clave=***;"},
        // A plus sign that is the password's own.
        {"a+b c", "clave=a%2Bb+c", "clave=***"},
        {"a+b", "clave=a+b", "clave=***"},
    };
    for (const Case& c : cases) {
        SetUp();
        sent_password(c.secret);
        EXPECT_EQ(as_error(c.body), c.shown) << c.body;
    }
}

TEST_F(SecretSpellings, SessionTokenInAnAddressQuery) {
    remember_secrets_in(R"({"token":"q7+Zx/Lm9Qa2Wb==","user":{"id":1,"username":"ana"}})");
    EXPECT_EQ(as_error("No se encontró http://10.0.0.5:8080/api/x?t=q7%2BZx%2FLm9Qa2Wb%3D%3D&y=1"),
              "No se encontró http://10.0.0.5:8080/api/x?t=***&y=1");
    EXPECT_EQ(as_error("Sesión q7%2bZx%2fLm9Qa2Wb%3d%3d vencida"), "Sesión *** vencida");
}

// Members whose names merely hold the words of secrets carry ordinary values.
TEST_F(SecretSpellings, OrdinaryWordsUnderSecretLikeNames) {
    remember_secrets_in(R"({"error":"La usuaria Marisol no puede ver clientes","secretaria":"Marisol"})");
    remember_secrets_in(R"({"token":"tk-9f8e7d6c5b4a","token_type":"bearer","tokenExpiresAt":"2025-12-31",)"
                        R"("user":{"id":1}})");
    remember_secrets_in(R"({"passwordHint":"mascota","cookieConsent":"aceptado","device_name":"Caja 2"})");
    for (const char* sentence :
         {"La usuaria Marisol no puede ver clientes", "El esquema bearer no se admite aquí",
          "La sesión vence el 2025-12-31", "Pista: mascota", "Estado: aceptado", "Caja 2 sin conexión"}) {
        EXPECT_EQ(as_error(sentence), sentence);
    }
    // The values held by their exact names still hide.
    EXPECT_EQ(as_error("Token tk-9f8e7d6c5b4a revocado"), "Token *** revocado");
}

// The whole road: a refused sign-in echoes the password typed, in Python's
// quotes, with a blank at its end.
TEST_F(SecretSpellings, RefusedSignInDoesNotShowThePassword) {
    fake::FakeBackend backend;
    backend.on(
        "POST", "/api/auth/login",
        fake::Reply::json(R"({"error":"[type=string_too_short, input_value='secreto ', input_type=str]"})", 422));
    const std::string input = test::obj({{"username", test::str("ana")}, {"password", test::str("secreto ")}});
    const auto answer = test::call("login", test::obj({{"url", test::str(backend.base_url())}, {"input", input}}));
    EXPECT_EQ(answer, test::err("[type=string_too_short, input_value='***', input_type=str]"));
}

}  // namespace
}  // namespace quelvar::backend
