#include "app/json_parts.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "backend/json/api.hpp"

namespace quelvar::app {
namespace {

using json::Value;

std::vector<std::string_view> split(const JsonParts& parts) {
    std::vector<std::string_view> out;
    for (std::size_t i = 0; i < parts.spans.size(); ++i) out.push_back(parts.part(i));
    return out;
}

// What the page does with the parts: the first is the value, each further
// one appends its items to the array its path leads to.
Value rebuilt(const JsonParts& parts) {
    const auto pieces = split(parts);
    auto root = json::parse_value(pieces.at(0));
    EXPECT_TRUE(root.ok()) << pieces.at(0);
    for (std::size_t i = 1; i < pieces.size(); ++i) {
        auto part = json::parse_value(pieces[i]);
        EXPECT_TRUE(part.ok()) << pieces[i];
        const Value::Array& pair = part->as_array();
        Value* at = &*root;
        for (const Value& step : pair.at(0).as_array()) {
            at = step.is_string() ? at->find(step.as_string()) : &at->as_array().at(step.as_u64());
            EXPECT_NE(at, nullptr);
        }
        for (const Value& item : pair.at(1).as_array()) at->push(item);
    }
    return *root;
}

std::string objects(int count, const std::string& extra = "") {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        if (i) out += ",";
        out += R"({"id":)" + std::to_string(i) + R"(,"nombre":"Cliente \"[)" + std::to_string(i) + R"(]\" Ñandú 😀",)" +
               R"("meses":[1,2,3],"nota":null)" + extra + "}";
    }
    return out + "]";
}

// However long arrays nest, the parts rebuild the value exactly, and none is
// longer than the limit.
TEST(JsonParts, PartsRebuildTheValueAndStayWithinTheLimit) {
    constexpr std::size_t kLimit = 1024;
    std::string many_months = "[";
    for (int i = 0; i < 400; ++i) many_months += (i ? "," : "") + std::to_string(i % 12 + 1);
    many_months += "]";
    const std::string cases[] = {
        objects(200),
        R"({"activos":)" + objects(150) + R"(,"total":350,"inactivos":)" + objects(200) + R"(,"vacio":[]})",
        // Elements too long for a part: their own long arrays follow them.
        std::string("[") + R"({"usuario":"a","clientes":)" + many_months + "}," + R"({"usuario":"b","clientes":[]},)" +
            R"({"usuario":"c","clientes":)" + many_months + ",\"x\":1}]",
        "[" + many_months + "," + many_months + ",[]," + many_months + "]",
        " \n{ \"lista\" : " + objects(100) + " ,\n \"b\" : true } \n",
        R"({"a":{"b":{"c":)" + objects(120) + "}}}",
    };
    for (const std::string& text : cases) {
        const JsonParts parts = json_parts(text, kLimit);
        ASSERT_GT(parts.spans.size(), 2u) << text.substr(0, 80);
        for (const std::string_view part : split(parts)) EXPECT_LE(part.size(), kLimit);
        EXPECT_EQ(rebuilt(parts), *json::parse_value(text)) << text.substr(0, 80);
    }
}

// Then the reply goes as pieces of its text, as every other long text does.
TEST(JsonParts, WhatCannotBeCutGivesNoParts) {
    constexpr std::size_t kLimit = 1024;
    std::string members = "{";
    for (int i = 0; i < 200; ++i) members += (i ? "," : "") + ("\"k" + std::to_string(i) + "\":" + std::to_string(i));
    members += "}";
    const std::string valid = objects(200);
    const std::string cases[] = {
        "\"" + std::string(5000, 'a') + "\"",                             // one long string
        R"({"firma":")" + std::string(5000, 'a') + R"(","x":[1]})",     // a long string beside a short array
        members,                                                          // many small members, no array
        std::string("[") + R"({"imagen":")" + std::string(5000, 'b') + R"("}])",     // an element that stays too long
        "[1,2]",                                                          // nothing long
        valid.substr(0, valid.size() - 1),                                // unterminated
        valid + "]",                                                      // trailing text
        "[" + valid.substr(1, valid.size() - 2) + "}",                    // closed by the wrong bracket
        valid.substr(0, 600) + "\"" + valid.substr(600),                  // a stray quote
        "",
    };
    for (const std::string& text : cases) EXPECT_TRUE(json_parts(text, kLimit).spans.empty()) << text.substr(0, 80);
}

}  // namespace
}  // namespace quelvar::app
