/*
 * Plain records that carry sign-in data to and from JSON. Each one pairs its JSON keys with member
 * pointers in a static table, next to the name it goes by. Credentials go out as a request body,
 * and the answer to them comes back as a token together with a user.
 */
#pragma once
// Records of sign-in and session (camelCase towards backend and page).
#include <cstdint>
#include <optional>
#include <string>

#include "backend/json/json.hpp"

namespace quelvar::backend {

struct AuthCredentialsInput {
    std::string username;
    std::string password;
    // Login and administrator setup send this same record, so the confirmation may be absent.
    std::optional<std::string> confirmPassword;
    static constexpr std::string_view json_name = "AuthCredentialsInput";
    // The quoted keys are the wire names: a member can be renamed freely, a key only together with
    // the backend and the page.
    static auto json_fields() {
        using json::field;
        return json::fields(field("username", &AuthCredentialsInput::username),
                            field("password", &AuthCredentialsInput::password),
                            field("confirmPassword", &AuthCredentialsInput::confirmPassword));
    }
};

struct AuthUser {
    std::uint64_t id{};
    std::string username;
    std::string role;
    bool isMaster{};
    static constexpr std::string_view json_name = "AuthUser";
    static auto json_fields() {
        using json::field;
        return json::fields(field("id", &AuthUser::id), field("username", &AuthUser::username),
                            field("role", &AuthUser::role), field("isMaster", &AuthUser::isMaster));
    }
};

// Kept inside the sign-in commands: the token never reaches the page.
struct AuthResponse {
    // Moved into the session slot after a successful sign-in, while only the user is returned.
    std::string token;
    AuthUser user;
    static constexpr std::string_view json_name = "AuthResponse";
    static auto json_fields() {
        using json::field;
        return json::fields(field("token", &AuthResponse::token), field("user", &AuthResponse::user));
    }
};

struct AuthStatusResponse {
    bool setupRequired{};
    static constexpr std::string_view json_name = "AuthStatusResponse";
    static auto json_fields() { return json::fields(json::field("setupRequired", &AuthStatusResponse::setupRequired)); }
};

}  // namespace quelvar::backend
