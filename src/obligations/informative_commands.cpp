/*
 * Reads a period's clients and changes one client's informative obligations through the backend's
 * HTTP interface. Both functions describe a request, hand it to backend::inline_request with their
 * own failure texts and return its typed result. No state is kept between calls.
 */
#include "obligations/informative_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::obligations {
namespace {

using namespace std::chrono_literals;

// The list never shows the backend's "error" text; the change does.
constexpr backend::InlineTexts kListTexts{"El módulo de declaraciones informativas respondió con HTTP {}",
                                          "La respuesta de informativas no es válida: {}"};
constexpr backend::InlineTexts kUpdateTexts{"La actualización de informativas respondió con HTTP {}",
                                            "La respuesta de informativas no es válida: {}", true};

}  // namespace

// The period travels twice: in the query sent to the backend, and as the request's own month
// field. The list also sets its own reply limit, which the change does not.
Result<InformativeClientsResponse> get_informative_clients(const std::string& url, std::uint16_t year,
                                                           std::uint8_t month) {
    return backend::inline_request<InformativeClientsResponse>(
        {.url = url,
         .path = "/api/declaraciones-informativas",
         .query = backend::period_query(year, month),
         .limit = 5s,
         .reply_limit = backend::kListReplyLimit,
         .month = month,
         .unread = backend::UnreadBody::BodyError},
        kListTexts);
}

// The client goes in the path and the period in the body: client 42 gives
// /api/clientes/42/obligaciones-informativas. The body is written from the fields the input record
// declares.
Result<InformativeUpdateResponse> update_informative_obligations(const std::string& url, std::uint64_t clientId,
                                                                 const InformativeObligationsInput& input) {
    // The month goes unchecked: the change applies from whatever period the
    // page names and the backend judges it.
    return backend::inline_request<InformativeUpdateResponse>(
        {.url = url,
         .method = http::Method::Put,
         .path = "/api/clientes/" + std::to_string(clientId) + "/obligaciones-informativas",
         .body = json::to_json(input),
         .limit = 5s,
         .unread = backend::UnreadBody::BodyError},
        kUpdateTexts);
}

}  // namespace quelvar::obligations
