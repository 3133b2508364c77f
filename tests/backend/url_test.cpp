#include "backend/url.hpp"

#include <gtest/gtest.h>

namespace quelvar {
namespace {

struct ServerCase {
    const char* input;
    const char* answer;  // the base when accepted, else the error text
    bool accepted;
};

constexpr const char* kNoScheme = "La conexión debe utilizar HTTP o HTTPS";
constexpr const char* kNoPort = "La URL debe incluir el puerto de la API";
constexpr const char* kCredentials = "La URL no debe incluir credenciales";
constexpr const char* kPath = "La URL base no debe incluir una ruta";
constexpr const char* kQuery = "La URL base no debe incluir consulta ni fragmento";

TEST(ParseServerUrl, AcceptsOrRefusesEachAddressForm) {
    const ServerCase cases[] = {
        {"http://192.168.1.20:8080", "http://192.168.1.20:8080", true},
        {"  http://192.168.1.20:8080/  ", "http://192.168.1.20:8080", true},
        {"\t\n http://192.168.1.20:8080/\u3000\u00a0", "http://192.168.1.20:8080", true},  // Unicode blanks
        {"HTTP://SERVIDOR.Oficina.LOCAL:8080", "http://servidor.oficina.local:8080", true},
        {"https://backend.example:8443/", "https://backend.example:8443", true},
        {"http://servidor:443", "http://servidor:443", true},
        {"https://servidor:80", "https://servidor:80", true},
        {"http://[::1]:8080", "http://[::1]:8080", true},
        {"http://[0:0:0:0:0:0:0:1]:8080/", "http://[::1]:8080", true},
        {"http://bücher.example:9000", "http://xn--bcher-kva.example:9000", true},
        {"http://0x7f.1:8080", "http://127.0.0.1:8080", true},  // IPv4 number forms are normalised
        {"http://:@servidor:8080", "http://servidor:8080", true},  // empty credentials are dropped
        {"http://servidor:08080", "http://servidor:8080", true},

        {"http://192.168.1.20:80", kNoPort, false},
        {"https://192.168.1.20:443", kNoPort, false},
        {"http://192.168.1.20", kNoPort, false},
        {"http://192.168.1.20:", kNoPort, false},
        {"localhost:8080", kNoScheme, false},  // parses with "localhost" as its scheme
        {"servidor:8080", kNoScheme, false},
        {"ftp://192.168.1.20:2121", kNoScheme, false},
        {"ws://192.168.1.20:8080", kNoScheme, false},
        {"http://admin@192.168.1.20:8080", kCredentials, false},
        {"http://:secreto@192.168.1.20:8080", kCredentials, false},
        {"http://admin:secreto@192.168.1.20:8080", kCredentials, false},
        {"http://192.168.1.20:8080/api", kPath, false},
        {"http://192.168.1.20:8080//", kPath, false},
        {"http://192.168.1.20:8080/?", kQuery, false},
        {"http://192.168.1.20:8080?", kQuery, false},
        {"http://192.168.1.20:8080/?a=1", kQuery, false},
        {"http://192.168.1.20:8080/#", kQuery, false},
        {"http://192.168.1.20:8080#inicio", kQuery, false},

        {"192.168.1.20:8080", "URL inválida: relative URL without a base", false},
        {"", "URL inválida: relative URL without a base", false},
        {"   ", "URL inválida: relative URL without a base", false},
        {"/api/health", "URL inválida: relative URL without a base", false},
        {"http://192.168.1.20:65536", "URL inválida: invalid port number", false},
        {"http://192.168.1.20:99999999999999999999", "URL inválida: invalid port number", false},
        {"http://192.168.1.20:80a", "URL inválida: invalid port number", false},
        {"http://:8080", "URL inválida: empty host", false},
        {"http://", "URL inválida: empty host", false},
        {"http://usuario@:8080", "URL inválida: empty host", false},
        {"http://256.1.1.1:8080", "URL inválida: invalid IPv4 address", false},
        {"http://1.2.3.4.5:8080", "URL inválida: invalid IPv4 address", false},
        {"http://1.2.3.09:8080", "URL inválida: invalid IPv4 address", false},
        {"http://[::1:8080", "URL inválida: invalid IPv6 address", false},
        {"http://[1:2:3:4:5:6:7:8:9]:8080", "URL inválida: invalid IPv6 address", false},
        {"http://[::1]x:8080", "URL inválida: invalid IPv6 address", false},
        {"http://serv idor:8080", "URL inválida: invalid domain character", false},
        {"http://serv%zzidor:8080", "URL inválida: invalid domain character", false},
        {"http://xn--a:8080", "URL inválida: invalid international domain name", false},
        {"http://a\xe2\x80\x8d" "b:8080", "URL inválida: invalid international domain name", false},  // ZWJ
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto result = parse_server_url(c.input);
        ASSERT_EQ(result.ok(), c.accepted) << (result.ok() ? result->base : result.error());
        if (c.accepted) EXPECT_EQ(result->base, c.answer);
        else EXPECT_EQ(result.error(), c.answer);
    }
}

TEST(ParseServerUrl, GivesSchemeHostAndPortApart) {
    auto v4 = parse_server_url("HTTPS://Servidor.Local:8443/");
    ASSERT_TRUE(v4.ok());
    EXPECT_EQ(v4->scheme, "https");
    EXPECT_EQ(v4->host, "servidor.local");
    EXPECT_EQ(v4->port, 8443);

    auto v6 = parse_server_url("http://[fe80::1:0:0:0:2]:8080");
    ASSERT_TRUE(v6.ok());
    EXPECT_EQ(v6->host, "[fe80:0:0:1::2]");  // the first longest zero run is compressed
    EXPECT_EQ(v6->base, "http://[fe80:0:0:1::2]:8080");
}

TEST(ParseUrl, WritesTheStandardSerialisation) {
    struct Case {
        const char* input;
        const char* href;
    };
    const Case cases[] = {
        {"https://login.example.com", "https://login.example.com/"},
        {"HTTPS://Login.Example.COM/Ruta/../oauth?x=1#frag", "https://login.example.com/oauth?x=1#frag"},
        {"https://h/a b/<c>?d e'f#g h`", "https://h/a%20b/%3Cc%3E?d%20e%27f#g%20h%60"},
        {"https://h/{a}^|`?{a}^|`", "https://h/%7Ba%7D%5E|%60?{a}^|`"},
        {"sc://h/x?d e'f", "sc://h/x?d%20e'f"},  // the apostrophe is encoded for special schemes only
        {"https://us er:pa@ss@h/", "https://us%20er:pa%40ss@h/"},
        {"https://h/caf\xc3\xa9", "https://h/caf%C3%A9"},
        {"https://h\\x\\y", "https://h/x/y"},
        {"https:h/x", "https://h/x"},
        {"https:////h/x", "https://h/x"},
        {"https://h/./a/%2e/b/%2E%2e/c", "https://h/a/c"},
        {" \x01https://h/\x1f ", "https://h/"},
        {"ht\ttps://h/\nx", "https://h/x"},
        {"https://[::ffff:192.168.0.1]/", "https://[::ffff:c0a8:1]/"},
        {"https://[1:0:0:2::3:0]/", "https://[1::2:0:0:3:0]/"},
        {"https://0300.0250.1.1/", "https://192.168.1.1/"},
        {"https://3232235777/", "https://192.168.1.1/"},
        {"https://192.168.257/", "https://192.168.1.1/"},
        {"https://example.com./", "https://example.com./"},
        {"https://EXAMPLE.xn--p1ai/", "https://example.xn--p1ai/"},
        {"https://\xef\xbd\x85xample.com/", "https://example.com/"},  // full-width letter mapped
        {"mailto:Ana@Example.com", "mailto:Ana@Example.com"},
        {"localhost:8080", "localhost:8080"},
        {"foo://Host:21/p", "foo://Host:21/p"},
        {"file:///C:/datos/../x", "file:///C:/x"},
        {"file://localhost/etc", "file:///etc"},
        {"ftp://h:21/", "ftp://h/"},
        {"wss://h:443/", "wss://h/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto url = parse_url(c.input);
        ASSERT_TRUE(url.ok()) << url.error();
        EXPECT_EQ(url->href, c.href);
    }
}

TEST(ParseUrl, KeepsTheComponentsApart) {
    auto url = parse_url("https://ana:clave@Example.com:8443/a/b?x=1&y#sec");
    ASSERT_TRUE(url.ok());
    EXPECT_EQ(url->scheme, "https");
    EXPECT_EQ(url->username, "ana");
    EXPECT_EQ(url->password, "clave");
    EXPECT_EQ(url->host, "example.com");
    EXPECT_EQ(url->port, 8443);
    EXPECT_EQ(url->path, "/a/b");
    EXPECT_EQ(url->query, "x=1&y");
    EXPECT_EQ(url->fragment, "sec");
    EXPECT_TRUE(url->has_host);

    auto opaque = parse_url("localhost:8080");
    ASSERT_TRUE(opaque.ok());
    EXPECT_EQ(opaque->scheme, "localhost");
    EXPECT_FALSE(opaque->has_host);
    EXPECT_EQ(opaque->path, "8080");
    EXPECT_FALSE(opaque->port.has_value());
}

TEST(ParseAuthorizationUrl, AcceptsOnlyHttpsWithAHost) {
    struct Case {
        const char* input;
        const char* answer;
        bool accepted;
    };
    const Case cases[] = {
        {"  https://login.example.com/oauth2/authorize?client_id=a b&x=1 ",
         "https://login.example.com/oauth2/authorize?client_id=a%20b&x=1", true},
        {"HTTPS://LOGIN.EXAMPLE.COM", "https://login.example.com/", true},
        {"https://10.0.0.1:8443/x", "https://10.0.0.1:8443/x", true},
        {"http://login.example.com/", "La URL de autorización debe utilizar HTTPS.", false},
        {"mailto:a@b.c", "La URL de autorización debe utilizar HTTPS.", false},
        {"autorizar", "La URL de autorización no es válida: relative URL without a base", false},
        {"https://", "La URL de autorización no es válida: empty host", false},
        {"https://h:70000/", "La URL de autorización no es válida: invalid port number", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        auto result = parse_authorization_url(c.input);
        ASSERT_EQ(result.ok(), c.accepted) << (result.ok() ? *result : result.error());
        EXPECT_EQ(result.ok() ? *result : result.error(), c.answer);
    }
}

TEST(FormEncode, KeepsUnreservedAndEncodesTheRest) {
    EXPECT_EQ(form_encode("AZaz09*-._"), "AZaz09*-._");
    EXPECT_EQ(form_encode("a b"), "a+b");
    EXPECT_EQ(form_encode("~!'()&=+/?#%"), "%7E%21%27%28%29%26%3D%2B%2F%3F%23%25");
    EXPECT_EQ(form_encode("Pérez Ñ"), "P%C3%A9rez+%C3%91");
    EXPECT_EQ(form_encode(std::string("\0\n", 2)), "%00%0A");
    EXPECT_EQ(form_encode(""), "");
}

}  // namespace
}  // namespace quelvar
