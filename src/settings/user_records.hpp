#pragma once
// The office's users as the backend reports them, and the user to be created
// (camelCase towards backend and page).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::settings {

struct UserSummary {
    std::uint64_t id{};
    std::string username;
    std::string role;
    bool active{};
    std::vector<std::uint64_t> clientIds;

    static constexpr std::string_view json_name = "UserSummary";
    static auto json_fields() {
        using json::field;
        return json::fields(field("id", &UserSummary::id), field("username", &UserSummary::username),
                            field("role", &UserSummary::role), field("active", &UserSummary::active),
                            field("clientIds", &UserSummary::clientIds));
    }
};

// Only ever written as a request body: the password goes to the backend and
// nowhere else.
struct CreateUserInput {
    std::string username;
    std::string password;
    std::string role;

    static constexpr std::string_view json_name = "CreateUserInput";
    static auto json_fields() {
        using json::field;
        return json::fields(field("username", &CreateUserInput::username),
                            field("password", &CreateUserInput::password), field("role", &CreateUserInput::role));
    }
};

}  // namespace quelvar::settings
