/*
 * Reads the working folder's configuration and sets a new one through the same path and label.
 * Both answer a ScanConfigurationResponse, so after an update the page can show the reply without
 * reading again.
 */
#include "settings/scan_configuration_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::settings {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kPath = "/api/configuracion/escaneo";
constexpr std::string_view kLabel = "La configuración de escaneo";

}  // namespace

Result<ScanConfigurationResponse> get_scan_configuration(const std::string& url) {
    return backend::labeled_request<ScanConfigurationResponse>({.url = url, .path = std::string(kPath), .limit = 10s,
                                                                .unread = backend::UnreadBody::BodyError},
                                                               kLabel);
}

// The path text goes out as given, an empty one included, with no check on this side. A bad folder
// therefore shows up as the backend's refusal or in the warning of its reply.
Result<ScanConfigurationResponse> update_scan_configuration(const std::string& url,
                                                            const ScanConfigurationInput& input) {
    return backend::labeled_request<ScanConfigurationResponse>(
        {.url = url, .method = http::Method::Put, .path = std::string(kPath), .body = json::to_json(input),
         .limit = 15s,
         .unread = backend::UnreadBody::BodyError},
        kLabel);
}

}  // namespace quelvar::settings
