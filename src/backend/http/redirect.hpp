#pragma once
// Redirections, followed by the client itself one leg at a time so that each
// leg ends with its head: which replies are followed, where to, and what the
// next request carries.
#include <optional>
#include <string>
#include <string_view>

#include "backend/http/http.hpp"

namespace quelvar::http {

inline constexpr int kMaxRedirects = 10;

// One request of an exchange: the first, or one that a redirection asked for.
struct Leg {
    std::string url;
    Method method;
    bool body;         // the request's body (an empty one for POST and PUT) goes with it
    bool credentials;  // the caller's Authorization and Cookie headers go with it
};

// Whether a reply with this status is followed: 300, 301, 302, 303, 307 and
// 308 with a Location. Any other reply ends the exchange.
bool is_followed(int status, bool has_location);

// The leg a followed reply asks for, or nothing when its Location is no http
// or https address. 303 turns any method but GET into a GET without a body,
// 301 and 302 turn a POST into one; otherwise the request is repeated, body
// and all. Authorization and Cookie go only where the origin (scheme, host
// and port) is that of `first_url`.
std::optional<Leg> next_leg(const Leg& leg, int status, std::string_view location, std::string_view first_url);

}  // namespace quelvar::http
