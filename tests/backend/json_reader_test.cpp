// Reading faults: messages and positions of the reader, through a small record.
#include <gtest/gtest.h>

#include <string>

#include "backend/json/json.hpp"

namespace quelvar::json {
namespace {

// A small record with one member of each presence rule: id and name are required, note may be
// absent or null, and count falls back to 7. The name in json_name is what the messages quote as
// "struct Probe".
struct Probe {
    uint64_t id{};
    std::string name;
    std::optional<std::string> note;
    uint32_t count{};

    static constexpr std::string_view json_name = "Probe";
    static auto json_fields() {
        // The second key nombre fills the same member, so giving both keys is a duplicate, and the
        // message names it by its main key.
        return fields(field("id", &Probe::id), field("name", &Probe::name).also("nombre"),
                      field("note", &Probe::note), field("count", &Probe::count).or_default(7));
    }
};

// The "ok " mark keeps a value that was read apart from a failure text, so a table can mix both.
template <class T>
std::string outcome(std::string_view text) {
    auto r = from_text<T>(text);
    return r ? "ok " + to_json(*r) : r.error().with_position();
}

// Holds plain C strings, which end at the first zero byte, so a row can't carry one inside its
// text.
struct Case {
    const char* text;
    const char* expected;
};

TEST(JsonReader, SyntaxFaultsNameThePlaceWhereReadingStopped) {
    const Case cases[] = {
        {"", "EOF while parsing a value at line 1 column 0"},
        {"  \n  ", "EOF while parsing a value at line 2 column 2"},
        {"x", "expected value at line 1 column 1"},
        {"  @", "expected value at line 1 column 3"},
        {R"({"id":1,"name":"a"} x)", "trailing characters at line 1 column 21"},
        {R"({"id":1,"name":"a"}{})", "trailing characters at line 1 column 20"},
        {R"({1:2})", "key must be a string at line 1 column 2"},
        {R"({,"id":1})", "key must be a string at line 1 column 2"},
        {R"({"id" 1})", "expected `:` at line 1 column 7"},
        {R"({"id":1 "name":"a"})", "expected `,` or `}` at line 1 column 9"},
        {R"({"id":1,})", "trailing comma at line 1 column 9"},
        {R"({"id":1)", "EOF while parsing an object at line 1 column 7"},
        {R"({"id")", "EOF while parsing an object at line 1 column 5"},
        {R"({"id":)", "EOF while parsing a value at line 1 column 6"},
        {R"({"id":1,"name":"ab)", "EOF while parsing a string at line 1 column 18"},
        {R"({"id":1,"name":"a\qb"})", "invalid escape at line 1 column 19"},
        {R"({"id":1,"name":"\u12G4"})", "invalid escape at line 1 column 22"},
        {"{\"id\":1,\"name\":\"a\x01\"}",
         "control character (\\u0000-\\u001F) found while parsing a string at line 1 column 18"},
        {R"({"id":01})", "invalid number at line 1 column 8"},
        {R"({"id":-})", "invalid number at line 1 column 8"},
        {R"({"id":1.})", "invalid number at line 1 column 9"},
        {R"({"id":1e})", "invalid number at line 1 column 9"},
        {R"({"id":1e999})", "number out of range at line 1 column 11"},
        {R"({"id":tru})", "expected ident at line 1 column 10"},
        {R"({"id":nul)", "EOF while parsing a value at line 1 column 9"},
        {"[1 \"a\"]", "expected `,` or `]` at line 1 column 4"},
        {"[1,", "EOF while parsing a value at line 1 column 3"},
        {"[1", "EOF while parsing a list at line 1 column 2"},
        // unknown members are skipped but must be well-formed
        {R"({"id":1,"name":"a","x":[1,}})", "expected value at line 1 column 27"},
        {R"({"id":1,"name":"a","x":{"y" 2}})", "expected `:` at line 1 column 29"},
        {"{\n  \"id\": 1,\n  \"name\": 2\n}", "invalid type: integer `2`, expected a string at line 3 column 11"},
    };
    // The source text is printed with a failure because many rows differ by one character.
    for (const auto& c : cases) EXPECT_EQ(outcome<Probe>(c.text), c.expected) << c.text;
}

// Faults of well-formed JSON that doesn't fit the record. A missing member is reported at the
// closing brace, as it can't be known sooner. A scalar of the wrong type is reported at its end,
// but a list or map just before its bracket: "1" for id gives column 9, [1] gives 6. A repeated
// key is reported just before its colon, so a space in between moves the column from 12 to 13.
TEST(JsonReader, RecordFaults) {
    const Case cases[] = {
        {"{}", "missing field `id` at line 1 column 2"},
        {R"({"name":"a"})", "missing field `id` at line 1 column 12"},
        {R"({"id":1})", "missing field `name` at line 1 column 8"},
        {R"({"id":1,"id":1,"name":"a"})", "duplicate field `id` at line 1 column 12"},
        {R"({"id":1,"id" :1,"name":"a"})", "duplicate field `id` at line 1 column 13"},
        {R"({"id":1,"name":"a","nombre":"b"})", "duplicate field `name` at line 1 column 27"},
        {"3", "invalid type: integer `3`, expected struct Probe at line 1 column 1"},
        {"-3", "invalid type: integer `-3`, expected struct Probe at line 1 column 2"},
        {"1.5", "invalid type: floating point `1.5`, expected struct Probe at line 1 column 3"},
        {R"("abc")", "invalid type: string \"abc\", expected struct Probe at line 1 column 5"},
        {R"("a\"b\n")", "invalid type: string \"a\\\"b\\n\", expected struct Probe at line 1 column 8"},
        {"null", "invalid type: null, expected struct Probe at line 1 column 4"},
        {"true", "invalid type: boolean `true`, expected struct Probe at line 1 column 4"},
        {R"({"id":"1","name":"a"})", "invalid type: string \"1\", expected u64 at line 1 column 9"},
        {R"({"id":[1],"name":"a"})", "invalid type: sequence, expected u64 at line 1 column 6"},
        {R"({"id":{},"name":"a"})", "invalid type: map, expected u64 at line 1 column 6"},
        {R"({"id":null,"name":"a"})", "invalid type: null, expected u64 at line 1 column 10"},
        // a defaulted field given null is read like a required one
        {R"({"id":1,"name":"a","count":null})", "invalid type: null, expected u32 at line 1 column 31"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<Probe>(c.text), c.expected) << c.text;
}

TEST(JsonReader, RecordPresenceAndKeys) {
    const Case cases[] = {
        {R"({"id":1,"name":"a"})", R"(ok {"id":1,"name":"a","note":null,"count":7})"},
        {R"({"count":2,"note":"n","name":"a","id":1})", R"(ok {"id":1,"name":"a","note":"n","count":2})"},
        {R"({"id":1,"nombre":"b","note":null})", R"(ok {"id":1,"name":"b","note":null,"count":7})"},
        {R"({"x":{"y":[1,2,{"z":null}],"w":"\u00e9"},"id":1,"NAME":"c","name":"a"})",
         R"(ok {"id":1,"name":"a","note":null,"count":7})"},
        {" \t\r\n{\"id\":1,\"name\":\"a\"} \t\r\n", R"(ok {"id":1,"name":"a","note":null,"count":7})"},
        {R"({"id":1,"name":"\ud83d\ude00\/"})", "ok {\"id\":1,\"name\":\"\xF0\x9F\x98\x80/\",\"note\":null,\"count\":7}"},
        {R"({"i\u0064":1,"n\u0061me":"a"})", R"(ok {"id":1,"name":"a","note":null,"count":7})"},
        {R"({"id":1,"name":"\ud83d"})", "unexpected end of hex escape at line 1 column 23"},
        {R"({"id":1,"name":"\ude00"})", "lone leading surrogate in hex escape at line 1 column 22"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<Probe>(c.text), c.expected) << c.text;
}

// Places are matched by position, so nothing can be skipped in the middle. Only count, the last
// one, has a default and may be left out; note needs at least a null. A fifth element is a surplus
// character at column 15 and not a length fault, because the reader expects the closing bracket
// there.
TEST(JsonReader, ArrayFormFollowsDeclarationOrder) {
    const Case cases[] = {
        {R"([1,"a","n",2])", R"(ok {"id":1,"name":"a","note":"n","count":2})"},
        {R"([1,"a",null])", R"(ok {"id":1,"name":"a","note":null,"count":7})"},
        {R"([ 1 , "a" , null ] )", R"(ok {"id":1,"name":"a","note":null,"count":7})"},
        // an optional value may be null but not left out
        {R"([1,"a"])", "invalid length 2, expected struct Probe with 4 elements at line 1 column 7"},
        {"[]", "invalid length 0, expected struct Probe with 4 elements at line 1 column 2"},
        {R"(["a"])", "invalid type: string \"a\", expected u64 at line 1 column 4"},
        {R"([1,"a",null,2,3])", "trailing characters at line 1 column 15"},
        {R"([1,"a",null,2,])", "trailing comma at line 1 column 15"},
        {R"([1,"a",null,2)", "EOF while parsing a list at line 1 column 13"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<Probe>(c.text), c.expected) << c.text;
}

// A Value no longer knows where it stood in the text, so line and column stay 0. Its length is
// known, however, so the surplus message can give the full count of 6.
TEST(JsonReader, PageArgumentsCarryNoPositionAndCountSurplus) {
    // The parse result is dereferenced unchecked, which holds because the literal is valid JSON.
    auto surplus = from_value<Probe>(*parse_value(R"([1,"a",null,2,3,4])"));
    ASSERT_FALSE(surplus);
    EXPECT_EQ(surplus.error().message, "invalid length 6, expected fewer elements in array");
    EXPECT_EQ(surplus.error().line, 0u);

    auto missing = from_value<Probe>(*parse_value(R"({"name":"a"})"));
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error().message, "missing field `id`");
    EXPECT_EQ(missing.error().column, 0u);

    // Single values take the same path as members and give the same wording.
    EXPECT_EQ(from_value<uint8_t>(Value::u64(300)).error().message, "invalid value: integer `300`, expected u8");
    EXPECT_EQ(from_value<uint8_t>(Value()).error().message, "invalid type: null, expected u8");
    // A double is quoted with its fraction, 2.0, so that the message doesn't look as if an integer
    // had been refused.
    EXPECT_EQ(from_value<std::string>(Value::f64(2)).error().message,
              "invalid type: floating point `2.0`, expected a string");
    EXPECT_EQ(from_value<bool>(Value::string("true")).error().message,
              "invalid type: string \"true\", expected a boolean");

    // Parsing has already merged the two ids, so no duplicate can be noticed here, while reading
    // the record straight from text refuses the same input.
    auto ok = from_value<Probe>(*parse_value(R"({"id":5,"name":"a","id":6})"));
    ASSERT_TRUE(ok);  // the parsed argument kept the last value
    EXPECT_EQ(ok->id, 6u);
}

// Splitting an object gives pairs of key and raw JSON text, to be read later by from_argument.
// That later reading must match parsing to a Value first.
TEST(JsonReader, RawArgumentsReadLikeParsedOnes) {
    auto members = object_members(R"( {"url":"http://h:1","content":[1, 2,3],"n":{"a":[]},"url":"y"} )");
    ASSERT_TRUE(members);
    ASSERT_EQ(members->size(), 3u);
    // A repeated key keeps its first place but takes the last value, so four members give three
    // entries.
    EXPECT_EQ((*members)[0], (std::pair<std::string, std::string_view>("url", "\"y\"")));
    // The space inside the list is still there: the value is the source text and has not been
    // written anew.
    EXPECT_EQ((*members)[1].second, "[1, 2,3]");
    EXPECT_EQ((*members)[2].second, R"({"a":[]})");
    // Column 0, because the list is refused before its bracket is consumed.
    EXPECT_EQ(object_members("[1]").error().with_position(), "invalid type: sequence, expected a map at line 1 column 0");
    EXPECT_EQ(object_members(R"({"a":1} 2)").error().message, "trailing characters");
    EXPECT_EQ(object_members(R"({"a":[1,]})").error().message, "trailing comma");

    // The rows cover the points where a direct reader could differ from the parsed way: a repeated
    // key (the last id, 6, wins), surplus elements, missing members, floating and negative
    // numbers, and escapes.
    const char* raws[] = {
        R"({"id":5,"name":"a"})", R"({"name":"a","id":5,"id":6})", R"([1,"a",null,2,3,4])", R"({"name":"a"})",
        R"([1,"a"])", R"({"id":1e3,"name":"a"})", R"({"id":-1,"name":"a"})", R"("x")", R"({"id":1,"name":"\u00e9\n"})",
    };
    for (const char* raw : raws) {
        auto direct = from_argument<Probe>(raw);
        auto parsed = from_value<Probe>(*parse_value(raw));
        // Both must succeed or both fail; otherwise one of the dereferences below would have no
        // value.
        ASSERT_EQ(direct.ok(), parsed.ok()) << raw;
        if (direct) {
            EXPECT_EQ(to_json(*direct), to_json(*parsed)) << raw;
        } else {
            EXPECT_EQ(direct.error().message, parsed.error().message) << raw;
            // The direct reader does work on text, yet reports no line, so callers see the same
            // error either way.
            EXPECT_EQ(direct.error().line, 0u);
        }
    }
    // Spaces around a raw argument are allowed.
    EXPECT_EQ(from_argument<Bytes>(" [0,255] ")->size(), 2u);
}

// The split of an argument object refuses what reading the whole object as
// one value refuses, numbers out of range included, wherever they stand; a
// number too small for a double reads as zero in both.
TEST(JsonReader, TheArgumentSplitRefusesWhatTheWholeReaderRefuses) {
    // The first key is written as two literals because c is a hex digit and would otherwise be
    // taken into the \xCA escape. The number 18446744073709551616000e300 is about 1.8e322: digits
    // and exponent each fit a double, but together they exceed its limit near 1.8e308. The row
    // with 1.7976931348623157e308 is the largest finite double and must pass.
    const char* texts[] = {
        "{\"\xCA" "c\":[0,2,184467.40737014E14615],\"year\":2025}",
        R"({"a":1e400})",
        R"({"a":-1e400,"b":1})",
        R"({"a":{"b":[1,{"c":2e308}]}})",
        R"({"a":18446744073709551616000e300})",
        R"({"a":1e-400,"b":-0.0})",
        R"({"a":1.7976931348623157e308})",
        // Escapes: a surrogate names a character only with its partner.
        R"({"":"\uDDDD"})",
        R"({"":"\uDaa0"})",
        R"({"a":{"b":["\uD800x"]},"c":1})",
        R"({"a":"\uD800\u0041"})",
        R"({"a":"\uDBFF\uDFFF","b":"\uD83D\uDE00"})",
        R"({"a":{"\uDC00":1}})",
    };
    for (const char* text : texts) {
        auto split = object_members(text);
        auto whole = parse_value(text);
        ASSERT_EQ(split.ok(), whole.ok()) << text;
        // Failures have to match in position as well as in wording; for texts that both accept,
        // agreement on success is enough.
        if (!split) {
            EXPECT_EQ(split.error().with_position(), whole.error().with_position()) << text;
        }
    }
    // A member nobody reads is still checked in an argument, as it was parsed whole.
    EXPECT_EQ(from_argument<Probe>(R"({"id":1,"name":"a","x":[1e400]})").error().message, "number out of range");
    // A number too close to zero isn't out of range, so this unread member does no harm.
    EXPECT_TRUE(from_argument<Probe>(R"({"id":1,"name":"a","x":[1e-400]})"));
    EXPECT_EQ(from_argument<Probe>(R"({"id":1,"name":"a","x":"\uDDDD"})").error().message,
              "lone leading surrogate in hex escape");
    // A reply keeps skipping its unread members without reading their numbers
    // or naming the characters of their escapes.
    EXPECT_TRUE(from_text<Probe>(R"({"id":1,"name":"a","x":[1e400]})"));
    EXPECT_TRUE(from_text<Probe>(R"({"id":1,"name":"a","x":"\uDDDD"})"));
}

// Two members whose values must be masked, token and secret, around an ordinary one, retries, that
// is still quoted. Their types differ so that texts, integers and floats can each be the wrong
// kind somewhere.
struct Credentials {
    std::string token;
    uint8_t retries{};
    std::optional<uint16_t> secret;

    static constexpr std::string_view json_name = "Credentials";
    // Nothing in this list marks a member as secret, yet the tests expect places 0 and 2 to be
    // treated so. The order matters, as the array form masks by place.
    static auto json_fields() {
        return fields(field("token", &Credentials::token), field("retries", &Credentials::retries),
                      field("secret", &Credentials::secret));
    }
};

// A secret member's value never shows in a failure text: its kind does, the
// value is "***". Other members are quoted as ever.
TEST(JsonReader, SecretMembersAreNeverQuoted) {
    // Masking replaces the value but leaves kind, expected type and position as they are, for
    // instance column 18 for the nine-digit token. The rows in array form have no keys, so there
    // the place has to decide. The last two rows show that retries keeps its quoted "7" in both
    // forms.
    const Case cases[] = {
        {R"({"token":987654321,"retries":1})", "invalid type: integer `***`, expected a string at line 1 column 18"},
        {R"({"token":-5})", "invalid type: integer `***`, expected a string at line 1 column 11"},
        {R"({"token":2.5})", "invalid type: floating point `***`, expected a string at line 1 column 12"},
        {R"({"token":true})", "invalid type: boolean `***`, expected a string at line 1 column 13"},
        {R"({"token":"t","secret":"1234"})", "invalid type: string \"***\", expected u16 at line 1 column 28"},
        {R"({"token":"t","secret":70000})", "invalid value: integer `***`, expected u16 at line 1 column 27"},
        {R"({"token":"t","secret":1e3})", "invalid type: floating point `***`, expected u16 at line 1 column 25"},
        {R"([987654321,1,null])", "invalid type: integer `***`, expected a string at line 1 column 10"},
        {R"(["t",1,"1234"])", "invalid type: string \"***\", expected u16 at line 1 column 13"},
        {R"({"token":"t","retries":"7"})", "invalid type: string \"7\", expected u8 at line 1 column 26"},
        {R"(["t","7"])", "invalid type: string \"7\", expected u8 at line 1 column 8"},
    };
    for (const auto& c : cases) EXPECT_EQ(outcome<Credentials>(c.text), c.expected) << c.text;

    // A bare string has no member to tell that it is secret, so the caller says so with the second
    // argument; without it the value is quoted.
    EXPECT_EQ(from_argument<std::string>("12345678", true).error().message,
              "invalid type: integer `***`, expected a string");
    EXPECT_EQ(from_argument<std::string>("12345678").error().message,
              "invalid type: integer `12345678`, expected a string");
    // The places of the array form that hold secrets.
    EXPECT_EQ(std::vector<size_t>(secret_places<Credentials>().begin(), secret_places<Credentials>().end()),
              (std::vector<size_t>{0, 2}));
    // Types without secret members give an empty list, and so does Value, which declares no
    // members.
    EXPECT_TRUE(secret_places<Probe>().empty());
    EXPECT_TRUE(secret_places<Value>().empty());
}

// The type is named by a text because a table row can't hold a template argument.
struct IntCase {
    const char* type;
    const char* text;
    const char* expected;
};

// Maps the name to a reader. Any name not listed is read as int64_t, so a misspelt type in a row
// would be tested as i64.
std::string integer_outcome(std::string_view type, std::string_view text) {
    if (type == "u8") return outcome<uint8_t>(text);
    if (type == "u16") return outcome<uint16_t>(text);
    if (type == "u32") return outcome<uint32_t>(text);
    if (type == "u64") return outcome<uint64_t>(text);
    return outcome<int64_t>(text);
}

// The notation decides first, then the range: 1e3 and 5E0 are floating point even though they are
// whole. An integer too large for 64 bits turns into a double, which changes the fault. For i64,
// 9223372036854775808 still fits an unsigned number and is a wrong value, while
// -9223372036854775809 fits neither form and is a wrong type. For u64, -0 reads as 0.
TEST(JsonReader, IntegersTakeOnlyPlainNumbersInRange) {
    const IntCase cases[] = {
        {"u8", "0", "ok 0"},
        {"u8", "255", "ok 255"},
        {"u8", "256", "invalid value: integer `256`, expected u8 at line 1 column 3"},
        {"u8", "-1", "invalid value: integer `-1`, expected u8 at line 1 column 2"},
        {"u8", "1.0", "invalid type: floating point `1.0`, expected u8 at line 1 column 3"},
        {"u8", "1e3", "invalid type: floating point `1000.0`, expected u8 at line 1 column 3"},
        {"u8", "5E0", "invalid type: floating point `5.0`, expected u8 at line 1 column 3"},
        {"u8", "\"7\"", "invalid type: string \"7\", expected u8 at line 1 column 3"},
        {"u16", "65535", "ok 65535"},
        {"u16", "65536", "invalid value: integer `65536`, expected u16 at line 1 column 5"},
        {"u32", "4294967295", "ok 4294967295"},
        {"u32", "4294967296", "invalid value: integer `4294967296`, expected u32 at line 1 column 10"},
        {"u64", "18446744073709551615", "ok 18446744073709551615"},
        {"u64", "18446744073709551616",
         "invalid type: floating point `1.8446744073709552e19`, expected u64 at line 1 column 20"},
        {"u64", "-0", "ok 0"},
        {"u64", "true", "invalid type: boolean `true`, expected u64 at line 1 column 4"},
        {"i64", "-9223372036854775808", "ok -9223372036854775808"},
        {"i64", "9223372036854775807", "ok 9223372036854775807"},
        {"i64", "9223372036854775808",
         "invalid value: integer `9223372036854775808`, expected i64 at line 1 column 19"},
        {"i64", "-9223372036854775809",
         "invalid type: floating point `-9.223372036854776e18`, expected i64 at line 1 column 20"},
        {"i64", "-2.5", "invalid type: floating point `-2.5`, expected i64 at line 1 column 4"},
        {"i64", "1e-400", "invalid type: floating point `0.0`, expected i64 at line 1 column 6"},
    };
    // The type is printed too, since the text alone doesn't tell which reader failed.
    for (const auto& c : cases) EXPECT_EQ(integer_outcome(c.type, c.text), c.expected) << c.type << " " << c.text;
}

// Builds balanced lists, one inside the other: nested(2) is [[]]. With 0 the text is empty and not
// valid JSON.
std::string nested(int levels) { return std::string(levels, '[') + std::string(levels, ']'); }

// The limit is checked on both sides, 127 levels accepted and 128 refused, at the bracket that
// opens the last one.
TEST(JsonReader, NestingStopsAtTheHundredTwentyEighthLevel) {
    EXPECT_TRUE(parse_value(nested(127)));
    auto deep = parse_value(nested(128));
    ASSERT_FALSE(deep);
    EXPECT_EQ(deep.error().with_position(), "recursion limit exceeded at line 1 column 128");

    // The record itself is the first level; a skipped member counts too.
    std::string inside = R"({"id":1,"name":"a","x":)";
    // One level for the record and 126 lists make 127, which still passes; one more list reaches
    // the limit. Skipping therefore has to count depth just as reading does.
    EXPECT_TRUE(from_text<Probe>(inside + nested(126) + "}"));
    auto skipped = from_text<Probe>(inside + nested(127) + "}");
    ASSERT_FALSE(skipped);
    EXPECT_EQ(skipped.error().message, "recursion limit exceeded");
    // The fault lies at the 127th opening bracket after the prefix, and taking the size of the
    // prefix keeps this right if its members change.
    EXPECT_EQ(skipped.error().column, inside.size() + 127);
}

// from_bytes checks the encoding of strings, while lossy_utf8 first replaces the bad bytes so that
// from_text can go on.
TEST(JsonReader, InvalidUtf8FailsFromBytesButNotAfterLossyDecoding) {
    // The literal is split because b is a hex digit and would be read as part of the \xFF escape.
    const std::string body = "{\"id\":1,\"name\":\"a\xFF" "b\"}";
    auto raw = from_bytes<Probe>(body);
    ASSERT_FALSE(raw);
    // The bad byte is at column 18, but the fault is reported at 20, the closing quote, so the
    // string is checked once it has been read to its end.
    EXPECT_EQ(raw.error().with_position(), "invalid unicode code point at line 1 column 20");

    auto text = from_text<Probe>(lossy_utf8(body));
    ASSERT_TRUE(text);
    // The one bad byte has become U+FFFD, three bytes in UTF-8, and its neighbours are untouched.
    EXPECT_EQ(text->name, "a\xEF\xBF\xBD" "b");

    // The broken key belongs to an unknown member, whose value would merely be skipped; it still
    // fails the reply.
    EXPECT_FALSE(from_bytes<Probe>("{\"id\":1,\"n\xC3\":1,\"name\":\"a\"}"));  // keys too
    EXPECT_TRUE(from_bytes<Probe>("{\"id\":1,\"name\":\"\xC3\xA9\"}"));
    EXPECT_FALSE(from_bytes<Value>("[\"\xED\xA0\x80\"]"));  // an encoded surrogate
}

// A sequence that starts well but is cut short becomes one U+FFFD, as with \xE2\x82, and the x
// after \xF0\x9F\x98 survives. Where the second byte can't follow the first, each byte is replaced
// on its own: \xED\xA0\x80 gives three, the overlong \xC0\xAF two, and \xF4\x90\x80\x80, beyond
// U+10FFFF, four.
TEST(JsonReader, LossyUtf8ReplacesEachMaximalInvalidPart) {
    const Case cases[] = {
        {"abc", "abc"},
        {"\xC3\xA9", "\xC3\xA9"},
        {"a\xFF" "b", "a\xEF\xBF\xBD" "b"},
        {"\xE2\x82", "\xEF\xBF\xBD"},
        {"\xF0\x9F\x98x", "\xEF\xBF\xBDx"},
        {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"\xF4\x90\x80\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) EXPECT_EQ(lossy_utf8(c.text), c.expected) << c.text;
}

}  // namespace
}  // namespace quelvar::json
