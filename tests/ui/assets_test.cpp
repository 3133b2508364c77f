/*
 * Checks how a request path becomes an embedded page asset, from the percent-decoded path through
 * the table lookup to the decompressed body and its content type. A small stored-block writer
 * produces the brotli streams, so the expected bytes are known without an encoder. The lookup
 * fixture keeps sources, streams and table in step, and its tests compare the answers with the
 * sources. The remaining tests cover a table with no page to fall back on, damaged streams, and
 * the brotli and percent decoders called directly.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ui/assets.hpp"
#include "ui/text.hpp"

namespace quelvar::ui {
namespace {

// A valid brotli stream made of uncompressed meta-blocks, so the tests need
// no encoder: window bits 16, then blocks of at most 65536 bytes, then an
// empty last block.
std::vector<unsigned char> brotli_stored(const std::string& data) {
    // Whole bytes go to `out`, while bits not yet forming a byte wait in `acc`, with `nbits`
    // counting them (0 to 7 between calls).
    std::vector<unsigned char> out;
    uint32_t acc = 0;
    int nbits = 0;
    // Appends the low `count` bits of `value`, least significant first, which is the order brotli
    // reads them in. A byte is flushed as soon as its eighth bit is set.
    auto put = [&](uint32_t value, int count) {
        for (int i = 0; i < count; ++i) {
            acc |= ((value >> i) & 1u) << nbits;
            if (++nbits == 8) {
                out.push_back(static_cast<unsigned char>(acc));
                acc = 0;
                nbits = 0;
            }
        }
    };
    // Fills the current byte with zero bits, and adds nothing when the position is already on a
    // byte boundary.
    auto align = [&] {
        if (nbits) put(0, 8 - nbits);
    };
    put(0, 1);  // WBITS = 16
    // The 16-bit length field stores the length minus one, so 65535 stands for the largest block
    // of 65536 bytes. An empty input skips the loop and leaves just the stream header and the
    // closing block.
    for (size_t at = 0; at < data.size(); at += 65536) {
        const size_t len = std::min<size_t>(65536, data.size() - at);
        put(0, 1);                                  // ISLAST
        put(0, 2);                                  // MNIBBLES = 4
        put(static_cast<uint32_t>(len - 1), 16);    // MLEN - 1
        put(1, 1);                                  // ISUNCOMPRESSED
        // Stored data starts on a byte boundary, and the insert below bypasses `acc`, so pending
        // bits must be flushed first. For the first block, 1 + 1 + 2 + 16 + 1 = 21 bits are padded
        // to three bytes.
        align();
        out.insert(out.end(), data.begin() + static_cast<long>(at), data.begin() + static_cast<long>(at + len));
    }
    put(1, 1);  // ISLAST
    put(1, 1);  // ISLASTEMPTY
    // Pushes out the byte holding the two closing bits; without it they would stay in `acc` and
    // the stream would have no end.
    align();
    return out;
}

class AssetLookup : public ::testing::Test {
protected:
    struct Source {
        std::string path, content;
    };
    void SetUp() override {
        sources_ = {{"/index.html", "<!doctype html><title>Quelvar</title>"},
                    {"/assets/index-BR4eKhrH.js", "export const x = 1;"},
                    {"/assets/index-BPdvqDAO.css", "body{margin:0}"},
                    {"/assets/logo-quelvar-D08iCe8i.png", std::string("\x89PNG\r\n\x1a\n\0\0", 10)},
                    {"/docs/index.html", "docs"},
                    {"/caf\xC3\xA9.html", "accent"}};
        // `streams_` gets one entry per source in the same order, so index i in the next loop
        // pairs a path with its own content.
        for (const Source& s : sources_) streams_.push_back(brotli_stored(s.content));
        for (size_t i = 0; i < sources_.size(); ++i) table_.push_back({sources_[i].path, streams_[i]});
    }
    // Returns the original content for a key, or an empty string when the key is unknown.
    std::string content_of(const std::string& key) const {
        for (const Source& s : sources_) {
            if (s.path == key) return s.content;
        }
        return {};
    }
    std::vector<Source> sources_;
    std::vector<std::vector<unsigned char>> streams_;
    std::vector<EmbeddedAsset> table_;
};

// Covers exact keys, the two fallbacks and the final resort. An unknown path still succeeds, but
// with the page document, so comparing `key` is what separates a real match from that last step.
TEST_F(AssetLookup, ResolvesRequestPathsToEntries) {
    const struct {
        const char* request;
        const char* key;
    } cases[] = {
        {"/", "/index.html"},
        {"", "/index.html"},
        {"/index.html", "/index.html"},
        {"/index", "/index.html"},                                   // ".html" fallback
        {"/assets/index-BR4eKhrH.js", "/assets/index-BR4eKhrH.js"},
        {"/assets/index-BR4eKhrH.js/", "/assets/index-BR4eKhrH.js"},  // one trailing "/" dropped
        {"/%61ssets/index-BR4eKhrH.js", "/assets/index-BR4eKhrH.js"}, // percent-encoded form
        {"/assets%2Findex-BPdvqDAO.css", "/assets/index-BPdvqDAO.css"},
        {"/docs", "/docs/index.html"},                              // "/index.html" fallback
        {"/docs/", "/docs/index.html"},
        {"/caf%C3%A9", "/caf\xC3\xA9.html"},
        {"/caf%E9", "/index.html"},                                 // invalid UTF-8 replaced, then unknown
        {"/no/such/file.js", "/index.html"},
        {"//assets/index-BR4eKhrH.js", "/index.html"},
        {"/assets/index-BR4eKhrH.js//", "/index.html"},             // only one "/" is dropped
        {"/ASSETS/index-BR4eKhrH.js", "/index.html"},               // keys are case-sensitive
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request);
        auto reply = lookup_asset(table_, c.request);
        ASSERT_TRUE(reply.ok()) << reply.error();
        EXPECT_EQ(reply->key, c.key);
        EXPECT_EQ(reply->body, content_of(c.key));
    }
}

TEST_F(AssetLookup, AnswersTheExactContentTypes) {
    const struct {
        const char* request;
        const char* type;
    } cases[] = {
        {"/", "text/html"},
        {"/assets/index-BR4eKhrH.js", "text/javascript"},
        {"/assets/index-BPdvqDAO.css", "text/css"},
        {"/assets/logo-quelvar-D08iCe8i.png", "image/png"},
    };
    for (const auto& c : cases) {
        auto reply = lookup_asset(table_, c.request);
        ASSERT_TRUE(reply.ok());
        EXPECT_EQ(reply->content_type, c.type) << c.request;
    }
    // Asked directly, since no entry in the table has an extension without a known type.
    EXPECT_EQ(content_type_for("/data.bin"), "application/octet-stream");
}

TEST_F(AssetLookup, BinaryContentSurvivesWhole) {
    auto reply = lookup_asset(table_, "/assets/logo-quelvar-D08iCe8i.png");
    ASSERT_TRUE(reply.ok());
    // The content ends in two zero bytes; a body handled as a C string would come back with eight.
    EXPECT_EQ(reply->body.size(), 10u);
    EXPECT_EQ(reply->body, content_of("/assets/logo-quelvar-D08iCe8i.png"));
}

// The page document is an ordinary table entry. When it is absent, an unknown path has nothing to
// fall back on and reports an error, and so does "/" on an empty table.
TEST(AssetLookupFailures, NotFoundWithoutAPageDocument) {
    const std::vector<unsigned char> js = brotli_stored("x");
    const std::vector<EmbeddedAsset> table{{"/app.js", js}};
    auto reply = lookup_asset(table, "/missing");
    ASSERT_FALSE(reply.ok());
    EXPECT_EQ(reply.error(), "not found");
    EXPECT_FALSE(lookup_asset({}, "/").ok());
}

TEST(AssetLookupFailures, CorruptOrTruncatedStreamIsAnError) {
    std::vector<unsigned char> truncated = brotli_stored("some page text");
    // The stream is 18 bytes: three of header, 14 of text and one closing byte. Cutting three
    // removes the end and two letters, while the header still announces 14.
    truncated.resize(truncated.size() - 3);
    std::vector<unsigned char> garbage{0xff, 0xff, 0xff, 0xff};
    for (const std::vector<unsigned char>* stream : {&truncated, &garbage}) {
        const std::vector<EmbeddedAsset> table{{"/index.html", *stream}};
        auto reply = lookup_asset(table, "/");
        ASSERT_FALSE(reply.ok());
        // The entry exists but cannot be decoded, and that must not be reported as a missing
        // asset.
        EXPECT_NE(reply.error(), "not found");
    }
}

TEST(BrotliDecode, DecodesLargeStreamsAndRealEncoderOutput) {
    std::string big;
    // 200000 bytes need four stored blocks, three full ones and a last one of 3392, so decoding
    // has to carry on across block boundaries.
    for (int i = 0; i < 200000; ++i) big.push_back(static_cast<char>('a' + i % 26));
    auto decoded = decode_brotli(brotli_stored(big));
    ASSERT_TRUE(decoded.ok());
    EXPECT_EQ(*decoded, big);
    // Output of the brotli tool for "hello" (compressed form with window bits 22).
    const std::vector<unsigned char> hello{0x0f, 0x02, 0x80, 0x68, 0x65, 0x6c, 0x6c, 0x6f, 0x03};
    auto h = decode_brotli(hello);
    ASSERT_TRUE(h.ok());
    EXPECT_EQ(*h, "hello");
    // Bytes after the end of the stream are refused rather than ignored.
    std::vector<unsigned char> trailing = hello;
    trailing.push_back(0);
    EXPECT_FALSE(decode_brotli(trailing).ok());
}

// Escapes become bytes first and the result is then checked as UTF-8, so `%C3%A9` forms one
// character while a lone `%C3` is replaced. In `%E9x` the `x` cannot continue the sequence and is
// kept. An incomplete or non-hex escape stays as written.
TEST(PercentDecode, KeepsMalformedEscapesAndReplacesInvalidUtf8) {
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"/a%20b", "/a b"},
        {"%zz%4", "%zz%4"},
        {"%", "%"},
        {"%2", "%2"},
        {"%2f%2F", "//"},
        {"%C3%A9", "\xC3\xA9"},
        {"%C3", "\xEF\xBF\xBD"},
        {"%E9x", "\xEF\xBF\xBDx"},
        {"%ED%A0%80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // surrogate: one replacement per byte
        {"%F0%9F%98%80", "\xF0\x9F\x98\x80"},
        {"%F0%9F%98", "\xEF\xBF\xBD"},                          // truncated sequence: one replacement
        {"%C0%AF", "\xEF\xBF\xBD\xEF\xBF\xBD"},                 // overlong form
    };
    for (const auto& c : cases) EXPECT_EQ(percent_decode_lossy(c.in), c.out) << c.in;
}

}  // namespace
}  // namespace quelvar::ui
