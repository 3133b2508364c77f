// The client-list records read from a reply's bytes and written anew.
#include <gtest/gtest.h>

#include <string>

#include "clients/client_list_records.hpp"

namespace quelvar::clients {
namespace {

// The members stand in declaration order with no spaces, exactly as the writer puts them, so the
// row serves both as input and as expected output.
const char* const kRow =
    R"({"id":3,"client_name":"Ana","rfc":"AAA010101AA1","active":true,"declaration_status":"pendiente",)"
    R"("declaration_total":4,"declaration_generated":3,"declaration_presented":1,"email_status":"enviado"})";

// Month and active are pasted in as raw JSON, which lets a test pass a wrong type or an
// out-of-range number. The tail lands before the closing brace and so must start with a comma.
std::string reply_with(const std::string& month, const std::string& active, const std::string& tail = "") {
    return R"({"protocol_version":1,"data_status":"ok","year":2025,"month":)" + month + R"(,"active":)" + active +
           R"(,"inactive":[])" + tail + "}";
}

TEST(JsonClientList, WrittenAnewInDeclarationOrder) {
    // Members in reverse order, no rfc and one unknown member: written anew, the order is
    // restored, rfc becomes null and extra is gone. The id is the largest 64-bit unsigned number,
    // which a double could not hold exactly.
    std::string row_without_rfc = R"({"email_status":"sin_correo","declaration_presented":0,"declaration_generated":0,)"
                                  R"("declaration_total":0,"declaration_status":"sin_generar","active":false,)"
                                  R"("client_name":"Beto","id":18446744073709551615,"extra":[1]})";
    // Month 13 is read without complaint, since reading checks the range of the type and not the
    // calendar.
    auto r = json::from_bytes<ClientsResponse>(reply_with("13", std::string("[") + kRow + "," + row_without_rfc + "]",
                                                          R"(,"server_time":"x")"));
    ASSERT_TRUE(r) << r.error().with_position();
    EXPECT_EQ(json::to_json(*r),
              std::string(R"({"protocol_version":1,"data_status":"ok","year":2025,"month":13,"active":[)") + kRow +
                  R"(,{"id":18446744073709551615,"client_name":"Beto","rfc":null,"active":false,)"
                  R"("declaration_status":"sin_generar","declaration_total":0,"declaration_generated":0,)"
                  R"("declaration_presented":0,"email_status":"sin_correo"}],"inactive":[]})");

    // Reply and row may both be arrays. The eighth place of the row is declaration_presented,
    // hence 3, and the null in the third leaves rfc empty.
    auto arrays = json::from_bytes<ClientsResponse>(
        R"([1,"ok",2025,7,[[3,"Ana",null,true,"p",1,2,3,"e"]],[]])");
    ASSERT_TRUE(arrays) << arrays.error().with_position();
    EXPECT_EQ(arrays->active.at(0).declaration_presented, 3u);
    EXPECT_FALSE(arrays->active.at(0).rfc);
}

TEST(JsonClientList, RepliesThatDoNotFitAreRefused) {
    // A std::string copy is needed for replace; the rows below alter further copies, so this one
    // stays whole for the row that uses it unchanged.
    std::string row = kRow;
    const std::pair<std::string, const char*> bad[] = {
        {reply_with("7", "[" + std::string(row).replace(row.find("\"id\":3"), 6, "\"id\":-1") + "]"),
         "invalid value: integer `-1`, expected u64"},
        {reply_with("7", "[]").replace(std::string(R"({"protocol_version":1,"data_status":"ok","year":)").size(), 4,
                                       "70000"),
         "invalid value: integer `70000`, expected u16"},
        {reply_with("7", "[" + std::string(row).replace(row.find("true"), 4, "\"true\"") + "]"),
         "invalid type: string \"true\", expected a boolean"},
        {reply_with("300", "[]"), "invalid value: integer `300`, expected u8"},
        {reply_with("7", "[]") + " []", "trailing characters"},
        {reply_with("7", "[]", R"(,"active":[])"), "duplicate field `active`"},
        {reply_with("7", "[" + row + "," + R"({"id":4})" + "]"), "missing field `client_name`"},
        {reply_with("7", "{}"), "invalid type: map, expected a sequence"},
    };
    for (const auto& [body, message] : bad) {
        auto r = json::from_bytes<ClientsResponse>(body);
        ASSERT_FALSE(r) << body;
        // Compares the message without its position, as the columns would move with each change to
        // kRow.
        EXPECT_EQ(r.error().message, message) << body;
    }
    // Whitespace after the reply is accepted, unlike the extra [] above.
    EXPECT_TRUE(json::from_bytes<ClientsResponse>(reply_with("0", "[]") + " \r\n"));
}

}  // namespace
}  // namespace quelvar::clients
