#include "settings/migration_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::settings {
namespace {

constexpr std::string_view kPath = "/api/configuracion/respaldo";

struct RestoreBody {
    json::Bytes content;
    static constexpr std::string_view json_name = "RestoreBody";
    static auto json_fields() { return json::fields(json::field("content", &RestoreBody::content)); }
};

}  // namespace

Result<json::Bytes> download_backup(const std::string& url) {
    return backend::download_bytes(url, kPath, "El respaldo");
}

Result<json::Value> restore_backup(const std::string& url, json::Bytes content) {
    // The same request as post_json, but the body is written straight from
    // the bytes rather than through one JSON value per byte.
    return backend::labeled_request<json::Value>({.url = url,
                                                  .method = http::Method::Post,
                                                  .path = std::string(kPath),
                                                  .body = json::to_json(RestoreBody{std::move(content)}),
                                                  .limit = std::chrono::seconds(60)},
                                                 "La restauración");
}

}  // namespace quelvar::settings
