#pragma once
// The process-wide session token: written by sign-in and sign-out, read by
// every authenticated request. Never stored anywhere else.
#include <optional>
#include <string>

#include "backend/http/http.hpp"

namespace quelvar::backend {

void set_session_token(std::optional<std::string> token);

// Clears the slot only while it still holds `expected`, so a sign-out that
// ends after a newer sign-in leaves the newer token in place.
void clear_session_token_if(const std::optional<std::string>& expected);

std::optional<std::string> session_token();

// Adds "Authorization: Bearer <token>" when a token is held. A token that
// cannot form a header value fails the request when it is sent.
void with_session_token(http::Request& request);

// The same, with the token already copied out of the slot.
void add_bearer(http::Request& request, const std::optional<std::string>& token);

}  // namespace quelvar::backend
