#pragma once
// Sending one e-mail to a client through the office's account, and reading the
// log of e-mails sent in a period.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/result.hpp"
#include "settings/email_sending_records.hpp"

namespace quelvar::settings {

Result<SendEmailResponse> send_email(const std::string& url, const SendEmailInput& input);
// The month is passed on as given, 0 and 13 included: the backend decides.
Result<std::vector<EmailLogRecord>> get_email_log(const std::string& url, std::uint16_t year, std::uint8_t month);

}  // namespace quelvar::settings
