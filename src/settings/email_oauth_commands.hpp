#pragma once
// Starting and following the authorisation of the e-mail account with a
// Microsoft account; the backend holds the authorisation's state.
#include <string>

#include "backend/result.hpp"
#include "settings/email_oauth_records.hpp"

namespace quelvar::settings {

Result<EmailOAuthStartResponse> start_email_oauth(const std::string& url);
Result<EmailOAuthStatusResponse> poll_email_oauth(const std::string& url);

}  // namespace quelvar::settings
