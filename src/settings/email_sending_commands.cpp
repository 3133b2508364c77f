/*
 * Sends one e-mail as a JSON body, and reads the sending log with the period in the query.
 */
#include "settings/email_sending_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::settings {

using namespace std::chrono_literals;

// A failed call does not prove that nothing was sent, because the reply can be lost after the
// backend has done its work. Look at the log before sending again.
Result<SendEmailResponse> send_email(const std::string& url, const SendEmailInput& input) {
    return backend::labeled_request<SendEmailResponse>(
        {.url = url, .method = http::Method::Post, .path = "/api/configuracion/correo/enviar",
         .body = json::to_json(input), .limit = 60s, .unread = backend::UnreadBody::BodyError},
        "El envío del correo");
}

// The reply is a list with whole message texts, hence kListReplyLimit.
Result<std::vector<EmailLogRecord>> get_email_log(const std::string& url, std::uint16_t year, std::uint8_t month) {
    return backend::labeled_request<std::vector<EmailLogRecord>>(
        {.url = url, .path = "/api/configuracion/correo/bitacora", .query = backend::period_query(year, month),
         .limit = 10s, .reply_limit = backend::kListReplyLimit, .unread = backend::UnreadBody::BodyError},
        "La bitácora de correos");
}

}  // namespace quelvar::settings
