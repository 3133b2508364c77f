/*
 * Pins down three independent outputs of the HTTP layer: the text for a status code, the message
 * shown for a failed request, and the built-in root certificates. The first two are compared word
 * for word with literals, so a change of wording has to be made here as well. The certificate
 * bundle is checked by its shape, a minimum number of blocks and a proper end, so that its content
 * may change without touching the test. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include <string_view>

#include "backend/http/http.hpp"
#include "backend/http/root_certificates.hpp"

namespace quelvar::http {
namespace {

// Codes with a phrase come first, then numbers from the gaps between them (306, 419, 509) and
// above them (599, 999), which must still print their number.
TEST(HttpStatusText, PrintsNumberAndReasonPhrase) {
    const std::pair<int, const char*> cases[] = {
        {300, "300 Multiple Choices"},
        {301, "301 Moved Permanently"},
        {302, "302 Found"},
        {303, "303 See Other"},
        {304, "304 Not Modified"},
        {305, "305 Use Proxy"},
        {307, "307 Temporary Redirect"},
        {308, "308 Permanent Redirect"},
        {400, "400 Bad Request"},
        {401, "401 Unauthorized"},
        {402, "402 Payment Required"},
        {403, "403 Forbidden"},
        {404, "404 Not Found"},
        {405, "405 Method Not Allowed"},
        {406, "406 Not Acceptable"},
        {407, "407 Proxy Authentication Required"},
        {408, "408 Request Timeout"},
        {409, "409 Conflict"},
        {410, "410 Gone"},
        {411, "411 Length Required"},
        {412, "412 Precondition Failed"},
        {413, "413 Payload Too Large"},
        {414, "414 URI Too Long"},
        {415, "415 Unsupported Media Type"},
        {416, "416 Range Not Satisfiable"},
        {417, "417 Expectation Failed"},
        {418, "418 I'm a teapot"},
        {421, "421 Misdirected Request"},
        {422, "422 Unprocessable Entity"},
        {423, "423 Locked"},
        {424, "424 Failed Dependency"},
        {425, "425 Too Early"},
        {426, "426 Upgrade Required"},
        {428, "428 Precondition Required"},
        {429, "429 Too Many Requests"},
        {431, "431 Request Header Fields Too Large"},
        {451, "451 Unavailable For Legal Reasons"},
        {500, "500 Internal Server Error"},
        {501, "501 Not Implemented"},
        {502, "502 Bad Gateway"},
        {503, "503 Service Unavailable"},
        {504, "504 Gateway Timeout"},
        {505, "505 HTTP Version Not Supported"},
        {506, "506 Variant Also Negotiates"},
        {507, "507 Insufficient Storage"},
        {508, "508 Loop Detected"},
        {510, "510 Not Extended"},
        {511, "511 Network Authentication Required"},
        // No phrase: printed with the placeholder.
        {306, "306 <unknown status code>"},
        {419, "419 <unknown status code>"},
        {420, "420 <unknown status code>"},
        {427, "427 <unknown status code>"},
        {430, "430 <unknown status code>"},
        {509, "509 <unknown status code>"},
        {599, "599 <unknown status code>"},
        {999, "999 <unknown status code>"},
    };
    // Each expected text starts with its own number, so a failing row can be recognised without an
    // extra message.
    for (const auto& [status, text] : cases) EXPECT_EQ(status_text(status), text);
}

// For Timeout and Connect the detail text is replaced by fixed advice.
TEST(HttpDescribeRequestError, TimeOutConnectionOrGeneralText) {
    EXPECT_EQ(describe_request_error({ErrorKind::Timeout, "error sending request for url (http://h:1/api/x)"}),
              "Tiempo de espera agotado. Verifica que el backend, el nombre y el puerto sean correctos.");
    EXPECT_EQ(describe_request_error({ErrorKind::Connect, "error sending request for url (http://h:1/api/x)"}),
              "No se pudo conectar. Verifica que el backend esté iniciado y que el puerto sea accesible.");
    // The remaining kinds tested here, Send, Redirect and Builder, share one prefix and keep the
    // detail, since it is the only hint of what went wrong.
    EXPECT_EQ(describe_request_error({ErrorKind::Send, "error sending request for url (http://h:1/api/x)"}),
              "Error de comunicación con el backend: error sending request for url (http://h:1/api/x)");
    EXPECT_EQ(describe_request_error({ErrorKind::Redirect, "error following redirect for url (http://h:1/r)"}),
              "Error de comunicación con el backend: error following redirect for url (http://h:1/r)");
    EXPECT_EQ(describe_request_error({ErrorKind::Builder, "builder error"}),
              "Error de comunicación con el backend: builder error");
}

TEST(HttpRootCertificates, TheBuiltInBundleHoldsManyRoots) {
    const std::string_view pem = root_certificates();
    size_t count = 0;
    // Searching again from at + 1 steps past the marker just found; from at itself the loop would
    // find the same one forever.
    for (size_t at = pem.find("-----BEGIN CERTIFICATE-----"); at != std::string_view::npos;
         at = pem.find("-----BEGIN CERTIFICATE-----", at + 1))
        ++count;
    // A lower bound rather than an exact count lets roots come and go.
    EXPECT_GT(count, 100u);
    // A bundle cut off in its last block would fail here, even with enough opening markers.
    EXPECT_TRUE(pem.ends_with("-----END CERTIFICATE-----\n"));
}

}  // namespace
}  // namespace quelvar::http
