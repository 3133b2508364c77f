/*
 * Changes a declaration's status, and generates or updates a client's obligations, by posting to
 * the backend. The status change builds its own small body, while generation and update share one
 * helper and one reply type. Each call returns the decoded reply or a failure worded by its set of
 * texts, and nothing is remembered between calls.
 */
#include "obligations/obligation_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::obligations {
namespace {

using namespace std::chrono_literals;

constexpr backend::InlineTexts kStatusTexts{"El cambio de estado respondió con HTTP {}",
                                            "La respuesta del cambio de estado no es válida: {}", true};
// Shared by generation and update: a failure does not say which of the two it was.
constexpr backend::InlineTexts kActionTexts{"La operación respondió con HTTP {}",
                                            "La respuesta de obligaciones no es válida: {}", true};

// Generation and update differ only in the last segment of the path.
Result<ObligationGenerationResponse> run_obligation_action(const std::string& url, std::uint64_t clientId,
                                                           std::string_view segment, std::uint16_t year,
                                                           std::uint8_t month) {
    // Client 42 with the segment generar-obligaciones gives /api/clientes/42/generar-obligaciones.
    // The month goes both in the body and in the request's own month field. The limit is 30
    // seconds, against 5 for a status change.
    return backend::inline_request<ObligationGenerationResponse>(
        {.url = url,
         .method = http::Method::Post,
         .path = "/api/clientes/" + std::to_string(clientId) + "/" + std::string(segment),
         .body = json::to_json(ObligationPeriodInput{year, month}),
         .limit = 30s,
         .month = month,
         .unread = backend::UnreadBody::BodyError},
        kActionTexts);
}

}  // namespace

// The declaration is named in the path and the new status in the body: id 7 posts to
// /api/declaraciones/7/estado. There is no period to pass, so the request leaves its month field
// unset.
Result<DeclarationStatusResponse> update_declaration_status(const std::string& url, std::uint64_t declarationId,
                                                            const std::string& status) {
    // The status word is the page's; it travels unchecked and the backend decides.
    json::Value body = json::Value::object();
    body.set("status", json::Value::string(status));
    return backend::inline_request<DeclarationStatusResponse>(
        {.url = url,
         .method = http::Method::Post,
         .path = "/api/declaraciones/" + std::to_string(declarationId) + "/estado",
         .body = json::to_json(body),
         .limit = 5s,
         .unread = backend::UnreadBody::BodyError},
        kStatusTexts);
}

Result<ObligationGenerationResponse> generate_obligations(const std::string& url, std::uint64_t clientId,
                                                          std::uint16_t year, std::uint8_t month) {
    // The segment is part of the backend's address and must match its route exactly; it also must
    // not start with a slash, since the helper adds one.
    return run_obligation_action(url, clientId, "generar-obligaciones", year, month);
}

Result<ObligationGenerationResponse> update_obligations(const std::string& url, std::uint64_t clientId,
                                                        std::uint16_t year, std::uint8_t month) {
    // Same body and reply as generation, so a mistaken segment here would still compile and run
    // the other action.
    return run_obligation_action(url, clientId, "actualizar-obligaciones", year, month);
}

}  // namespace quelvar::obligations
