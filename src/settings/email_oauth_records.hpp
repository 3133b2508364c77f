/*
 * Holds the two replies of the authorisation: the start gives the page what the user needs to sign
 * in, and each later poll gives a status and a message. Both carry an interval, so a caller can
 * take its pace from the latest reply.
 */
#pragma once
// Device-code authorisation of the office's e-mail account. The start reply
// also accepts the device-grant standard's own member names.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/json/json.hpp"

namespace quelvar::settings {

struct EmailOAuthStartResponse {
    std::string status;
    std::string verificationUri;
    // May be none; the page then has to show verificationUri together with userCode.
    std::optional<std::string> verificationUriComplete;
    std::string userCode;
    // A duration, not a clock time: the device grant counts it in seconds from the reply, as it
    // does interval.
    std::uint64_t expiresIn{};
    std::uint64_t interval{};
    std::string message;

    static constexpr std::string_view json_name = "EmailOAuthStartResponse";
    static auto json_fields() {
        using R = EmailOAuthStartResponse;
        using json::field;
        // Each also() adds a second accepted key. The key interval needs none, being spelled alike
        // in both forms.
        return json::fields(field("status", &R::status),
                            field("verificationUri", &R::verificationUri).also("verification_uri"),
                            field("verificationUriComplete", &R::verificationUriComplete)
                                .also("verification_uri_complete"),
                            field("userCode", &R::userCode).also("user_code"),
                            field("expiresIn", &R::expiresIn).also("expires_in"), field("interval", &R::interval),
                            field("message", &R::message));
    }
};

struct EmailOAuthStatusResponse {
    std::string status;
    std::uint64_t interval{};
    std::string message;

    static constexpr std::string_view json_name = "EmailOAuthStatusResponse";
    static auto json_fields() {
        using R = EmailOAuthStatusResponse;
        using json::field;
        return json::fields(field("status", &R::status), field("interval", &R::interval),
                            field("message", &R::message));
    }
};

}  // namespace quelvar::settings
