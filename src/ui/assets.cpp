/*
 * Turns a request path into a decoded file from the embedded table. lookup_asset normalises the
 * path and tries four keys in order; the first one present is decompressed by decode_brotli and
 * typed by content_type_for. Failures travel back as Result errors, so a caller sees either a
 * complete body or a message.
 */
#include "ui/assets.hpp"

#include <brotli/decode.h>

#include <array>
#include <memory>
#include <optional>

#include "ui/text.hpp"

namespace quelvar::ui {
namespace {

const EmbeddedAsset* find(AssetTable table, std::string_view key) {
    for (const EmbeddedAsset& a : table) {
        if (a.path == key) return &a;
    }
    return nullptr;
}

bool ends_with(std::string_view s, std::string_view tail) {
    // The size test comes first because the subtraction would wrap around for a text shorter than
    // the tail.
    return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

}  // namespace

std::string_view content_type_for(std::string_view key) {
    static constexpr std::array<std::pair<std::string_view, std::string_view>, 8> types{{
        {".html", "text/html"},
        {".js", "text/javascript"},
        {".css", "text/css"},
        {".png", "image/png"},
        {".svg", "image/svg+xml"},
        {".ico", "image/x-icon"},
        {".json", "application/json"},
        {".woff2", "font/woff2"},
    }};
    for (const auto& [ext, type] : types) {
        // The comparison is case-sensitive: "/a.PNG" matches no entry and gets the octet-stream
        // type.
        if (ends_with(key, ext)) return type;
    }
    return "application/octet-stream";
}

Result<std::string> decode_brotli(std::span<const unsigned char> stream) {
    std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> state(
        BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance);
    if (!state) return fail("brotli decoder unavailable");
    std::string out;
    const uint8_t* next_in = stream.data();
    size_t avail_in = stream.size();
    std::array<uint8_t, 16384> chunk{};
    for (;;) {
        uint8_t* next_out = chunk.data();
        size_t avail_out = chunk.size();
        BrotliDecoderResult r = BrotliDecoderDecompressStream(state.get(), &avail_in, &next_in, &avail_out,
                                                              &next_out, nullptr);
        // What this round produced is the chunk less the room left in it. It is appended before
        // the result is examined, since the round that reports success may have written bytes too.
        out.append(reinterpret_cast<const char*>(chunk.data()), chunk.size() - avail_out);
        switch (r) {
            case BROTLI_DECODER_RESULT_SUCCESS:
                if (avail_in != 0) return fail("brotli stream has trailing bytes");
                return out;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT:
                // Resumes the outer loop with an emptied chunk; next_in and avail_in already stand
                // where the decoder stopped reading.
                continue;
            case BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT:
                // The whole stream was offered at once, so a wish for more input means that it
                // ends early; an empty stream ends here as well.
                return fail("brotli stream is truncated");
            case BROTLI_DECODER_RESULT_ERROR:
                return fail(std::string("brotli stream is corrupt: ") +
                            BrotliDecoderErrorString(BrotliDecoderGetErrorCode(state.get())));
        }
    }
}

Result<AssetReply> lookup_asset(AssetTable table, std::string_view request_path) {
    std::string_view raw = request_path;
    // Done before decoding, so only a literal slash is dropped and an encoded one at the end
    // stays. "/" becomes empty here and then "index.html".
    if (!raw.empty() && raw.back() == '/') raw.remove_suffix(1);
    std::string path = percent_decode_lossy(raw);
    if (path.empty()) {
        path = "index.html";
    } else if (path.front() == '/') {
        path.erase(0, 1);
    }
    const std::string key = "/" + path;
    // "/index" misses as it stands and is found as "/index.html". The last candidate answers
    // unknown paths with the page document, so a missing "/x.png" comes back as text/html.
    const std::array<std::string, 4> candidates{key, key + ".html", key + "/index.html", "/index.html"};
    for (const std::string& candidate : candidates) {
        const EmbeddedAsset* asset = find(table, candidate);
        if (!asset) continue;
        auto body = decode_brotli(asset->brotli);
        // An entry that is found but cannot be decoded ends the lookup; later candidates are not
        // tried.
        if (!body) return fail(body.error());
        return AssetReply{candidate, std::move(*body), content_type_for(candidate)};
    }
    return fail("not found");
}

}  // namespace quelvar::ui
