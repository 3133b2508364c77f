#include "backend/auth.hpp"

#include "backend/known_secrets.hpp"
#include "backend/road.hpp"
#include "backend/session.hpp"

namespace quelvar::backend {
namespace {

// Shared request of login and first-administrator setup: no time limit and
// never a bearer token, whatever the slot holds.
Result<AuthUser> post_credentials(const std::string& url, std::string_view path, const AuthCredentialsInput& input,
                                  std::string_view label) {
    Call call{.url = url, .method = http::Method::Post, .path = std::string(path), .body = json::to_json(input),
              .bearer = false};
    auto reply = labeled_request<AuthResponse>(call, label);
    if (!reply) return fail(std::move(reply).error());
    hold_in_use(input.password, SecretKind::Chosen, SecretInUse::SignInPassword);
    set_session_token(std::move(reply->token));
    return std::move(reply->user);
}

}  // namespace

Result<AuthStatusResponse> get_auth_status(const std::string& url) {
    return labeled_request<AuthStatusResponse>({.url = url, .path = "/api/auth/status", .bearer = false},
                                               "El estado de autenticación");
}

Result<AuthUser> login(const std::string& url, const AuthCredentialsInput& input) {
    return post_credentials(url, "/api/auth/login", input, "El inicio de sesión");
}

Result<AuthUser> setup_admin(const std::string& url, const AuthCredentialsInput& input) {
    return post_credentials(url, "/api/auth/setup", input, "El registro del administrador");
}

Result<Unit> logout(const std::string& url) {
    // The request carries the token held now; when it ends the slot is cleared
    // only if it still holds that token, so a sign-in on another server that
    // finished meanwhile keeps its session.
    const std::optional<std::string> carried = session_token();
    auto reply = post_json(url, "/api/auth/logout", json::Value::object(), "El cierre de sesión", &carried);
    clear_session_token_if(carried);
    // The passwords typed in this session are no secret of the next one.
    forget_passwords();
    if (!reply) return fail(std::move(reply).error());
    return Unit{};
}

Result<Unit> change_own_password(const std::string& url, const std::string& currentPassword,
                                 const std::string& newPassword) {
    json::Value body = json::Value::object();
    body.set("currentPassword", json::Value::string(currentPassword));
    body.set("newPassword", json::Value::string(newPassword));
    Call call{.url = url, .method = http::Method::Put, .path = "/api/auth/password", .body = json::to_json(body),
              .limit = std::chrono::seconds(15)};
    auto reply = labeled_request<json::Value>(call, "El cambio de contraseña del administrador");
    if (!reply) return fail(std::move(reply).error());
    hold_in_use(newPassword, SecretKind::Chosen, SecretInUse::SignInPassword);
    return Unit{};
}

}  // namespace quelvar::backend
