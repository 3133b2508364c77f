#pragma once
// The page's files live inside the executable as brotli streams; a request of
// the web view for a path is answered from this table, decoded afresh each time.
#include <span>
#include <string>
#include <string_view>

#include "backend/result.hpp"

namespace quelvar::ui {

struct EmbeddedAsset {
    std::string_view path;                  // "/index.html", "/assets/…"
    std::span<const unsigned char> brotli;  // RFC 7932 stream of the file
};
using AssetTable = std::span<const EmbeddedAsset>;

struct AssetReply {
    std::string key;                 // the table entry that answered
    std::string body;                // decoded bytes
    std::string_view content_type;   // "text/html", "text/javascript", …
};

// Content type by the key's extension.
std::string_view content_type_for(std::string_view key);

// Answers a request path ("/", "/assets/x.js/", "/index", "/%61ssets/…") from
// the table, falling back to the page document; fails with "not found" when
// the table has nothing to offer, or with the decoder's complaint.
Result<AssetReply> lookup_asset(AssetTable table, std::string_view request_path);

// Decodes one brotli stream.
Result<std::string> decode_brotli(std::span<const unsigned char> stream);

}  // namespace quelvar::ui
