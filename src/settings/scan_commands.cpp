/*
 * Starts a scan over all clients or one, asks a scan to stop and reads its progress. Both kinds of
 * run pass through request_scan_run() and differ in path and label. A run can hold its call for a
 * long time, so stopping and polling are requests of their own, with much shorter limits.
 */
#include "settings/scan_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::settings {
namespace {

using namespace std::chrono_literals;

// The backend may hold a run's request until the run ends.
constexpr std::chrono::seconds kRunLimit = 900s;

}  // namespace

// The path and body are taken by value and moved into the request, while the label is only a view
// and must stay alive until the call returns. The callers here pass literals.
Result<ScanResponse> request_scan_run(const std::string& url, std::chrono::seconds limit, std::string path,
                                      std::string body, std::string_view label) {
    return backend::labeled_request<ScanResponse>(
        {.url = url,
         .method = http::Method::Post,
         .path = std::move(path),
         .body = std::move(body),
         .limit = limit,
         .reply_limit = backend::kListReplyLimit,
         .unread = backend::UnreadBody::BodyError},  // a run's warnings may name every file it saw
        label);
}

Result<ScanResponse> run_scan(const std::string& url) {
    return request_scan_run(url, kRunLimit, "/api/escaneo", "{}", "El escaneo");
}

// The id becomes the last path segment: 42 gives /api/escaneo/contribuyente/42.
Result<ScanResponse> run_client_scan(const std::string& url, std::uint64_t clientId) {
    return request_scan_run(url, kRunLimit, "/api/escaneo/contribuyente/" + std::to_string(clientId), "{}",
                            "El escaneo del contribuyente");
}

// The reply has a message but no scan result; get_scan_status() tells whether the run has ended.
Result<ScanControlResponse> stop_scan(const std::string& url) {
    return backend::labeled_request<ScanControlResponse>(
        {.url = url, .method = http::Method::Post, .path = "/api/escaneo/detener", .body = "{}", .limit = 60s,
         .unread = backend::UnreadBody::BodyError},
        "La detención del escaneo");
}

Result<ScanStatus> get_scan_status(const std::string& url) {
    return backend::labeled_request<ScanStatus>({.url = url, .path = "/api/escaneo/estado", .limit = 10s,
                                                 .unread = backend::UnreadBody::BodyError},
                                                "El estado del escaneo");
}

}  // namespace quelvar::settings
