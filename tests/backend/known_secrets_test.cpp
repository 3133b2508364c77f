// What the page reads of a backend's refusal once the program knows a
// secret: the secret hides in every spelling a backend writes it in, and
// nothing else is taken for one.
#include <gtest/gtest.h>

#include <functional>
#include <span>
#include <string>

#include "backend/known_secrets.hpp"
#include "backend/road.hpp"
#include "fixtures/app_call.hpp"
#include "fixtures/fake_backend.hpp"

namespace quelvar::backend {
namespace {

// A text as the page is shown it once `before` has run: `shown`, or the text
// itself when that is empty.
struct Seen {
    std::string name;
    std::function<void()> before;
    std::string text, shown;
};

class SecretSpellings : public ::testing::Test {
protected:
    // Each case in a fresh book, as the backend's "error" and as an excerpt.
    void expect_each(std::span<const Seen> cases) {
        for (const Seen& c : cases) {
            SCOPED_TRACE(c.name);
            SetUp();
            c.before();
            const std::string& shown = c.shown.empty() ? c.text : c.shown;
            EXPECT_EQ(as_error(c.text), shown);
            EXPECT_EQ(as_excerpt(c.text), shown);
        }
    }

    void SetUp() override { forget_secrets_for_tests(); }
    void TearDown() override { forget_secrets_for_tests(); }

