// A downloaded body read while it arrives: its bytes when it is an array of
// bytes written tight, and otherwise its text as it came, so that the reader
// judges it as it judges any reply. Wherever the pieces are cut.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/http/byte_array_sink.hpp"
#include "backend/json/json.hpp"

namespace quelvar::http {
namespace {

TEST(ByteArraySink, TightArraysGiveTheirBytesAndAnyOtherBodyItsTextHoweverItIsCut) {
    std::vector<std::uint8_t> every(256);
    for (int b = 0; b < 256; ++b) every[std::size_t(b)] = std::uint8_t(255 - b);
    const struct {
        std::string body;
        bool tight;
    } cases[] = {
        {"[]", true},
        {"[0]", true},
        {json::to_json(every), true},
        {"", false},
        {"[", false},
        {"[1,2", false},
        {"[1,", false},
        {"[1,]", false},
        {"[,1]", false},
        {"[01]", false},
        {"[7,00]", false},
        {"[256]", false},
        {"[25,2550]", false},
        {"[1.5]", false},
        {"[-1]", false},
        {"[1e2]", false},
        {" [1]", false},
        {"[1 ,2]", false},
        {"[1]\n", false},
        {"[][1]", false},
        {"[1][2]", false},
        {R"({"content":[1]})", false},
        {"[1,\xff]", false},
    };
    for (const auto& c : cases) {
        // Cut once at every place, and into pieces of one character.
        std::vector<std::vector<std::string>> cuttings;
        for (std::size_t at = 0; at <= c.body.size(); ++at) cuttings.push_back({c.body.substr(0, at), c.body.substr(at)});
        std::vector<std::string> singles;
        for (char ch : c.body) singles.emplace_back(1, ch);
        cuttings.push_back(singles);
        for (const auto& pieces : cuttings) {
            SCOPED_TRACE(testing::PrintToString(c.body.substr(0, 40)) + " cut in " + std::to_string(pieces.size()));
            ByteArraySink sink;
            for (const auto& piece : pieces) sink.take(piece);
            auto bytes = std::move(sink).bytes();
            if (c.tight) {
                auto whole = json::from_text<json::Bytes>(c.body);
                ASSERT_TRUE(whole);
                ASSERT_TRUE(bytes);
                EXPECT_EQ(*bytes, *whole);
            } else {
                EXPECT_FALSE(bytes);
                EXPECT_EQ(std::move(sink).text(), c.body);
            }
        }
    }
}

}  // namespace
}  // namespace quelvar::http
