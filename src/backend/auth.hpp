/*
 * Declares the calls that ask for a backend's sign-in state, open and close a session, and change
 * the password.
 */
#pragma once
// Sign-in and session commands.
#include <string>

#include "backend/auth_records.hpp"
#include "backend/result.hpp"

namespace quelvar::backend {

Result<AuthStatusResponse> get_auth_status(const std::string& url);
Result<AuthUser> login(const std::string& url, const AuthCredentialsInput& input);
Result<AuthUser> setup_admin(const std::string& url, const AuthCredentialsInput& input);
// Typed passwords are forgotten even when the request fails, and that failure is still returned.
Result<Unit> logout(const std::string& url);
Result<Unit> change_own_password(const std::string& url, const std::string& currentPassword,
                                 const std::string& newPassword);

}  // namespace quelvar::backend
