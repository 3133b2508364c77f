/*
 * Reads the e-mail account and saves it through one path and one label. Both calls answer an
 * EmailConfiguration, so the reply to a save can take the place of the one read before.
 */
#include "settings/email_configuration_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::settings {
namespace {

using namespace std::chrono_literals;

constexpr std::string_view kPath = "/api/configuracion/correo";
constexpr std::string_view kLabel = "La configuración de correo";

}  // namespace

Result<EmailConfiguration> get_email_configuration(const std::string& url) {
    return backend::labeled_request<EmailConfiguration>({.url = url, .path = std::string(kPath), .limit = 10s,
                                                         .unread = backend::UnreadBody::BodyError},
                                                        kLabel);
}

// The whole input is written as JSON, the password included when it is set, so this body must stay
// out of logs.
Result<EmailConfiguration> save_email_configuration(const std::string& url, const EmailConfigurationInput& input) {
    return backend::labeled_request<EmailConfiguration>(
        {.url = url, .method = http::Method::Put, .path = std::string(kPath), .body = json::to_json(input),
         .limit = 15s,
         .unread = backend::UnreadBody::BodyError},
        kLabel);
}

}  // namespace quelvar::settings
