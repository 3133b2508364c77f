#include "backend/session.hpp"

#include <mutex>

#include "backend/known_secrets.hpp"

namespace quelvar::backend {
namespace {

std::mutex& slot_mutex() {
    static std::mutex m;
    return m;
}

std::optional<std::string>& slot() {
    static std::optional<std::string> token;
    return token;
}

}  // namespace

void set_session_token(std::optional<std::string> token) {
    // The token in use stays held whatever else comes, and after it is
    // replaced or cleared, like every secret of this run.
    if (token) hold_in_use(*token, SecretKind::Machine, SecretInUse::SessionToken);
    std::lock_guard lock(slot_mutex());
    slot() = std::move(token);
}

void clear_session_token_if(const std::optional<std::string>& expected) {
    std::lock_guard lock(slot_mutex());
    if (slot() == expected) slot().reset();
}

std::optional<std::string> session_token() {
    std::lock_guard lock(slot_mutex());
    return slot();
}

void add_bearer(http::Request& request, const std::optional<std::string>& token) {
    // A token that cannot form a header value (a control character) makes the
    // client refuse the request as unbuildable: no header injection.
    if (!token) return;
    request.headers.emplace_back("Authorization", "Bearer " + *token);
}

void with_session_token(http::Request& request) { add_bearer(request, session_token()); }

}  // namespace quelvar::backend
