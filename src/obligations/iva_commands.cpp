/*
 * Reads the history of VAT balances in favour and sends two kinds of change to the backend: the
 * selection of a filing and a manual movement. The history comes back as a typed record, while the
 * changes report just success or failure. A caller that needs the new balances after a change must
 * therefore ask for the history again.
 */
#include "obligations/iva_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::obligations {
namespace {

using namespace std::chrono_literals;

constexpr backend::InlineTexts kHistoryTexts{"El historial de IVA respondió con HTTP {}",
                                             "La respuesta del historial de IVA no es válida: {}", true};
// The changes read no reply, so they carry no text for an unreadable one.
constexpr backend::InlineTexts kSelectTexts{"No se pudo seleccionar la declaración (HTTP {})", {}, true};
constexpr backend::InlineTexts kManualTexts{"No se pudo guardar la disminución manual (HTTP {})", {}, true};

}  // namespace

// Takes no period or client: the request names just the path, so any narrowing is left to the
// caller.
Result<IvaFavorResponse> get_iva_favor(const std::string& url) {
    return backend::inline_request<IvaFavorResponse>(
        {.url = url, .path = "/api/iva-saldos", .limit = 15s, .reply_limit = backend::kListReplyLimit,
         .unread = backend::UnreadBody::BodyError},
        kHistoryTexts);
}

// The filing goes in the body, not in the path: filing 42 is sent as {"filingId":42}.
Result<Unit> select_iva_favor_declaration(const std::string& url, std::uint64_t filingId) {
    json::Value body = json::Value::object();
    body.set("filingId", json::Value::u64(filingId));
    return backend::inline_request_no_reply(
        {.url = url, .method = http::Method::Put, .path = "/api/iva-saldos/seleccion", .body = json::to_json(body),
         .limit = 10s,
         .unread = backend::UnreadBody::BodyError},
        kSelectTexts);
}

Result<Unit> add_iva_favor_manual_movement(const std::string& url, std::uint64_t filingId, const std::string& date,
                                           const std::string& concept_text, std::int64_t amountCents) {
    // Every value goes as the page gave it; the backend judges dates and amounts.
    json::Value body = json::Value::object();
    body.set("filingId", json::Value::u64(filingId));
    body.set("date", json::Value::string(date));
    body.set("concept", json::Value::string(concept_text));
    // Signed, unlike the filing id, so a negative amount keeps its sign on the way. The unit is
    // cents: 12.50 is passed as 1250.
    body.set("amountCents", json::Value::i64(amountCents));
    return backend::inline_request_no_reply(
        {.url = url, .method = http::Method::Post, .path = "/api/iva-saldos/movimientos-manuales",
         .body = json::to_json(body), .limit = 10s, .unread = backend::UnreadBody::BodyError},
        kManualTexts);
}

}  // namespace quelvar::obligations
