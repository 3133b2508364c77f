/*
 * Lists, creates and deletes users, resets their passwords and assigns their clients. Most
 * commands hand one request and a label to labeled_request(), which gives back the decoded reply
 * or an error. Deletion takes those steps one by one, because it words a bad success body
 * differently from a refusal. Commands on one user build their path with user_path().
 */
#include "settings/user_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::settings {
namespace {

using namespace std::chrono_literals;

// Lets the JSON writer escape the password; pasted into a text by hand, a quote or backslash in it
// would break the body.
struct PasswordBody {
    std::string password;
    static constexpr std::string_view json_name = "PasswordBody";
    static auto json_fields() { return json::fields(json::field("password", &PasswordBody::password)); }
};

struct ClientIdsBody {
    std::vector<std::uint64_t> clientIds;
    static constexpr std::string_view json_name = "ClientIdsBody";
    static auto json_fields() { return json::fields(json::field("clientIds", &ClientIdsBody::clientIds)); }
};

// An id of 7 gives /api/usuarios/7. The id is only digits, so the path needs no escaping, and
// callers append their own suffix.
std::string user_path(std::uint64_t userId) { return "/api/usuarios/" + std::to_string(userId); }

}  // namespace

Result<std::vector<UserSummary>> get_users(const std::string& url) {
    return backend::labeled_request<std::vector<UserSummary>>(
        {.url = url, .path = "/api/usuarios", .limit = 10s, .reply_limit = backend::kListReplyLimit,
         .unread = backend::UnreadBody::BodyError},
        "Los usuarios");
}

// Answers the created user, so the caller gets the new record without listing again.
Result<UserSummary> create_user(const std::string& url, const CreateUserInput& input) {
    return backend::labeled_request<UserSummary>(
        {.url = url, .method = http::Method::Post, .path = "/api/usuarios", .body = json::to_json(input),
         .limit = 60s,
         .unread = backend::UnreadBody::BodyError},
        "El alta del usuario");
}

Result<Unit> reset_user_password(const std::string& url, std::uint64_t userId, const std::string& password) {
    // Any JSON document counts as success; its content is dropped.
    auto reply = backend::labeled_request<json::Value>(
        {.url = url, .method = http::Method::Put, .path = user_path(userId) + "/password",
         .body = json::to_json(PasswordBody{password}), .limit = 15s, .unread = backend::UnreadBody::BodyError},
        "El cambio de contraseña");
    // The error is moved into a new Result because the reply's type is json::Value and not Unit.
    if (!reply) return fail(std::move(reply).error());
    return Unit{};
}

Result<Unit> delete_user(const std::string& url, std::uint64_t userId) {
    // A refusal is reported with the shared label texts, while a success body
    // is judged from its bytes with a sentence of this command's own.
    constexpr backend::InlineTexts kSuccessTexts{.failed = {},
                                                 .invalid = "La respuesta de la eliminación del usuario no es válida: {}"};
    auto response = backend::exchange({.url = url, .method = http::Method::Delete, .path = user_path(userId),
                                       .limit = 5s,
                                       .unread = backend::UnreadBody::BodyError},
                                      backend::kLabeledBodies);
    // Tested before the status, since without a response there is none to read.
    if (!response) return fail(std::move(response).error());
    // An exchange that worked can still carry a refusal, so the status is judged separately and
    // before the body is decoded.
    if (!backend::is_success(response->status)) {
        return fail(backend::describe_response_error(*response, "La eliminación del usuario"));
    }
    // Decoded only to learn whether the body is valid; the value is dropped. A body that fails
    // here gives an error although the status was a success, so the user may already be gone.
    auto reply = backend::decode_inline<json::Value>(*response, kSuccessTexts);
    if (!reply) return fail(std::move(reply).error());
    return Unit{};
}

// Sends the whole list in one request: user 7 with clients 3 and 9 is a PUT to
// /api/usuarios/7/contribuyentes with {"clientIds":[3,9]}. An empty list is still sent, as an
// empty array, and duplicates are not removed.
Result<UserSummary> set_user_clients(const std::string& url, std::uint64_t userId,
                                     const std::vector<std::uint64_t>& clientIds) {
    return backend::labeled_request<UserSummary>(
        {.url = url, .method = http::Method::Put, .path = user_path(userId) + "/contribuyentes",
         .body = json::to_json(ClientIdsBody{clientIds}), .limit = 15s, .unread = backend::UnreadBody::BodyError},
        "La asignación de contribuyentes");
}

}  // namespace quelvar::settings
