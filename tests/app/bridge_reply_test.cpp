#include <glib.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "app/bridge_reply.hpp"
#include "backend/json/utf8.hpp"
#include "ui/page_scripts.hpp"

namespace quelvar::app {
namespace {

constexpr std::size_t kPiece = ui::kBridgePieceBytes;

std::string joined(const BridgeReply& reply) {
    std::string out;
    for (std::size_t i = 0; i < reply.count(); ++i) out += reply.piece(i);
    return out;
}

TEST(BridgeReply, SmallAnswersGoWholeAsOneText) {
    const struct {
        Answer answer;
        std::string text;
    } cases[] = {
        {{true, "null"}, "1null"},
        {{true, "{\"a\":[1,2]}"}, "1{\"a\":[1,2]}"},
        {{false, "Command nope not found"}, "0Command nope not found"},
        {{false, ""}, "0"},
        {{true, "[\"año\"]"}, "1[\"a\\u00f1o\"]"},
        {{false, "año"}, "0año"},
        {{true, std::string(kPiece - 1, 'x')}, "1" + std::string(kPiece - 1, 'x')},
    };
    for (const auto& c : cases) {
        const BridgeReply reply(c.answer);
        EXPECT_TRUE(reply.whole());
        ASSERT_EQ(reply.count(), 1u);
        EXPECT_EQ(reply.piece(0), c.text);
    }
}

// A long error text goes in pieces of at most a piece's size that together
// are its text, and no piece ends inside a character: each becomes a script
// string of its own. A long reply that cannot go in parts goes in pieces of
// its text written in ASCII.
TEST(BridgeReply, LongTextsGoInPiecesCutBetweenCharacters) {
    for (const std::string character : {"ñ", "€", "😀"}) {
        for (std::size_t shift = 0; shift < character.size(); ++shift) {
            // The first character begins `shift + 1` bytes before the first piece would end.
            std::string text(kPiece - shift - 1, 'a');
            for (int i = 0; i < 100'000; ++i) text += character;
            const BridgeReply reply(Answer{false, text});
            EXPECT_FALSE(reply.whole());
            EXPECT_FALSE(reply.bytes());
            EXPECT_FALSE(reply.ok());
            EXPECT_EQ(reply.size(), text.size());
            EXPECT_EQ(joined(reply), text);
            std::size_t after = 0;
            for (std::size_t i = 0; i < reply.count(); ++i) {
                const std::string_view piece = reply.piece(i);
                EXPECT_LE(piece.size(), kPiece);
                // A piece starts with a character's first byte and ends with its last.
                EXPECT_NE(static_cast<unsigned char>(piece.front()) & 0xC0, 0x80) << character << " " << shift;
                after += piece.size();
                if (after < text.size()) {
                    EXPECT_NE(static_cast<unsigned char>(text[after]) & 0xC0, 0x80) << character << " " << shift;
                }
            }
        }
        const std::string json = "\"" + std::string(kPiece, 'a') + character + "\"";
        const BridgeReply reply(Answer{true, json});
        EXPECT_FALSE(reply.parts());
        EXPECT_GT(reply.count(), 1u);
        EXPECT_EQ(joined(reply), json::ascii_json(json));
    }
}

// Each piece is the base64 text of its own run of bytes, no longer than a piece.
TEST(BridgeReply, ByteArrayRepliesGoAsTheirBytesInBase64WhateverTheirSize) {
    const std::size_t per_piece = kPiece / 4 * 3;
    for (const std::size_t size : {std::size_t{0}, std::size_t{3}, per_piece, per_piece + 1, 2 * kPiece + 5}) {
        std::vector<std::uint8_t> bytes(size);
        for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 7);
        const BridgeReply reply(Answer::of_bytes(bytes));
        EXPECT_FALSE(reply.whole());
        EXPECT_TRUE(reply.bytes());
        EXPECT_TRUE(reply.ok());
        EXPECT_EQ(reply.size(), size);
        EXPECT_EQ(reply.count(), size == 0 ? 1 : (size + per_piece - 1) / per_piece) << size;
        std::string decoded;
        for (std::size_t i = 0; i < reply.count(); ++i) {
            const std::string piece(reply.piece(i));
            EXPECT_LE(piece.size(), kPiece);
            gsize length = 0;
            guchar* data = g_base64_decode(piece.c_str(), &length);
            decoded.append(reinterpret_cast<const char*>(data), length);
            g_free(data);
        }
        EXPECT_EQ(decoded, std::string(bytes.begin(), bytes.end())) << size;
    }
}

// A long list reply goes as JSON parts, each a text the page parses on its
// own; the same text as an error goes as pieces of its text.
TEST(BridgeReply, LongJsonRepliesGoAsPartsAndErrorsAsText) {
    std::string list = "[";
    for (int i = 0; i < 40'000; ++i) list += (i ? ",{\"id\":" : "{\"id\":") + std::to_string(i) + ",\"nombre\":\"ñ\"}";
    list += "]";
    const BridgeReply reply(Answer{true, list});
    EXPECT_TRUE(reply.parts());
    EXPECT_GT(reply.count(), 2u);
    EXPECT_EQ(reply.size(), list.size());
    EXPECT_EQ(reply.piece(0), "[]");
    EXPECT_TRUE(reply.piece(1).starts_with("[[],[{\"id\":0,")) << reply.piece(1).substr(0, 20);
    for (std::size_t i = 0; i < reply.count(); ++i) EXPECT_LE(reply.piece(i).size(), kPiece);
    const BridgeReply error(Answer{false, list});
    EXPECT_FALSE(error.parts());
    EXPECT_EQ(joined(error), list);
}

}  // namespace
}  // namespace quelvar::app
