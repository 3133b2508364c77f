#include "settings/migration_commands.hpp"

#include "backend/http/byte_array_body.hpp"
#include "backend/road.hpp"

namespace quelvar::settings {
namespace {

constexpr std::string_view kPath = "/api/configuracion/respaldo";

}  // namespace

Result<json::Bytes> download_backup(const std::string& url) {
    return backend::download_bytes(url, kPath, "El respaldo", backend::UnreadBody::BodyError);
}

Result<json::ValueText> restore_backup(const std::string& url, json::Bytes content) {
    // The same request as post_json, but the body {"content":[...]} is written
    // from the bytes while it is sent: the file is never held again as text.
    // The backend's answer goes to the page as post_json's value would, compact
    // with its members in key order, but never built into a tree: a large one
    // costs a few times its text.
    http::ByteArrayBody body("content", content);
    return backend::labeled_request<json::ValueText>({.url = url,
                                                      .method = http::Method::Post,
                                                      .path = std::string(kPath),
                                                      .body_source = &body,
                                                      .limit = std::chrono::seconds(60),
                                                      .reply_limit = backend::kListReplyLimit,
                                                      .unread = backend::UnreadBody::BodyError},
                                                     "La restauración");
}

}  // namespace quelvar::settings
