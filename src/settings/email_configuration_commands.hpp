#pragma once
// Reading and saving the office's e-mail account.
#include <string>

#include "backend/result.hpp"
#include "settings/email_configuration_records.hpp"

namespace quelvar::settings {

Result<EmailConfiguration> get_email_configuration(const std::string& url);
Result<EmailConfiguration> save_email_configuration(const std::string& url, const EmailConfigurationInput& input);

}  // namespace quelvar::settings
