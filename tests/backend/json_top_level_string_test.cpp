// A refusal's "error" string found by a scan that builds no tree: it must
// answer exactly what parsing the whole body and looking the member up does,
// for the body's text and, where invalid UTF-8 spoils a body, its bytes.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "backend/json/json.hpp"
#include "backend/json/top_level_string.hpp"

namespace quelvar::json {
namespace {

// What the whole body parsed gives.
std::optional<std::string> parsed_error(std::string_view body, Source source) {
    auto v = source == Source::Bytes ? from_bytes<Value>(body) : from_text<Value>(body);
    if (!v || !v->is_object()) return std::nullopt;
    const Value* e = v->find("error");
    if (!e || !e->is_string()) return std::nullopt;
    return e->as_string();
}

void expect_as_parsed(const std::string& body) {
    for (Source source : {Source::Text, Source::Bytes}) {
        SCOPED_TRACE(testing::PrintToString(body.substr(0, 60)) + (source == Source::Bytes ? " bytes" : " text"));
        EXPECT_EQ(top_level_string(body, source, "error"), parsed_error(body, source));
    }
}

TEST(TopLevelString, AnswersWhatTheParsedObjectHolds) {
    const std::string deep = std::string(200, '[') + std::string(200, ']');
    const std::string cases[] = {
        R"({"error":"Acceso denegado"})", R"({"error":""})", R"( {"error":"Con espacios"} )",
        R"({"error":42})", R"({"mensaje":"x"})", R"(["error"])", R"("error")", "", "Error interno",
        // The member among others, escaped, or given twice (the last counts).
        R"({"a":[1,{"error":"dentro"}],"error":"fuera","b":null})", R"({"\u0065rror":"escapado"})",
        R"({"error":"uno","error":"dos"})", R"({"error":"uno","error":3})", R"({"error":3,"error":"dos"})",
        R"({"error":"con \"comillas\" y \u00e9 y \ud83d\ude00"})",
        // Faults anywhere spoil the whole body, before the member or after it.
        R"({"error":"x",})", R"({"error":"x"} x)", R"({"error":"x")", R"({"error":"x","a":1e400})",
        R"({"a":"\ud800","error":"x"})", R"({"a":"\q","error":"x"})", R"({"error":"x","a":[1,]})",
        R"({"error":"x","a":)" + deep + "}", R"({"error":"x","a":)" + std::string(100, '[') + std::string(100, ']') + "}",
        "{\"error\":\"x\",\"a\":\"\xff\"}", "{\"error\":\"No se puede\xff\"}", "{\"a\xff\":1,\"error\":\"x\"}",
        "{\"error\":\"x\",\"a\":\"\x01\"}",
    };
    for (const std::string& body : cases) expect_as_parsed(body);
}

// Objects made of random members, now and then spoilt, against the parser.
TEST(TopLevelString, GeneratedBodiesAnswerAsTheParsedObject) {
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::mt19937 random(seed);
    auto pick = [&](std::size_t n) { return std::uniform_int_distribution<std::size_t>(0, n - 1)(random); };
    const std::vector<std::string> keys = {"\"error\"", "\"err\"", "\"errores\"", "\"\\u0065rror\"", "\"a\""};
    const std::vector<std::string> values = {"\"texto\"", "\"\"", "\"\\u00e9\"", "\"\\ud800\"", "\"\xff\"", "1",
                                             "-2.5e3", "1e999", "true", "null", "[]", "{}", "[\"error\"]",
                                             "{\"error\":\"dentro\"}", "[1,]", "\"\\x\"", "nul", "01"};
    const std::vector<std::string> spoilers = {",", "}", "]", "x", " ", "\n", ":", "\""};
    for (int round = 0; round < 20000; ++round) {
        std::string body = "{";
        const std::size_t members = pick(5);
        for (std::size_t i = 0; i < members; ++i) {
            if (i > 0) body += pick(3) == 0 ? " , " : ",";
            body += keys[pick(keys.size())] + ":" + values[pick(values.size())];
        }
        body += "}";
        if (pick(6) == 0) body.insert(pick(body.size() + 1), spoilers[pick(spoilers.size())]);
        for (Source source : {Source::Text, Source::Bytes}) {
            ASSERT_EQ(top_level_string(body, source, "error"), parsed_error(body, source))
                << testing::PrintToString(body) << (source == Source::Bytes ? " bytes" : " text");
        }
    }
}

}  // namespace
}  // namespace quelvar::json
