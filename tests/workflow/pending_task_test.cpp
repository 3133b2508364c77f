// The pending task record: presence of its nine members, its faults, its
// array form and its writer.
#include <gtest/gtest.h>

#include <string>

#include "workflow/pending_task.hpp"

namespace quelvar::workflow {
namespace {

// All nine members carry values here, written without spaces and in declaration order, so this
// text can be compared byte for byte with the writer's output.
const char* const kFull =
    R"({"id":4,"description":"Revisar","scheduledDate":"2025-07-01","clientId":12,"clientName":"Ana",)"
    R"("status":"completado","completedAt":"2025-07-02T10:00:00Z","archived":true,"createdAt":"2025-06-30"})";

// The four optional members, scheduledDate, clientId, clientName and completedAt, are left out
// rather than set to null.
const char* const kBare = R"({"id":4,"description":"Revisar","status":"pendiente","archived":false,"createdAt":"c"})";

// Folds success and failure into one string: a record that reads comes back rewritten, a fault
// comes back as its message with position. If a text expected to fail is accepted, the mismatch
// therefore shows the record that was read.
std::string text_outcome(std::string_view text) {
    auto r = json::from_text<PendingTask>(text);
    return r ? write_pending_task(*r) : r.error().with_position();
}

// Absent optionals are written as explicit nulls, so kBare does not come back as it went in. The
// reordered text must match it all the same: order is free on reading, null equals absence, and
// the unknown `priority` is skipped along with its nested object and array.
TEST(PendingTask, ReadAndWrittenWithEveryMemberInDeclarationOrder) {
    EXPECT_EQ(text_outcome(kFull), kFull);
    EXPECT_EQ(text_outcome(kBare),
              R"({"id":4,"description":"Revisar","scheduledDate":null,"clientId":null,"clientName":null,)"
              R"("status":"pendiente","completedAt":null,"archived":false,"createdAt":"c"})");
    // members in another order, nulls, and a member of a newer backend
    EXPECT_EQ(text_outcome(R"({"createdAt":"c","archived":false,"status":"pendiente","priority":{"level":[1,2]},)"
                           R"("clientName":null,"clientId":null,"description":"Revisar","id":4})"),
              text_outcome(kBare));
}

TEST(PendingTask, Faults) {
    // Columns count from 1 and mark the last character consumed when the fault is found. A missing
    // field is noticed at the closing brace (column 56 in the first case), a wrong value at its
    // own last character, and a duplicate at the end of the second key, before its value. In the
    // array form a tenth element is reported as trailing characters at that element, the `5` in
    // column 41.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"id":4,"description":"d","status":"s","archived":false})",
         "missing field `createdAt` at line 1 column 56"},
        {R"({"description":"d","status":"s","archived":false})", "missing field `id` at line 1 column 49"},
        {R"({"id":4,"description":"d","status":"s","archived":0,"createdAt":"c"})",
         "invalid type: integer `0`, expected a boolean at line 1 column 51"},
        {R"({"id":"4","description":"d","status":"s","archived":true,"createdAt":"c"})",
         "invalid type: string \"4\", expected u64 at line 1 column 9"},
        {R"({"id":4,"description":"d","clientId":-1,"status":"s","archived":true,"createdAt":"c"})",
         "invalid value: integer `-1`, expected u64 at line 1 column 39"},
        {R"({"id":4,"description":"d","clientId":2.5,"status":"s","archived":true,"createdAt":"c"})",
         "invalid type: floating point `2.5`, expected u64 at line 1 column 40"},
        {R"({"id":4,"id":4,"description":"d","status":"s","archived":true,"createdAt":"c"})",
         "duplicate field `id` at line 1 column 12"},
        {"[7]", "invalid length 1, expected struct PendingTask with 9 elements at line 1 column 3"},
        {R"(["7"])", "invalid type: string \"7\", expected u64 at line 1 column 4"},
        {R"([4,"d",null,null,null,"s",null,true])",
         "invalid length 8, expected struct PendingTask with 9 elements at line 1 column 36"},
        {R"([4,"d",null,null,null,"s",null,true,"c",5])", "trailing characters at line 1 column 41"},
    };
    for (const auto& [text, expected] : cases) EXPECT_EQ(text_outcome(text), expected) << text;

