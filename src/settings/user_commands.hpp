#pragma once
// The office's users: list, create, reset a password, delete, assign clients.
// Who may do this is the backend's decision; nothing is checked here.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/result.hpp"
#include "settings/user_records.hpp"

namespace quelvar::settings {

Result<std::vector<UserSummary>> get_users(const std::string& url);
Result<UserSummary> create_user(const std::string& url, const CreateUserInput& input);
Result<Unit> reset_user_password(const std::string& url, std::uint64_t userId, const std::string& password);
Result<Unit> delete_user(const std::string& url, std::uint64_t userId);
Result<UserSummary> set_user_clients(const std::string& url, std::uint64_t userId,
                                     const std::vector<std::uint64_t>& clientIds);

}  // namespace quelvar::settings
