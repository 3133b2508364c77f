#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/transfers.hpp"
#include "ui/page_scripts.hpp"

namespace quelvar::app {
namespace {

using Bytes = std::vector<std::uint8_t>;

TEST(Transfers, UploadsGatherTheirPiecesApartFromEachOther) {
    Transfers transfers;
    const std::string first = "AQI=", second = "Aw==";  // {1, 2} and {3} in base64
    const auto a = transfers.add_text(0, R"({"url":"ht)");
    const auto b = transfers.add_bytes(0, "content", first);
    ASSERT_NE(a, 0u);
    ASSERT_NE(b, 0u);
    EXPECT_NE(a, b);
    EXPECT_EQ(transfers.add_bytes(b, "content", second), b);
    EXPECT_EQ(transfers.add_bytes(b, "other", first), b);
    EXPECT_EQ(transfers.add_text(a, R"(tp://h:1")"), a);

    const auto done_a = transfers.finish(a, "}");
    ASSERT_TRUE(done_a);
    EXPECT_EQ(done_a->text, R"({"url":"http://h:1"})");
    EXPECT_TRUE(done_a->bytes.empty());
    const auto done_b = transfers.finish(b, R"({"url":"x"})");
    ASSERT_TRUE(done_b);
    EXPECT_EQ(done_b->text, R"({"url":"x"})");
    EXPECT_EQ(done_b->bytes, (ByteMembers{{"content", {1, 2, 3}}, {"other", {1, 2}}}));

    // A finished upload, or one never begun, takes nothing more.
    for (const auto token : {a, b, Transfers::Token{999}}) {
        EXPECT_EQ(transfers.add_text(token, "x"), 0u);
        EXPECT_EQ(transfers.add_bytes(token, "content", first), 0u);
        EXPECT_FALSE(transfers.finish(token, "{}"));
    }
}

// Room for the whole is made with the first piece, so that later pieces
// never move the earlier ones (a copy of tens of megabytes on the main
// thread); a size that cannot be had leaves the pieces to grow as they come.
TEST(Transfers, TheFirstPieceMakesRoomForTheWhole) {
    for (const std::size_t whole : {std::size_t{0}, std::size_t{3'000'000}, SIZE_MAX / 2}) {
        Transfers transfers;
        const auto upload = transfers.add_bytes(0, "content", "AQI=", whole);
        EXPECT_EQ(transfers.add_bytes(upload, "content", "Aw=="), upload);
        EXPECT_EQ(transfers.add_text(upload, R"({"url":)", whole), upload);
        const auto done = transfers.finish(upload, "1}");
        ASSERT_TRUE(done);
        EXPECT_EQ(done->text, R"({"url":1})");
        EXPECT_EQ(done->bytes, (ByteMembers{{"content", {1, 2, 3}}}));
        if (whole == 3'000'000) {
            EXPECT_GE(done->bytes[0].second.capacity(), whole);
            EXPECT_GE(done->text.capacity(), whole);
        }
    }
}

TEST(Transfers, KeptAnswersHandOutTheirOtherPiecesInOrderOnce) {
    Transfers transfers;
    auto reply = std::make_shared<BridgeReply>(Answer::of_bytes(Bytes(2 * ui::kBridgePieceBytes + 1, 9)));
    ASSERT_EQ(reply->count(), 3u);
    const auto token = transfers.keep(reply, transfers.page());
    for (const std::size_t index : {1u, 2u}) {
        const auto piece = transfers.next(token);
        ASSERT_TRUE(piece);
        EXPECT_EQ(piece->reply, reply);
        EXPECT_EQ(piece->index, index);
    }
    EXPECT_FALSE(transfers.next(token));
}

TEST(Transfers, AStartingPageDropsEverythingAndTokensAreNeverGivenTwice) {
    Transfers transfers;
    const auto long_answer = [] {
        return std::make_shared<BridgeReply>(Answer{true, std::string(ui::kBridgePieceBytes * 2, 'x')});
    };
    const auto upload = transfers.add_text(0, "{");
    const auto old_page = transfers.page();
    const auto kept = transfers.keep(long_answer(), old_page);
    transfers.clear();
    EXPECT_FALSE(transfers.finish(upload, "}"));
    EXPECT_FALSE(transfers.next(kept));
    // An answer that comes after its page has gone is not kept for anybody.
    EXPECT_EQ(transfers.keep(long_answer(), old_page), 0u);
    // A call of the new page never meets a piece of the old one's.
    const auto again = transfers.add_text(0, "{");
    EXPECT_NE(again, upload);
    EXPECT_NE(again, kept);
}

}  // namespace
}  // namespace quelvar::app
