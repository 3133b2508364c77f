#include <gtest/gtest.h>

#include "backend/json/json.hpp"
#include "backend/text.hpp"

namespace quelvar {
namespace {

TEST(LossyUtf8, ReplacesEachInvalidSequence) {
    struct Case {
        std::string in, out;
    } cases[] = {
        {"abc", "abc"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
        {"a\xff" "b", "a\xEF\xBF\xBD" "b"},
        {"\xc3", "\xEF\xBF\xBD"},                       // cut-off sequence at the end
        {"\xe2\x82" "x", "\xEF\xBF\xBD" "x"},           // truncated three-byte sequence is one replacement
        {"\xed\xa0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogates are not UTF-8
        {"\xc0\xaf", "\xEF\xBF\xBD\xEF\xBF\xBD"},       // overlong
    };
    for (const auto& c : cases) EXPECT_EQ(json::lossy_utf8(c.in), c.out);
}

TEST(TrimUnicode, BothEnds) {
    EXPECT_EQ(trim_unicode("  a b \t\n"), "a b");
    EXPECT_EQ(trim_unicode("\u3000\u00a0x\u2028"), "x");
    EXPECT_EQ(trim_unicode("\u00e9"), "\u00e9");
    EXPECT_EQ(trim_unicode(" \xff "), "\xff");
    EXPECT_EQ(trim_unicode(""), "");
}

}  // namespace
}  // namespace quelvar
