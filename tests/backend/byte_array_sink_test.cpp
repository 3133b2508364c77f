// A downloaded body read while it arrives: its bytes when it is an array of
// bytes, blanks between its tokens or not, and otherwise the failure the
// reader gives the whole body's text, at the same line and column, however
// the pieces are cut. Only the body's head is kept for the excerpt.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "backend/http/byte_array_sink.hpp"
#include "backend/json/json.hpp"

namespace quelvar::http {
namespace {

std::string describe(const Result<std::vector<std::uint8_t>, ByteArraySink::Refused>& r) {
    if (r) return "bytes " + json::to_json(*r);
    return "refused " + r.error().error.with_position();
}

// What the reader makes of the whole body, as the label-driven road reads it.
std::string expected(const std::string& body) {
    auto whole = json::from_text<json::Bytes>(json::lossy_utf8(body));
    if (whole) return "bytes " + json::to_json(*whole);
    return "refused " + whole.error().with_position();
}

std::string read_in(const std::vector<std::string>& pieces) {
    ByteArraySink sink;
    for (const auto& piece : pieces) sink.take(piece);
    return describe(std::move(sink).finish());
}

// Cut once at every place, and into pieces of one byte.
std::vector<std::vector<std::string>> cuttings(const std::string& body) {
    std::vector<std::vector<std::string>> out;
    for (std::size_t at = 0; at <= body.size(); ++at) out.push_back({body.substr(0, at), body.substr(at)});
    std::vector<std::string> singles;
    for (char ch : body) singles.emplace_back(1, ch);
    out.push_back(singles);
    return out;
}

TEST(ByteArraySink, ReadsAsTheReaderDoesHoweverTheBodyIsCut) {
    std::vector<std::uint8_t> every(256);
    for (int b = 0; b < 256; ++b) every[std::size_t(b)] = std::uint8_t(255 - b);
    const std::string cases[] = {
        // Arrays of bytes, tight and with blanks as JSON writers put them.
        "[]", "[0]", json::to_json(every), "[1, 2, 3]", " [ 1 ,\n2 ]\n", "[\r\n\t255,\r\n\t0\r\n]", "\n\n[ ]  ",
        // Faults of every step, on the first line and on later ones.
        "", "  \n ", "[", "[1,2", "[1,", "[1,]", "[,1]", "[01]", "[7,00]", "[256]", "[1,2,256]",
        "[1,\n 2,\n 256]", "[25,2550]", "[1.5]", "[1e2]", "[-1]", "[1 2]", "[1,\n2 x]", "[1]\n", "[1]\n x",
        "[][1]", "[1][2]", R"({"content":[1]})", R"("texto")", "null", "nul", "[1,\"abc\"]", "[1,\n\"a\\q\"]",
        "[1,true]", "[-0, -0]", "[-1]", "[-]", "[-01]", "[1,-0.0]", "[1,[2]]", "[1,{}]", "[1,\xff]", "\xff", "[1,\"\xff\"]", "12", "[3,\n\n  1.5e400]",
    };
    for (const std::string& body : cases) {
        for (const auto& pieces : cuttings(body)) {
            SCOPED_TRACE(testing::PrintToString(body.substr(0, 40)) + " cut in " + std::to_string(pieces.size()));
            EXPECT_EQ(read_in(pieces), expected(body));
        }
    }
}

// Bodies made of the pieces byte arrays and their faults are made of, read
// in random cuts, against the reader.
TEST(ByteArraySink, GeneratedBodiesReadAsTheReaderReadsThem) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    const std::vector<std::string> tokens = {"[", "]", ",", ", ", " ", "\n", "\r\n", "\t", "0", "7", "42", "255",
                                             "256", "1000", "00", "-", "-0", ".", "e", "x", "\"a\"", "\xc3\xa9", "\xff", "{"};
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    for (int round = 0; round < 20000; ++round) {
        // Mostly arrays of bytes, now and then a token out of place.
        std::string body = pick(8) == 0 ? "" : "[";
        const std::size_t length = pick(12);
        for (std::size_t i = 0; i < length; ++i) {
            if (pick(6) == 0) body += tokens[pick(tokens.size())];
            else body += std::to_string(pick(256)) + (pick(3) == 0 ? ", " : ",");
        }
        if (pick(5) != 0) {
            if (body.ends_with(",") || body.ends_with(", ")) body.erase(body.find_last_of(','));
            body += pick(4) == 0 ? " ]\n" : "]";
        }
        std::vector<std::string> pieces;
        for (std::size_t at = 0; at < body.size();) {
            const std::size_t n = 1 + pick(body.size() - at);
            pieces.push_back(body.substr(at, n));
            at += n;
        }
        ASSERT_EQ(read_in(pieces), expected(body)) << testing::PrintToString(body);
    }
}

// A fault at the end of a large body keeps none of the body but its head: the
// head from the first non-blank byte, and whether more came after it.
TEST(ByteArraySink, KeepsTheHeadOfARefusedBody) {
    std::string body = "\n  [";
    while (body.size() < 3 * ByteArraySink::kHead) body += "255,";
    body += "256]";
    ByteArraySink sink;
    for (std::size_t at = 0; at < body.size(); at += 4096) sink.take(std::string_view(body).substr(at, 4096));
    auto read = std::move(sink).finish();
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().error.with_position(), expected(body).substr(8));
    EXPECT_EQ(read.error().head, body.substr(3, ByteArraySink::kHead));
    EXPECT_TRUE(read.error().more);

    ByteArraySink short_one;
    short_one.take(" \t[1,\n x] \n");
    auto whole = std::move(short_one).finish();
    ASSERT_FALSE(whole);
    EXPECT_EQ(whole.error().head, "[1,\n x] \n");
    EXPECT_FALSE(whole.error().more);
}

}  // namespace
}  // namespace quelvar::http
