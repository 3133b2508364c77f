// Members added to a record beyond its own list: read leniently, dropped alone
// when unusable, and left out of the array form and its length text.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::json {
namespace {

// Element type of the added list in Status. Both members are required, so an element without
// clientName is unusable and costs the whole list.
struct Due {
    uint64_t clientId{};
    std::string clientName;

    static constexpr std::string_view json_name = "Due";
    static auto json_fields() { return fields(field("clientId", &Due::clientId), field("clientName", &Due::clientName)); }
};

// Two own members, count and state, followed by six added ones that cover the shapes under test:
// integers of two widths, a double, a text, a list of records and a list of texts. A dropped
// optional is written as null, a dropped list as [].
struct Status {
    uint32_t count{};
    std::string state;
    std::optional<uint64_t> revision;
    std::optional<uint32_t> pages;
    std::optional<double> seconds;
    std::optional<std::string> phase;
    std::vector<Due> due;
    std::vector<std::string> codes;

    static constexpr std::string_view json_name = "Status";
    static auto json_fields() {
        // The order of this list is the order of the written members and of the array form. Only
        // state has a default, so count must be present in a reply.
        return fields(field("count", &Status::count), field("state", &Status::state).or_default(std::string("idle")),
                      field("revision", &Status::revision).added(), field("pages", &Status::pages).added(),
                      field("seconds", &Status::seconds).added(), field("phase", &Status::phase).added(),
                      field("due", &Status::due).added(), field("codes", &Status::codes).added());
    }
};

// Turns success and failure alike into one string, so a single comparison covers the values read,
// the way they are written, and the message with its position.
template <class T>
std::string outcome(std::string_view text) {
    auto r = from_text<T>(text);
    return r ? to_json(*r) : "error: " + r.error().with_position();
}

// Supplies the own members shared by most expectations. The argument continues right after the
// comma and must bring the closing brace itself.
std::string written(const std::string& added) {
    return R"({"count":1,"state":"s",)" + added;
}
// The tail of a Status whose added members are all absent or dropped. It holds the closing brace,
// so it completes written() as well as a hand-made start.
const std::string kNone = R"("revision":null,"pages":null,"seconds":null,"phase":null,"due":[],"codes":[]})";

TEST(JsonAddedMember, EachShapeIsReadOrDroppedAlone) {
    struct Case {
        std::string members, expected;
    } cases[] = {
        {"", kNone},
        {R"(,"revision":null,"pages":null,"seconds":null,"phase":null,"due":null,"codes":null)", kNone},
        // Numbers in either form and texts of digits where a count is declared.
        {R"(,"revision":"7","pages":3.0,"seconds":15.3)",
         R"("revision":7,"pages":3,"seconds":15.3,"phase":null,"due":[],"codes":[]})"},
        {R"(,"revision":18446744073709551615,"pages":"4294967295","seconds":15)",
         R"("revision":18446744073709551615,"pages":4294967295,"seconds":15.0,"phase":null,"due":[],"codes":[]})"},
        // Anything else drops that member only.
        {R"(,"revision":"18446744073709551616","pages":4294967296,"seconds":"15")", kNone},
        {R"(,"revision":7.5,"pages":"-1","seconds":true)", kNone},
        {R"(,"revision":"","pages":" 3","seconds":{})", kNone},
        {R"(,"revision":-7,"pages":"3a","seconds":[1])", kNone},
        {R"(,"revision":1e300,"pages":-0.0,"phase":7)", R"("revision":null,"pages":0,"seconds":null,"phase":null,"due":[],"codes":[]})"},
        {R"(,"codes":["a",1],"due":{},"phase":["x"])", kNone},
        {R"(,"codes":"a","due":[null])", kNone},
        {R"(,"codes":["a","b"],"phase":"ocr")",
         R"("revision":null,"pages":null,"seconds":null,"phase":"ocr","due":[],"codes":["a","b"]})"},
        // Elements in either key style; an id also as a text of digits.
        {R"(,"due":[{"clientId":12,"clientName":"Ana"},{"client_id":"13","client_name":"Luis","rfc":"x"}])",
         R"("revision":null,"pages":null,"seconds":null,"phase":null,"due":[{"clientId":12,"clientName":"Ana"},)"
         R"({"clientId":13,"clientName":"Luis"}],"codes":[]})"},
        // One unusable element drops the list, not the reply.
        {R"(,"due":[{"clientId":12,"clientName":"Ana"},{"client_id":"x","client_name":"Luis"}])", kNone},
        {R"(,"due":[{"clientId":12}])", kNone},
    };
    for (const auto& c : cases) {
        // The members go between an unfinished object and its brace, so each row that isn't empty
        // has to start with a comma.
        EXPECT_EQ(outcome<Status>(R"({"count":1,"state":"s")" + c.members + "}"), written(c.expected)) << c.members;
    }
    // Given twice, it is dropped (an own member given twice fails the reply).
    EXPECT_EQ(outcome<Status>(R"({"count":1,"state":"s","revision":1,"pages":2,"revision":2,"revision":3})"),
              written(R"("revision":null,"pages":2,"seconds":null,"phase":null,"due":[],"codes":[]})"));
    // Column 18 is the closing quote of the second key: the first member with its comma ends at
    // 11, and the key takes seven more.
    EXPECT_EQ(outcome<Status>(R"({"count":1,"count":2})"), "error: duplicate field `count` at line 1 column 18");
    // Declaration order is no condition; an added member before the own ones.
    EXPECT_EQ(outcome<Status>(R"({"revision":"x","pages":"2","count":1,"state":"s"})"),
              written(R"("revision":null,"pages":2,"seconds":null,"phase":null,"due":[],"codes":[]})"));
}

// The leniency must not leak into own members: "1" and 1.0 would do for pages but fail for count,
// and null fails for state although it has a default.
TEST(JsonAddedMember, TheRecordsOwnMembersStayStrict) {
    EXPECT_EQ(outcome<Status>(R"({"count":"1"})"),
              R"(error: invalid type: string "1", expected u32 at line 1 column 12)");
    EXPECT_EQ(outcome<Status>(R"({"count":1.0})"), "error: invalid type: floating point `1.0`, expected u32 at line 1 column 12");
    EXPECT_EQ(outcome<Status>(R"({"state":null,"count":1})"),
              "error: invalid type: null, expected a string at line 1 column 13");
    // Keys of the record itself are not matched in the other case style.
    EXPECT_EQ(outcome<Due>(R"({"client_id":1,"client_name":"a"})"), "error: missing field `clientId` at line 1 column 33");
    // The same null is accepted for the added member due, so the tolerance belongs to the member
    // and not to the list type.
    EXPECT_EQ(outcome<std::vector<Due>>(R"(null)"), "error: invalid type: null, expected a sequence at line 1 column 4");
}

// Dropping a member is meant for well-formed values of the wrong kind. With broken syntax the
// reader can't tell where the member ends, so the whole reply fails.
TEST(JsonAddedMember, ASyntaxFaultInsideOneStillFailsTheReply) {
    const char* texts[] = {
        R"({"count":1,"revision":[1,})",
        R"({"count":1,"due":[{"clientId":1,"clientName":"a"})",
        R"({"count":1,"phase":"x)",
        R"({"count":1,"seconds":01})",
        R"({"count":1,"codes":)",
    };
    for (const char* text : texts) {
        // Reading the same text as a free Value gives the expected message and position, which
        // ties both readers together without literals.
        auto free = from_text<Value>(text);
        ASSERT_FALSE(free) << text;
        EXPECT_EQ(outcome<Status>(text), "error: " + free.error().with_position()) << text;
    }
}