    static void sent_password(const std::string& password) {
        remember_secrets_in(R"({"username":"ana","password":)" + test::str(password) + R"(,"confirmPassword":null})");
    }
    // A reply that lists `count` members of that name, each with its own
    // value of 8 characters or more.
    static void learnt_members(std::string_view name, int count) {
        std::string body = "[";
        for (int i = 0; i < count; ++i) {
            body += std::string(i ? "," : "") + "{\"" + std::string(name) + "\":\"$2b$10$valor" + std::to_string(i) + "\"}";
        }
        learn_secrets_in(body + "]");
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
    // A long value too: a short one would hide only where it stands whole.
    remember_secrets_in(R"({"secretaria":"Marisol Pérez"})");
    for (const char* sentence :
         {"La usuaria Marisol no puede ver clientes", "Avise a Marisol Pérez", "El esquema bearer no se admite aquí",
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

// A long secret of quote marks and backslashes, echoed in the quotes it is
// made of: its own spelling also runs from the echo's opening quote into the
// escapes, which is no place of it, so the quotes stay around the mask. The
// fuzz target once aborted on these ({"input":***"}).
TEST_F(SecretSpellings, LongSecretsOfQuotesAndBackslashesLeaveTheQuotesAroundTheMask) {
    struct Quoted {
        std::string secret;
        SecretKind kind;
        std::string body, shown;
    };
    const Quoted cases[] = {
        {R"("\"\\\"\)", SecretKind::Chosen, R"({"input":"\"\\\"\\\\\\\"\\"})", R"({"input":"***"})"},
        {R"("\"\\\"\)", SecretKind::Machine, R"({"input":"\"\\\"\\\\\\\"\\"})", R"({"input":"***"})"},
        {R"('\'\\\'\)", SecretKind::Chosen, R"(input_value='\'\\\'\\\\\\\'\\', x)", "input_value='***', x"},
    };
    for (const Quoted& c : cases) {
        SetUp();
        remember_secret(c.secret, c.kind);
        EXPECT_EQ(mask_known_secrets(c.body), c.shown) << c.secret;
    }
}

// A short secret hides only as a value of its own; the JSON a Python string
// holds is read with the string's escapes, so its own colons and quotes are
// no value, whatever the secret spells (here " :\ ", trimmed ":\", against
// the raw \":\" of the inner JSON).
TEST_F(SecretSpellings, JsonHeldInAPythonStringKeepsItsOwnQuotes) {
    remember_secrets_in(R"({"username":"ana","password":" :\\ "})");
    const std::string body =
        R"({'detail': '{"detail":"{\\"detail\\":\\"X-Clave-Usuario:  :\\\\\\\\ \\r\\n\\"}"}', 'status': 422})";
    EXPECT_EQ(mask_known_secrets(body),
              R"({'detail': '{"detail":"{\\"detail\\":\\"X-Clave-Usuario:  *** \\r\\n\\"}"}', 'status': 422})");
}

// The held secrets against what replies list, and every spelling of a long
// one wherever it stands whole.

TEST_F(SecretSpellings, HeldSecretsHideWhereverTheyStandWhole) {
    const auto session = [] { remember_secret("tk-Sesion-4f9a8b7c"); };
    const Seen cases[] = {
        {"a refusal listing 64 passwords", [] {
             sent_password("Zq9-oficina-77");
             learnt_members("password", 64);
         }, "La clave Zq9-oficina-77 ya se usó antes", "La clave *** ya se usó antes"},
        {"a 401 listing 64 tokens", [&] {
             session();
             begin_command_secrets();
             learnt_members("token", 64);
         }, "Token tk-Sesion-4f9a8b7c inválido", "Token *** inválido"},
        {"a user list of 70 password hashes, then the next refusal", [] {
             sent_password("Zq9-oficina-77");
             begin_command_secrets();
             learnt_members("password", 70);
             begin_command_secrets();
         }, "Zq9-oficina-77: clave incorrecta", "***: clave incorrecta"},
        {"an ordinary word, a later command", [] {
             sent_password("mariposa");
             begin_command_secrets();
         }, "La clave mariposa no es válida", "La clave *** no es válida"},
        {"words with blanks", [] { sent_password("mi perro fido"); }, "No aceptamos mi perro fido.",
         "No aceptamos ***."},
        {"an application password in four groups", [] {
             remember_secrets_in(R"({"smtpHost":"smtp.x.com","smtpPassword":"abcd efgh ijkl mnop"})");
         }, "SMTP 535: abcd efgh ijkl mnop no aceptada para a@x.mx", "SMTP 535: *** no aceptada para a@x.mx"},
        {"a blank at its end, echoed trimmed", [] { sent_password("Zq9-oficina-77 "); },
         "Clave rechazada: Zq9-oficina-77.", "Clave rechazada: ***."},
        {"a token percent-encoded twice", [] { remember_secret("q7+Zx/Lm9Qa2Wb=="); },
         "Ve a /login?next=%2Fapi%2Fy%3Fsid%3Dq7%252BZx%252FLm9Qa2Wb%253D%253D", "Ve a /login?next=%2Fapi%2Fy%3Fsid%3D***"},
        {"HTML character references", [] { sent_password("clave&\"segura'9"); },
         "<p>clave&amp;&quot;segura&#x27;9</p>", "<p>***</p>"},
        {"every character a reference", [] { sent_password("mariposa"); },
         "<b>&#109;&#97;&#114;&#105;&#112;&#111;&#115;&#97;</b>", "<b>***</b>"},
        {"between tags", [] { sent_password("mariposa"); }, "<pre>mariposa</pre>", "<pre>***</pre>"},
        {"decomposed", [] { sent_password("contrase\u00f1a"); }, "Clave: contrasen\u0303a no sirve",
         "Clave: *** no sirve"},
        {"after user: without a scheme", [] { sent_password("mariposa"); }, "ana:mariposa@smtp.x.com",
         "ana:***@smtp.x.com"},
        {"the old token after sign-out", [&] {
             session();
             forget_passwords();
             begin_command_secrets();
         }, "Token tk-Sesion-4f9a8b7c vencido", "Token *** vencido"},
    };
    expect_each(cases);
}

// Nothing that is not a held secret standing whole changes: a short
// password in a sentence, one of an earlier command or a signed-out session,
// a member whose name merely holds a secret's word, a short token inside a
// word or number.
TEST_F(SecretSpellings, OrdinaryTextsComeBackAsTheyWere) {
    const Seen cases[] = {
        {"a short password with a mark", [] { sent_password("mayo."); }, "No hay declaraciones de mayo.", ""},
        {"a short password inside a date", [] { sent_password("12-05"); }, "Vence el 2025-12-05", ""},
        {"a greeting", [] { sent_password("Hola!"); }, "¡Hola! No hay pendientes.", ""},
        {"digits in a sentence", [] { sent_password("740219"); }, "Folio 740219 registrado", ""},
        {"short passwords of an earlier command", [] {
             for (const char* p : {"mayo", "2025", "1"}) sent_password(p);
             begin_command_secrets();
         }, R"({"mes":"mayo","anio":"2025","id":"1","ids":[1,2]})", ""},
        {"a password of a signed-out session", [] {
             sent_password("mariposa");
             forget_passwords();
             begin_command_secrets();
         }, "La mariposa monarca", ""},
        {"names holding a secret's word", [] {}, R"(secretaria=Marisol, "token_type": "bearer", )"
                                                 R"({"passwordHint":"mascota"}, tokens_restantes=0)", ""},
        {"a short token inside a word", [] { learn_secrets_in(R"({"token":"abcd"})"); }, "abcdario", ""},
        {"a short token inside a number", [] { learn_secrets_in(R"({"token":"2024"})"); }, "folio 120245", ""},
    };
    expect_each(cases);
}

// A whole token is bordered by what is no letter, mark or digit by Unicode's
// classes: Spanish punctuation and quotes, blanks of every width, symbols,
// emoji and U+FFFD border one; letters beyond ASCII join it.
TEST_F(SecretSpellings, NeighboursBeyondAsciiBorderATokenLettersJoinIt) {
    const std::string secret = "Zq9-oficina-77";
    const std::pair<std::string, std::string> borders[] = {
        {"\u00ab", "\u00bb"}, {"\u201c", "\u201d"}, {"\u2018", "\u2019"}, {"\u00a1", "!"}, {"\u00bf", "?"},
        {"\u00a0", "\u00a0"}, {"\u2014", "\u2026"}, {"\u2022", "\u00b0"}, {"\u300c", "\u300d"},
        {"\u3000", "\u3000"}, {"\u200b", "\u200b"}, {"\U0001F511", "\U0001F512"}, {"\ufffd", "\ufffd"},
        {"\u2028", "\u00b7"}, {"\u00bd", "\u00ae"}
    };
    for (const auto& [before, after] : borders) {
        SetUp();
        sent_password(secret);
        const std::string shown = "La clave " + before + secret + after + " no es v\u00e1lida";
        EXPECT_EQ(as_error(shown), "La clave " + before + "***" + after + " no es v\u00e1lida") << before;
        EXPECT_EQ(as_excerpt(shown), "La clave " + before + "***" + after + " no es v\u00e1lida") << before;
    }
    SetUp();
    sent_password("\u00f1and\u00fa-Zq9-77");
    EXPECT_EQ(as_error("Clave \u00f1and\u00fa-Zq9-77 rechazada"), "Clave *** rechazada");
    // Letters of any script, and marks, join the word the secret is part of.
    for (const char* joined : {"\u00f1", "\u00e9", "\u0436", "\u4e2d", "a\u0301", "\u0663"}) {
        SetUp();
        sent_password(secret);
        const std::string word = std::string(joined) + secret + " y " + secret + joined;
        EXPECT_EQ(as_error(word), word) << joined;
    }
}

// Spellings that are decodings read in one step each, every one read again
// with every reader: HTML's named references (the whole set, in its case),
// '+' for a blank without any %XX, a form value escaped once more, Python
// bytes, JSON inside HTML-escaped or percent-encoded text.
TEST_F(SecretSpellings, EveryDecodingIsReadWithEveryReader) {
    const auto token = [] { remember_secret("q7+Zx/Lm3kPa9Wd2"); };
    const Seen cases[] = {
        {"a named reference beyond six", [] { sent_password("contrase\u00f1a-2024"); },
         "Clave contrase&ntilde;a-2024 vencida", "Clave *** vencida"},
        {"a named reference in capitals", [] { sent_password("clave&segura-9x"); }, "<p>clave&AMP;segura-9x</p>",
         "<p>***</p>"},
        {"a name read without its semicolon", [] { sent_password("contrase\u00f1a-2024"); },
         "<p>contrase&ntildea-2024</p>", "<p>***</p>"},
        {"a long name", [] { sent_password("\u2249-clave-9x7"); }, "<p>&NotTildeTilde;-clave-9x7</p>",
         "<p>***</p>"},
        {"'+' for blanks, no %XX", [] { sent_password("mi clave secreta"); }, "Cuerpo recibido: mi+clave+secreta",
         "Cuerpo recibido: ***"},
        {"a form value escaped once more", [] { sent_password("mi clave secreta"); },
         "next=%2Fbuscar%3Fq%3Dmi%2Bclave%2Bsecreta", "next=%2Fbuscar%3Fq%3D***"},
        {"Python bytes, UTF-8 as \\x", [] { sent_password("contrase\u00f1a-2024"); },
         R"(body=b'contrase\xc3\xb1a-2024')", "body=b'***'"},
        {"Python bytes with a backslash", [] { sent_password("Zq9\\oficina-77"); }, R"(Recibido: b'Zq9\\oficina-77')",
         "Recibido: b'***'"},
        {"Python bytes in double quotes", [] { sent_password("it's-Zq9-77"); }, R"(Recibido: b"it's-Zq9-\x377")",
         "Recibido: b\"***\""},
        {"JSON in an HTML page", token, R"(<pre>{&quot;sid&quot;: &quot;q7+Zx\/Lm3kPa9Wd2&quot;}</pre>)",
         R"(<pre>{&quot;sid&quot;: &quot;***&quot;}</pre>)"},
        {"a \\u escape in JSON in an HTML page", [] { sent_password("contrase\u00f1a-2024"); },
         R"(<pre>{&quot;clave&quot;: &quot;contrase\u00f1a-2024&quot;}</pre>)",
         R"(<pre>{&quot;clave&quot;: &quot;***&quot;}</pre>)"},
        {"JSON in a query", token, "state=%7B%22sid%22%3A%20%22q7%2BZx%5C%2FLm3kPa9Wd2%22%7D",
         "state=%7B%22sid%22%3A%20%22***%22%7D"},
        {"an address in an HTML attribute", token, R"(<a href="/x?a=1&amp;sid=q7%2BZx%2FLm3kPa9Wd2">ir</a>)",
         R"(<a href="/x?a=1&amp;sid=***">ir</a>)"},
    };
    expect_each(cases);
}

// A refusal read to its head ends where the head ends: a secret cut there
// hides the part the head shows, and nothing else is taken for one.
TEST_F(SecretSpellings, AHeadCutInsideASecretHidesWhatItShows) {
    sent_password("Zq9-oficina-77");
    EXPECT_EQ(mask_known_secrets("HTTP 500: Zq9-ofic", true), "HTTP 500: ***");
    EXPECT_EQ(mask_known_secrets(R"({"error":"Clave \u005Aq9-ofi)", true), R"({"error":"Clave ***)");
    EXPECT_EQ(mask_known_secrets("Clave Zq9%2Dofi", true), "Clave ***");
    // Whole, the same text is no secret; nor is a cut inside a longer word.
    EXPECT_EQ(mask_known_secrets("HTTP 500: Zq9-ofic", false), "HTTP 500: Zq9-ofic");
    EXPECT_EQ(mask_known_secrets("HTTP 500: xZq9-ofic", true), "HTTP 500: xZq9-ofic");
}

// A short password is masked where it stands as a whole value in its own
// command's reply, and there alone.
TEST_F(SecretSpellings, ShortPasswordsHideAsValuesOfTheirOwnReply) {
    sent_password("1234");
    const std::string body = R"({"detail":[{"loc":["body","password"],"input":"1234"}],"folio":"12345"})";
    const std::string masked = R"({"detail":[{"loc":["body","password"],"input":"***"}],"folio":"12345"})";
    EXPECT_EQ(as_excerpt(body), masked);
    begin_command_secrets();
    EXPECT_EQ(as_excerpt(body), body);
}

}  // namespace
}  // namespace quelvar::backend
