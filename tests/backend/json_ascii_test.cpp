#include <gtest/gtest.h>

#include <string>

#include "backend/json/api.hpp"
#include "backend/json/utf8.hpp"

namespace quelvar::json {
namespace {

// Valid characters beyond ASCII become their escapes (a pair beyond the
// basic plane); bytes of no valid sequence stay as they are.
TEST(AsciiJson, EscapesEveryValidCharacterBeyondAscii) {
    const struct {
        std::string in, out;
    } cases[] = {
        {R"(["plain \"q\" \\ \u00f1"])", R"(["plain \"q\" \\ \u00f1"])"},
        {"[\"año\",\"€5\"]", R"(["a\u00f1o","\u20ac5"])"},
        {"{\"ñ\":\"😀\"}", R"({"\u00f1":"\ud83d\ude00"})"},
        // The highest of each length: every bit of the lead byte counts.
        {"\"\xdf\xbf\xef\xbf\xbd\xf4\x8f\xbf\xbf\"", R"("\u07ff\ufffd\udbff\udfff")"},
        {"\"\xff\"", "\"\xff\""},                          // no character begins here
        {"\"\xc3\"", "\"\xc3\""},                          // cut short
        {"\"\xc0\xaf\"", "\"\xc0\xaf\""},                  // overlong
        {"\"\xed\xa0\x80\"", "\"\xed\xa0\x80\""},          // a lone surrogate
        {"\"\xf4\x90\x80\x80\"", "\"\xf4\x90\x80\x80\""},  // beyond U+10FFFF
    };
    for (const auto& c : cases) EXPECT_EQ(ascii_json(c.in), c.out) << c.in;
}

TEST(AsciiJson, ThePageReadsTheSameValue) {
    const std::string text = "{\"clientes\":[{\"nombre\":\"Ñandú & Cía. — 北京 😀\",\"rfc\":\"ÑAÑ010101AAA\"}],\"n\":1}";
    const std::string ascii = ascii_json(text);
    EXPECT_FALSE(beyond_ascii(ascii));
    EXPECT_TRUE(beyond_ascii(text));
    EXPECT_EQ(to_json(*parse_value(ascii)), to_json(*parse_value(text)));
}

}  // namespace
}  // namespace quelvar::json
