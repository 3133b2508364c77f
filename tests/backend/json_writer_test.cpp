// Writing: compact records in declaration order, string escapes, free values
// in key order, and the month member.
#include <gtest/gtest.h>

#include <string>

#include "backend/json/json.hpp"

namespace quelvar::json {
namespace {

// A record of one field. A reply may also give it as an array of field values, so ["q"] reads as
// label "q", but it is written as an object.
struct Inner {
    std::string label;
    static constexpr std::string_view json_name = "Inner";
    static auto json_fields() { return fields(field("label", &Inner::label)); }
};

// The brace initialiser in the first test fills these members by position, so a member moved or
// added here shifts its values.
struct Outer {
    std::string zeta;
    uint8_t month{};
    int64_t amountCents{};
    std::optional<uint64_t> clientId;
    std::vector<Inner> items;
    std::optional<Inner> extra;
    bool done{};
    uint8_t day{};
    static constexpr std::string_view json_name = "Outer";
    // The order of this list is the order of the written members. The second key given to items is
    // accepted on reading and not used on writing.
    static auto json_fields() {
        return fields(field("zeta", &Outer::zeta), field("month", &Outer::month),
                      field("amountCents", &Outer::amountCents), field("clientId", &Outer::clientId),
                      field("items", &Outer::items).also("elementos"), field("extra", &Outer::extra),
                      field("done", &Outer::done), field("day", &Outer::day));
    }
};

// Here month opens the object, so no comma may come before it; in Outer it follows another member.
struct MonthFirst {
    uint8_t month{};
    static constexpr std::string_view json_name = "MonthFirst";
    static auto json_fields() { return fields(field("month", &MonthFirst::month)); }
};

TEST(JsonWriter, RecordsAreCompactInDeclarationOrderWithNoneAsNull) {
    Outer o{"z", 7, -1234, std::nullopt, {{"a"}, {"b"}}, std::nullopt, true, 255};
    EXPECT_EQ(to_json(o),
              R"({"zeta":"z","month":7,"amountCents":-1234,"clientId":null,)"
              R"("items":[{"label":"a"},{"label":"b"}],"extra":null,"done":true,"day":255})");
    // The largest 64-bit unsigned value, which a signed conversion would write as -1.
    o.clientId = 18446744073709551615ULL;
    o.extra = Inner{"x"};
    o.items.clear();
    o.month = 200;  // the writer checks no range
    EXPECT_EQ(to_json(o),
              R"({"zeta":"z","month":200,"amountCents":-1234,"clientId":18446744073709551615,)"
              R"("items":[],"extra":{"label":"x"},"done":true,"day":255})");
    EXPECT_EQ(to_json(std::vector<MonthFirst>{{0}, {12}}), R"([{"month":0},{"month":12}])");
    EXPECT_EQ(to_json(std::vector<Outer>{}), "[]");
}

// The input lists the members in reverse order, names items by its second key and adds the unknown
// member "new". The output returns to the declared order, with the first key and without the
// unknown member.
TEST(JsonWriter, ReadAndWrittenAgainUnderTheFirstKey) {
    auto r = from_text<Outer>(
        R"({"day":1,"done":false,"extra":null,"elementos":[["q"]],"clientId":9,"amountCents":5,"month":3,"zeta":"","new":1})");
    ASSERT_TRUE(r) << r.error().with_position();
    EXPECT_EQ(to_json(*r),
              R"({"zeta":"","month":3,"amountCents":5,"clientId":9,"items":[{"label":"q"}],"extra":null,"done":false,"day":1})");
}

// The writer and the test append to the same string: the caller adds the braces and the bare value
// after key(), while the commas come from the writer. The second month entry shows that a comma is
// also put after a value appended by hand.
TEST(JsonWriter, MonthEntryAppendsOneMember) {
    std::string out = "{";
    ObjectWriter object{out};
    write_month_entry(object, 7);
    object.key("year");
    out += "2025";
    write_month_entry(object, 0);
    out += '}';
    EXPECT_EQ(out, R"({"month":7,"year":2025,"month":0})");
}

TEST(JsonWriter, StringsEscapeOnlyQuoteBackslashAndControls) {
    struct Case {
        std::string text;
        const char* expected;
    };
    // The control characters need the explicit length 4, since a string built from the literal
    // alone would end at its leading NUL. DEL (0x7f), the slash and UTF-8 sequences of two to four
    // bytes pass through unescaped.
    const Case cases[] = {
        {"plain", R"("plain")"},
        {"a\"b\\c", R"("a\"b\\c")"},
        {"\b\t\n\f\r", R"("\b\t\n\f\r")"},
        {std::string("\0\x01\x0b\x1f", 4), R"("\u0000\u0001\u000b\u001f")"},
        {"/ \x7f", "\"/ \x7f\""},
        {"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", "\"\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(to_json(c.text), c.expected);
        EXPECT_EQ(*from_text<std::string>(to_json(c.text)), c.text);  // and back unchanged
    }
}

TEST(JsonWriter, FreeValuesKeepKeyOrderAndNumberForms) {
    Value v = Value::object();
    v.set("b", Value::u64(1)).set("a", Value::string("x")).set("B", Value::null()).set("\xC3\xA9", Value::boolean(true));
    // Setting "a" again replaces its string with the array. Keys sort by byte: B (0x42), a (0x61),
    // b (0x62), then the accented letter (0xC3).
    v.set("a", Value::array().push(Value::i64(-5)).push(Value::f64(1.0)).push(Value::f64(0.1)));
    EXPECT_EQ(to_json(v), "{\"B\":null,\"a\":[-5,1.0,0.1],\"b\":1,\"\xC3\xA9\":true}");

    // 18446744073709551616 is one above the unsigned 64-bit maximum, so it becomes a floating
    // value. Floating values keep a decimal point or an exponent: 1e2 gives 100.0, while 1e16 and
    // 0.000001 are written with exponents.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"z":1,"a":2,"z":3})", R"({"a":2,"z":3})"},
        {R"([1.0, 10, -0.5, 1e2, 1.5e300, 2.5E-7, 123456789012345678])", R"([1.0,10,-0.5,100.0,1.5e300,2.5e-7,123456789012345678])"},
        {R"({ "k" : [ true , false , null , "s\u0041" ] })", R"({"k":[true,false,null,"sA"]})"},
        {"18446744073709551616", "1.8446744073709552e19"},
        {"-9223372036854775808", "-9223372036854775808"},
        {"1e16", "1e16"},
        {"1234567890123456.0", "1234567890123456.0"},
        {"0.00001", "0.00001"},
        {"0.000001", "1e-6"},
        {"-0.0", "-0.0"},
    };
    for (const auto& [text, written] : cases) {
        auto parsed = parse_value(text);
        ASSERT_TRUE(parsed) << text << ": " << parsed.error().with_position();
        EXPECT_EQ(to_json(*parsed), written) << text;
    }
}

TEST(JsonWriter, FreeValueQueries) {
    auto v = parse_value(R"({"error":"Acceso denegado","n":-3,"u":3,"list":[1]})");
    ASSERT_TRUE(v);
    // Stops the test on a null pointer, because the next line dereferences the result.
    ASSERT_NE(v->find("error"), nullptr);
    EXPECT_EQ(v->find("error")->as_string(), "Acceso denegado");
    EXPECT_EQ(v->find("missing"), nullptr);
    EXPECT_TRUE(v->find("n")->is_i64());
    EXPECT_FALSE(v->find("n")->is_u64());
    EXPECT_EQ(v->find("n")->as_i64(), -3);
    // A 3 read from text equals one built from a signed integer, so the comparison does not depend
    // on how a non-negative number was made.
    EXPECT_EQ(*v->find("u"), Value::i64(3));
    EXPECT_EQ(v->find("list")->size(), 1u);
    // Looking up a member in a value that is no object gives null, even when the string equals the
    // key.
    EXPECT_EQ(Value::string("x").find("x"), nullptr);
}

}  // namespace
}  // namespace quelvar::json
