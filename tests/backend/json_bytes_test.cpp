// Byte content: the array of numbers 0-255 read straight into bytes and back.
#include <gtest/gtest.h>

#include <string>

#include "backend/json/json.hpp"

namespace quelvar::json {
namespace {

// The three ways in, from text, from raw bytes and from a parsed Value, must agree on the same
// array.
TEST(JsonBytes, EveryByteValueRoundTrips) {
    Bytes all;
    // The counter is an int because a uint8_t would wrap from 255 to 0 and never end the loop.
    for (int b = 0; b < 256; ++b) all.push_back(static_cast<uint8_t>(b));
    std::string text = to_json(all);
    // Twelve characters from the start and nine from the end show the form without spelling out
    // all 256 numbers.
    EXPECT_EQ(text.substr(0, 12), "[0,1,2,3,4,5");
    EXPECT_EQ(text.substr(text.size() - 9), ",254,255]");
    EXPECT_EQ(text.find(' '), std::string::npos);
    EXPECT_EQ(*from_text<Bytes>(text), all);
    EXPECT_EQ(*from_bytes<Bytes>(text), all);
    EXPECT_EQ(*from_value<Bytes>(*parse_value(text)), all);
    EXPECT_EQ(to_json(Bytes{}), "[]");
    EXPECT_EQ(to_json(Bytes{7}), "[7]");
}

// A refused number is reported at its last character: in [1,2,256] the 6 stands at column 8. A
// nested list or a map is refused before its bracket is consumed, hence column 1 for [[1]] and 0
// for {}.
TEST(JsonBytes, ReadsAnyArrayOfSmallIntegers) {
    const std::pair<const char*, const char*> cases[] = {
        {"[]", "[]"},
        {" [ ] ", "[]"},
        {"[1,2,3]", "[1,2,3]"},
        {"[ 1 ,\n2 , 3 ]", "[1,2,3]"},
        {"[0,10,100,255]", "[0,10,100,255]"},
        {"[1,2,256]", "invalid value: integer `256`, expected u8 at line 1 column 8"},
        {"[1, 2, 256]", "invalid value: integer `256`, expected u8 at line 1 column 10"},
        {"[1000]", "invalid value: integer `1000`, expected u8 at line 1 column 5"},
        {"[-1]", "invalid value: integer `-1`, expected u8 at line 1 column 3"},
        {"[1.0]", "invalid type: floating point `1.0`, expected u8 at line 1 column 4"},
        {"[2e0]", "invalid type: floating point `2.0`, expected u8 at line 1 column 4"},
        {"[01]", "invalid number at line 1 column 3"},
        {"[\"1\"]", "invalid type: string \"1\", expected u8 at line 1 column 4"},
        {"[null]", "invalid type: null, expected u8 at line 1 column 5"},
        {"[[1]]", "invalid type: sequence, expected u8 at line 1 column 1"},
        {"{}", "invalid type: map, expected a sequence at line 1 column 0"},
        {"\"abc\"", "invalid type: string \"abc\", expected a sequence at line 1 column 5"},
        {"[1,2,]", "trailing comma at line 1 column 6"},
        {"[1,2", "EOF while parsing a list at line 1 column 4"},
        {"[1,2 3]", "expected `,` or `]` at line 1 column 6"},
        {"[1,2] 3", "trailing characters at line 1 column 7"},
        {"", "EOF while parsing a value at line 1 column 0"},
    };
    for (const auto& [text, expected] : cases) {
        auto r = from_text<Bytes>(text);
        // One string stands for either result, so good and bad inputs share the table.
        EXPECT_EQ(r ? to_json(*r) : r.error().with_position(), expected) << text;
    }
}

TEST(JsonBytes, LargeContentRoundTrips) {
    Bytes big(1 << 20);
    // A fixed seed gives the same bytes in each run. The unsigned product wraps by definition, and
    // the shift takes higher bits because the lowest ones of such a generator repeat after short
    // periods.
    uint32_t x = 12345;
    for (auto& b : big) {
        x = x * 1103515245 + 12345;
        b = static_cast<uint8_t>(x >> 16);
    }
    auto back = from_bytes<Bytes>(to_json(big));
    // Stops the test before a failed result is dereferenced.
    ASSERT_TRUE(back);
    EXPECT_EQ(*back, big);
}

}  // namespace
}  // namespace quelvar::json