// Positions in the array form belong to count and state alone, so declaring another added member
// doesn't shift or lengthen it.
TEST(JsonAddedMember, ArrayFormHoldsOnlyTheOwnMembers) {
    EXPECT_EQ(outcome<Status>(R"([1,"s"])"), written(kNone));
    // The missing second element is filled from the default of state.
    EXPECT_EQ(outcome<Status>(R"([1])"), R"({"count":1,"state":"idle",)" + kNone);
    // The length text says 2 although Status declares eight members.
    EXPECT_EQ(outcome<Status>(R"([])"), "error: invalid length 0, expected struct Status with 2 elements at line 1 column 2");
    EXPECT_EQ(outcome<Status>(R"([1,"s",7])"), "error: trailing characters at line 1 column 8");
    // An argument reports the full number of elements, 4, where the reply above stops at the first
    // surplus one.
    auto argument = from_argument<Status>(R"([1,"s",7,8])");
    ASSERT_FALSE(argument);
    EXPECT_EQ(argument.error().message, "invalid length 4, expected fewer elements in array");
}

// The conversion goes both ways, and a key with neither underscore nor capital comes back
// unchanged. Each result is compared before the next call gets the same scratch buffer, so the
// checks hold even if the result refers to it.
TEST(JsonAddedMember, OtherCaseStyle) {
    std::string scratch;
    EXPECT_EQ(other_case("client_id", scratch), "clientId");
    EXPECT_EQ(other_case("expiration_date", scratch), "expirationDate");
    EXPECT_EQ(other_case("clientName", scratch), "client_name");
    EXPECT_EQ(other_case("id", scratch), "id");
}

}  // namespace
}  // namespace quelvar::json
