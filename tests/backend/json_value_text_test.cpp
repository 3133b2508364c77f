// A free value passed on as text: compact, object members in ascending key
// order at every depth, numbers in the form they were read in, exactly as
// the value's tree would be written, without building one.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::json {
namespace {

// What the tree of the same text writes, or its failure.
std::string as_tree(std::string_view text, Source source) {
    auto v = source == Source::Text ? from_text<Value>(text) : from_bytes<Value>(text);
    return v ? to_json(*v) : "fails: " + v.error().with_position();
}

std::string as_value_text(std::string_view text, Source source) {
    auto v = source == Source::Text ? from_text<ValueText>(text) : from_bytes<ValueText>(text);
    return v ? v->text : "fails: " + v.error().with_position();
}

TEST(ValueText, ObjectsAreWrittenCompactWithTheirMembersInKeyOrder) {
    const std::pair<std::string, std::string> cases[] = {
        {"{ \"z\": 1,  \"message\": \"Importados\",\n \"a\": [2, 1] }", R"({"a":[2,1],"message":"Importados","z":1})"},
        // At every depth, inside arrays and objects alike; arrays keep their order.
        {R"({"z":[3,{"b":1,"a":{"y":null,"x":[{"d":0,"c":0}]}}],"m":"t","i":3})",
         R"({"i":3,"m":"t","z":[3,{"a":{"x":[{"c":0,"d":0}],"y":null},"b":1}]})"},
        // Keys compare as their bytes, not as their escaped text: '"' (0x22)
        // before '#', a control before a tab, an accented letter after z.
        {R"({"b":1,"a#":3,"a\"":2})", R"({"a\"":2,"a#":3,"b":1})"},
        {R"({"\t":1,"\u0001":2,"\/":3})", R"({"\u0001":2,"\t":1,"/":3})"},
        {R"({"é":1,"z":2,"\u00e9a":3,"":4})", R"({"":4,"z":2,"é":1,"éa":3})"},
        {R"({"ab":1,"a":2})", R"({"a":2,"ab":1})"},
        // Of a key given twice the last one counts, wherever it stands.
        {R"({"a":1,"b":2,"a":3})", R"({"a":3,"b":2})"},
        {R"({"a":{"k":1},"a":{"k":2,"j":1}})", R"({"a":{"j":1,"k":2}})"},
        // Numbers keep their integer or floating form; strings are written as the writer writes them.
        {R"([1.50, 1e3, -12, 18446744073709551615, 0.0, -0, 2E-2])",
         "[1.5,1000.0,-12,18446744073709551615,0.0,0,0.02]"},
        {R"(["a\u00e9\/", "\u0001\n\"\\"])", R"(["aé/","\u0001\n\"\\"])"},
        {" \"listo\" ", R"("listo")"},
        {"null", "null"},
        {"[[],{},[{}]]", "[[],{},[{}]]"},
    };
    for (const auto& [text, written] : cases) {
        for (Source source : {Source::Text, Source::Bytes}) {
            EXPECT_EQ(as_value_text(text, source), written) << text;
            EXPECT_EQ(as_value_text(text, source), as_tree(text, source)) << text;
        }
    }
}

TEST(ValueText, WhatATreeRefusesIsRefusedWithTheSameText) {
    const std::string deep = std::string(128, '[') + std::string(128, ']');
    for (const std::string& text : std::vector<std::string>{"", "[1,", R"({"a":1} x)", "[1e999]", R"({"a":1,})", deep,
                                                            R"(["\ud800"])", "{\"a\":\"\xff\"}", R"({"b":1,"a":)"}) {
        for (Source source : {Source::Text, Source::Bytes}) {
            const std::string got = as_value_text(text, source);
            EXPECT_EQ(got, as_tree(text, source)) << text;
        }
    }
}

// Values made of random members in random order, keys with escapes and
// repeats, against the tree that writes the same text.
TEST(ValueText, GeneratedValuesAreWrittenAsTheirTree) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::vector<std::string> keys = {"\"a\"",    "\"b\"",   "\"ab\"",      "\"\"",        "\"\\u0061\"",
                                           "\"\\\"\"", "\"#\"",   "\"\\t\"",     "\"\\u0001\"", "\"é\"",
                                           "\"z\"",    "\"\\/\"", "\"a\\u0000\""};
    const std::vector<std::string> scalars = {"1",    "-2",    "2.50",           "1e3",
                                              "-0",   "0.0",   "true",           "false",
                                              "null", "\"t\"", "\"\\u00e9\\n\"", "18446744073709551616"};
    std::function<std::string(int)> value = [&](int depth) -> std::string {
        const std::size_t kind = depth > 4 ? 0 : pick(3);
        std::string out;
        if (kind == 0) return scalars[pick(scalars.size())];
        const std::size_t n = pick(5);
        out += kind == 1 ? "[" : "{";
        for (std::size_t i = 0; i < n; ++i) {
            if (i) out += pick(3) == 0 ? " , " : ",";
            if (kind == 2) out += keys[pick(keys.size())] + (pick(2) ? ":" : " : ");
            out += value(depth + 1);
        }
        out += kind == 1 ? "]" : "}";
        return out;
    };
    for (int round = 0; round < 20000; ++round) {
        const std::string text = value(0);
        ASSERT_EQ(as_value_text(text, Source::Text), as_tree(text, Source::Text)) << text;
    }
}

}  // namespace
}  // namespace quelvar::json
