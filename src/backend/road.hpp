#pragma once
// The two request roads that every backend command travels. A command is a
// short description (endpoint, body, time limit, texts) handed to one of them.
#include <chrono>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/http/http.hpp"
#include "backend/json/json.hpp"
#include "backend/known_secrets.hpp"
#include "backend/result.hpp"
#include "backend/text.hpp"

namespace quelvar::backend {

using Query = std::vector<std::pair<std::string, std::string>>;

// The query of the lists kept per month: year, then month, in decimal.
Query period_query(std::uint16_t year, std::uint8_t month);

// The longest reply body a command reads: what a large office's backend sends
// (5,000 clients, tasks or calendar entries, a client with 2,000 obligations,
// 5,000 IVA filings: 1-4 MB) many times over, and no more, so that no reply
// can take the memory. A longer body is not read further and answers the
// style's body text naming the limit. A failed status's body is read up to
// the lower of this and http::kRefusalBodyLimit; past it, its head answers.
inline constexpr std::uint64_t kRecordReplyLimit = http::kDefaultBodyLimit;  // one record, or a short list
inline constexpr std::uint64_t kListReplyLimit = 64'000'000;                 // the office's lists
inline constexpr std::uint64_t kFileReplyLimit = 1'000'000'000;              // a file as a byte array

// How a command's texts name a 2xx reply body that could not be read to its
// end (cut off, or the deadline passing while it came), in place of the HTTP
// client's description. The sign-in, health and client commands name it as a
// body that does not decode; the office's obligation, workflow and settings
// commands as a body error, keeping the decoding words for a body that does
// not decode. Each command's description says which.
enum class UnreadBody : bool {
    Undecoded,  // "error decoding response body"
    BodyError,  // "request or response body error"
};

struct Call {
    std::string_view url;  // the backend address as the page passed it
    http::Method method = http::Method::Get;
    std::string path;      // begins with "/api/"
    Query query{};         // appended form-encoded, in this order
    std::optional<std::string> body{};  // JSON text; sent with Content-Type application/json
    http::BodySource* body_source = nullptr;  // JSON written while it is sent, instead of `body`
    http::BodySink* body_sink = nullptr;      // takes a 2xx reply's body while it arrives
    std::optional<std::chrono::seconds> limit{};  // total deadline; none waits as long as the connection lasts
    std::uint64_t reply_limit = kRecordReplyLimit;  // bytes of a reply body read at most
    bool bearer = true;
    // When set, the request carries this token instead of the slot's current one.
    const std::optional<std::string>* token = nullptr;
    // When set, checked (1-12) after the address and before anything is sent.
    std::optional<std::uint8_t> month{};
    UnreadBody unread = UnreadBody::Undecoded;
    // When set, the secrets of the reply are this run's own (the device code
    // of an authorisation just begun), held in that use rather than learnt.
    std::optional<SecretInUse> reply_secrets{};
};

// The inline style's own texts: "<phrase> respondió con HTTP {}" and
// "La respuesta de <noun> no es válida: {}".
struct InlineTexts {
    std::string_view failed;
    std::string_view invalid;
    bool error_body = false;  // a failed status first answers the body's "error" string
};

// The shared front of both roads: address check, request, send. Gives the
// response, whatever its status, or the error text. Bodies that `read` does
// not ask for are left unread: the answer comes once the head is in. A body
// not read to its end is described in the call's own words (Call::unread).
Result<http::Response> exchange(const Call& call, http::BodyUse read);

// What each style reads of a reply.
inline constexpr http::BodyUse kLabeledBodies{.success = true, .failure = true};
constexpr http::BodyUse inline_bodies(const InlineTexts& texts, bool reads_reply = true) {
    return {.success = reads_reply, .failure = texts.error_body};
}

bool is_success(int status);

// Body text of a reply: UTF-8 with each invalid sequence replaced by U+FFFD.
std::string body_text(const http::Response& response);

// The text of a request that got no HTTP answer, or whose client could not
// be built; the description's addresses and known secrets masked.
std::string transport_failure(http::Error e);

// The backend's "error" string, masked as text from outside, when a failed
// reply's body is a JSON object carrying one: from the body's text (invalid
// UTF-8 already U+FFFD) in the label-driven style, from its bytes in the
// inline style, where invalid UTF-8 makes the body unreadable. With `head`,
// the text is the first part of a longer refusal (http::Response::cut).
std::optional<std::string> error_in_text(std::string_view text, bool head = false);
std::optional<std::string> error_in_bytes(std::string_view bytes, bool head = false);

// An inline command's answer to a failed status: the body's "error" string
// where the command consults it, else its own sentence with the status.
std::string inline_failure(const http::Response& response, const InlineTexts& texts);

// The excerpt of a body: secrets masked (redact_for_page; also the elements
// at `secret_places` when the body is an array), then trimmed and cut to
// 1,200 characters.
std::string truncate_response_text(std::string_view text, std::span<const std::size_t> secret_places = {});
std::string describe_response_error(const http::Response& response, std::string_view label);

inline constexpr std::string_view kBodyReadError = "error decoding response body";
inline constexpr std::string_view kBodyFaultError = "request or response body error";

template <class Reply>
Result<Reply> decode_inline(const http::Response& response, const InlineTexts& texts) {
    if (!is_success(response.status)) return fail(inline_failure(response, texts));
    if (response.body_error) return fail(fill(texts.invalid, response.body_error->description));
    auto decoded = json::from_bytes<Reply>(response.body);
    if (!decoded) return fail(fill(texts.invalid, kBodyReadError));
    return std::move(*decoded);
}

// "La respuesta de <label> no es válida: <fault at line column>. Cuerpo recibido: <excerpt>".
std::string invalid_labeled_reply(std::string_view label, const json::Error& fault, std::string_view excerpt);

template <class Reply>
Result<Reply> decode_labeled(const http::Response& response, std::string_view label) {
    if (!is_success(response.status)) return fail(describe_response_error(response, label));
    if (response.body_error) {
        return fail("No se pudo leer la respuesta de " + std::string(label) + ": " + response.body_error->description);
    }
    std::string text = body_text(response);
    auto decoded = json::from_text<Reply>(text);
    if (!decoded) {
        return fail(invalid_labeled_reply(label, decoded.error(),
                                          truncate_response_text(text, json::secret_places<Reply>())));
    }
    return std::move(*decoded);
}

// Inline style: the command's own texts; the reply is decoded from its bytes.
template <class Reply>
Result<Reply> inline_request(const Call& call, const InlineTexts& texts) {
    auto response = exchange(call, inline_bodies(texts));
    if (!response) return fail(std::move(response).error());
    return decode_inline<Reply>(*response, texts);
}

// Inline style for commands that read no reply: a success answers null.
Result<Unit> inline_request_no_reply(const Call& call, const InlineTexts& texts);

// Label-driven style: shared texts around the operation label; the reply is
// decoded from its text.
template <class Reply>
Result<Reply> labeled_request(const Call& call, std::string_view label) {
    auto response = exchange(call, kLabeledBodies);
    if (!response) return fail(std::move(response).error());
    return decode_labeled<Reply>(*response, label);
}

// POST of a JSON value, 60 s, bearer token; any JSON value as reply.
Result<json::Value> post_json(std::string_view url, std::string_view path, const json::Value& body,
                              std::string_view label, const std::optional<std::string>* token = nullptr);

// GET of a file sent as a JSON array of bytes, 10 s, bearer token.
Result<json::Bytes> download_bytes(std::string_view url, std::string_view path, std::string_view label,
                                   UnreadBody unread = UnreadBody::Undecoded);

Result<Unit> check_month(std::uint8_t month);

}  // namespace quelvar::backend
