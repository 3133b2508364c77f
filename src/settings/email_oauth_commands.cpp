/*
 * Starts the authorisation with one POST and asks about it with another, both with an empty JSON
 * object as body. The poll takes nothing from the start's reply.
 */
#include "settings/email_oauth_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::settings {

using namespace std::chrono_literals;

// The reply carries the user code, so this request sets reply_secrets; the poll's reply has no
// such member.
Result<EmailOAuthStartResponse> start_email_oauth(const std::string& url) {
    return backend::labeled_request<EmailOAuthStartResponse>(
        {.url = url, .method = http::Method::Post, .path = "/api/configuracion/correo/oauth/iniciar", .body = "{}",
         .limit = 60s,
         .unread = backend::UnreadBody::BodyError,
         .reply_secrets = backend::SecretInUse::DeviceCode},
        "El inicio de autenticación Microsoft");
}

// Asks once and returns; the caller does the repeating, paced by the reply's interval.
Result<EmailOAuthStatusResponse> poll_email_oauth(const std::string& url) {
    return backend::labeled_request<EmailOAuthStatusResponse>(
        {.url = url, .method = http::Method::Post, .path = "/api/configuracion/correo/oauth/estado", .body = "{}",
         .limit = 60s,
         .unread = backend::UnreadBody::BodyError},
        "La autorización Microsoft");
}

}  // namespace quelvar::settings