    // A second value after the record is a fault, while trailing whitespace of all four JSON kinds
    // is accepted.
    std::string followed = std::string(kBare) + " {}";
    EXPECT_EQ(json::from_text<PendingTask>(followed).error().message, "trailing characters");
    EXPECT_TRUE(json::from_text<PendingTask>(std::string(kBare) + " \n\t\r "));
}

// Elements are matched by position in declaration order, so the 7 in fourth place is clientId. An
// optional still needs its null as a placeholder, since dropping it would shift the later values.
TEST(PendingTask, ArrayFormTakesNullForOptionals) {
    auto r = json::from_text<PendingTask>(R"([4,"d",null,7,"Ana","s",null,false,"c"])");
    ASSERT_TRUE(r) << r.error().with_position();
    EXPECT_EQ(r->clientId, 7u);
    EXPECT_FALSE(r->scheduledDate);
    EXPECT_EQ(r->createdAt, "c");
}

TEST(PendingTask, TextsNeedingEscapesComeBackTheSame) {
    PendingTask t;
    t.id = 1;
    t.description = "Dijo \"urgente\"\\ C:\\temp\nsegunda línea";
    t.status = "pendiente";
    t.createdAt = "c";
    std::string written = write_pending_task(t);
    EXPECT_NE(written.find(R"("Dijo \"urgente\"\\ C:\\temp\nsegunda línea")"), std::string::npos);
    EXPECT_EQ(*json::from_text<PendingTask>(written), t);
}

TEST(PendingTask, Lists) {
    auto empty = json::from_text<std::vector<PendingTask>>(" [ ] ");
    ASSERT_TRUE(empty);
    EXPECT_EQ(write_pending_tasks(*empty), "[]");

    std::string two = std::string("[") + kFull + "," + kBare + "]";
    auto list = json::from_text<std::vector<PendingTask>>(two);
    ASSERT_TRUE(list);
    EXPECT_EQ(write_pending_tasks(*list), "[" + write_pending_task((*list)[0]) + "," + write_pending_task((*list)[1]) + "]");
    EXPECT_EQ((*list)[0].clientName, "Ana");

    // One bad element fails the whole list, even after two good ones, and its own message comes
    // through unchanged.
    std::string third_lacks_status = std::string("[") + kBare + "," + kBare +
                                     R"(,{"id":5,"description":"x","archived":false,"createdAt":"c"}])";
    auto bad = json::from_text<std::vector<PendingTask>>(third_lacks_status);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().message, "missing field `status`");

    // Column 0 means the type was refused before any character was consumed.
    EXPECT_EQ(json::from_text<std::vector<PendingTask>>(kBare).error().with_position(),
              "invalid type: map, expected a sequence at line 1 column 0");
}

TEST(PendingTask, InvalidUtf8DependsOnTheReader) {
    // The byte stands in an ordinary literal because raw strings do not process escapes. It is
    // also kept apart from the `b`, which is a hex digit and would otherwise be absorbed into the
    // escape.
    std::string body = R"({"id":4,"description":"a)" "\xFE" R"(b","status":"s","archived":false,"createdAt":"c"})";
    EXPECT_FALSE(json::from_bytes<PendingTask>(body));
    auto text = json::from_text<PendingTask>(json::lossy_utf8(body));
    ASSERT_TRUE(text);
    // U+FFFD, three bytes in UTF-8, takes the place of the single bad byte and its neighbours
    // survive.
    EXPECT_EQ(text->description, "a\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace quelvar::workflow
