/*
 * Turns six operations on clients into HTTP calls to the backend. A command fills in a Call with
 * its path and whatever method, period or body it needs, passes it to inline_request with its own
 * Spanish error texts, and returns the Result unchanged, so the caller learns of success and
 * failure through that one value. Nothing is kept between calls. The designated initializers must
 * follow the order in which Call declares its members, or the code does not compile.
 */
#include "clients/client_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::clients {
namespace {

using backend::Call;
using backend::InlineTexts;
using namespace std::chrono_literals;

// The first text takes the HTTP status at its {}, the second the reason the reply was not valid. A
// 503 on the list reads "El endpoint de contribuyentes respondió con HTTP 503".
constexpr InlineTexts kListTexts{"El endpoint de contribuyentes respondió con HTTP {}",
                                 "La respuesta de contribuyentes no es válida: {}"};
constexpr InlineTexts kDetailTexts{"El detalle del contribuyente respondió con HTTP {}",
                                   "La respuesta del detalle no es válida: {}"};
// The four commands that change data set the third member to true; the two that read leave it at
// its default.
constexpr InlineTexts kCreateTexts{"El alta respondió con HTTP {}", "La respuesta del alta no es válida: {}",
                                   true};
constexpr InlineTexts kUpdateTexts{"La modificación respondió con HTTP {}",
                                   "La respuesta de la modificación no es válida: {}", true};
constexpr InlineTexts kActiveTexts{"El cambio de estado respondió con HTTP {}",
                                   "La respuesta de estado no es válida: {}", true};
constexpr InlineTexts kDeleteTexts{"La eliminación respondió con HTTP {}",
                                   "La respuesta de la eliminación no es válida: {}", true};

// Ids enter the path as decimal digits only.
std::string client_path(std::uint64_t clientId) { return "/api/clientes/" + std::to_string(clientId); }

}  // namespace

// The month is given twice, inside the query and as a member of the call, and both must come from
// the same argument.
Result<ClientsResponse> get_clients(const std::string& url, std::uint16_t year, std::uint8_t month) {
    return backend::inline_request<ClientsResponse>(
        {.url = url,
         .path = "/api/clientes",
         .query = backend::period_query(year, month),
         .limit = 5s,
         .reply_limit = backend::kListReplyLimit,
         .month = month},
        kListTexts);
}

Result<ClientDetail> get_client_detail(const std::string& url, std::uint64_t clientId, std::uint16_t year,
                                       std::uint8_t month) {
    return backend::inline_request<ClientDetail>(
        {.url = url, .path = client_path(clientId), .query = backend::period_query(year, month),
         .limit = 5s, .reply_limit = backend::kListReplyLimit, .month = month},
        kDetailTexts);
}

// Sets no reply limit, unlike the two reads, so the default of Call applies.
Result<CreateClientResponse> create_client(const std::string& url, const NewClientInput& input) {
    return backend::inline_request<CreateClientResponse>(
        {.url = url, .method = http::Method::Post, .path = "/api/clientes", .body = json::to_json(input),
         .limit = 5s},
        kCreateTexts);
}

// The id travels in the path alone, since NewClientInput has no id. The body is the whole form,
// exactly as creation sends it, not just the changed members.
Result<CreateClientResponse> update_client(const std::string& url, std::uint64_t clientId,
                                           const NewClientInput& input) {
    return backend::inline_request<CreateClientResponse>(
        {.url = url, .method = http::Method::Put, .path = client_path(clientId), .body = json::to_json(input),
         .limit = 5s},
        kUpdateTexts);
}

// For client 42 and false this is a PUT to /api/clientes/42/estado with the body {"active":false},
// so the rest of the client's data is not sent.
Result<ClientActiveResponse> update_client_active(const std::string& url, std::uint64_t clientId, bool active) {
    return backend::inline_request<ClientActiveResponse>(
        {.url = url, .method = http::Method::Put, .path = client_path(clientId) + "/estado",
         .body = json::to_json(ClientActiveInput{active}), .limit = 5s},
        kActiveTexts);
}

Result<DeleteClientResponse> delete_client(const std::string& url, std::uint64_t clientId) {
    return backend::inline_request<DeleteClientResponse>(
        {.url = url, .method = http::Method::Delete, .path = client_path(clientId), .limit = 5s}, kDeleteTexts);
}

}  // namespace quelvar::clients
