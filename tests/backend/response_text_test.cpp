// Excerpts and failed-status texts of the label-driven road.
#include <gtest/gtest.h>

#include "backend/road.hpp"

namespace quelvar::backend {
namespace {

std::string repeat(std::string_view unit, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += unit;
    return s;
}

TEST(TruncateResponseText, CountsCodePointsAndMarksCuts) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"", ""},
        {" \r\n\t ", ""},
        {"  Error interno \n", "Error interno"},
        {repeat("a", 1200), repeat("a", 1200)},
        {"  \n" + repeat("a", 1200) + "\r\n ", repeat("a", 1200)},
        {repeat("a", 1201), repeat("a", 1200) + "\u2026"},
        {repeat("a", 1500), repeat("a", 1200) + "\u2026"},
        {repeat("\u00e9", 1200), repeat("\u00e9", 1200)},  // 2,400 bytes, 1,200 characters
        {repeat("\u00e9", 1201), repeat("\u00e9", 1200) + "\u2026"},
        {"\u00a0\u3000texto\u2029", "texto"},  // Unicode blanks, not only ASCII ones
    };
    for (const auto& c : cases) EXPECT_EQ(truncate_response_text(c.in), c.out) << c.in.substr(0, 40);
}

http::Response reply(int status, std::string body) {
    http::Response r;
    r.status = status;
    r.body = std::move(body);
    return r;
}

TEST(DescribeResponseError, ErrorMemberOrLabelStatusAndExcerpt) {
    const std::string label = "Los pendientes";
    struct Case {
        int status;
        std::string body, out;
    } cases[] = {
        {403, R"({"error":"Acceso denegado"})", "Acceso denegado"},
        {403, R"({"error":""})", ""},
        {403, R"( {"error":"Con espacios"} )", "Con espacios"},
        {403, R"({"error":42})", "Los pendientes respondió con HTTP 403 Forbidden: {\"error\":42}"},
        {403, R"({"mensaje":"x"})", "Los pendientes respondió con HTTP 403 Forbidden: {\"mensaje\":\"x\"}"},
        {500, "Error interno", "Los pendientes respondió con HTTP 500 Internal Server Error: Error interno"},
        {404, "", "Los pendientes respondió con HTTP 404 Not Found"},
        {404, "  \n ", "Los pendientes respondió con HTTP 404 Not Found"},
        {599, "x", "Los pendientes respondió con HTTP 599 <unknown status code>: x"},
        {500, R"(["error"])", "Los pendientes respondió con HTTP 500 Internal Server Error: [\"error\"]"},
    };
    for (const auto& c : cases) EXPECT_EQ(describe_response_error(reply(c.status, c.body), label), c.out) << c.body;
}

TEST(DescribeResponseError, UnreadableBodyCountsAsEmpty) {
    auto r = reply(502, "partial");
    r.body_error = http::Error{http::ErrorKind::Body, "error decoding response body"};
    EXPECT_EQ(describe_response_error(r, "El cierre de sesión"), "El cierre de sesión respondió con HTTP 502 Bad Gateway");
}

TEST(CheckMonth, AcceptsOneToTwelve) {
    for (int m : {0, 13, 200, 255}) {
        auto r = check_month(static_cast<std::uint8_t>(m));
        ASSERT_FALSE(r) << m;
        EXPECT_EQ(r.error(), "El mes debe estar entre 1 y 12");
    }
    for (int m : {1, 7, 12}) EXPECT_TRUE(check_month(static_cast<std::uint8_t>(m))) << m;
}

}  // namespace
}  // namespace quelvar::backend
