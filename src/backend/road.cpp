#include "backend/road.hpp"

#include "backend/http/byte_array_sink.hpp"
#include "backend/json/top_level_string.hpp"
#include "backend/known_secrets.hpp"
#include "backend/redact.hpp"
#include "backend/session.hpp"
#include "backend/url.hpp"

namespace quelvar::backend {
namespace {

std::string endpoint_url(const ServerUrl& server, const Call& call) {
    std::string out = server.base + call.path;
    char sep = '?';
    for (const auto& [name, value] : call.query) {
        out += sep;
        out += form_encode(name);
        out += '=';
        out += form_encode(value);
        sep = '&';
    }
    return out;
}

// The first `limit` characters and "…", when the text has more than that.
std::optional<std::string> first_characters(std::string_view text, std::size_t limit) {
    std::size_t chars = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Count code points by their first byte; the text is valid UTF-8 here.
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) {
            if (chars == limit) return std::string(text.substr(0, i)) + "\u2026";
            ++chars;
        }
    }
    return std::nullopt;
}

}  // namespace

bool is_success(int status) { return status >= 200 && status <= 299; }

Query period_query(std::uint16_t year, std::uint8_t month) {
    return {{"year", std::to_string(year)}, {"month", std::to_string(month)}};
}

Result<http::Response> exchange(const Call& call, http::BodyUse read) {
    // The short secrets of a command count in its own texts alone.
    begin_command_secrets();
    auto server = parse_server_url(call.url);
    if (!server) return fail(std::move(server).error());
    if (call.month) {
        if (auto checked = check_month(*call.month); !checked) return fail(checked.error());
    }

    http::Request request;
    request.method = call.method;
    request.url = endpoint_url(*server, call);
    request.read = read;
    request.body_sink = call.body_sink;
    request.body_limit = call.reply_limit;
    if (call.limit) request.timeout = std::chrono::duration_cast<std::chrono::milliseconds>(*call.limit);
    if (call.bearer) {
        if (call.token) add_bearer(request, *call.token);
        else with_session_token(request);
    }
    if (call.body || call.body_source) {
        request.headers.emplace_back("Content-Type", "application/json");
        if (call.body) request.body = *call.body;
        request.body_source = call.body_source;
    }
    // Whatever secret goes out is held from here on; what comes back is
    // learnt, apart, so that no reply can push a held one out.
    if (call.body) remember_secrets_in(*call.body);
    auto response = http::send(request);
    if (!response) return fail(transport_failure(std::move(response).error()));
    if (response->body_error && response->body_error->kind == http::ErrorKind::Body)
        response->body_error->description = call.unread == UnreadBody::BodyError ? kBodyFaultError : kBodyReadError;
    if (call.reply_secrets) hold_reply_secrets_in(response->body, *call.reply_secrets);
    else learn_secrets_in(response->body);
    return std::move(*response);
}

std::string body_text(const http::Response& response) { return json::lossy_utf8(response.body); }

std::string transport_failure(http::Error e) {
    e.description = redact_for_page(e.description);
    if (e.kind == http::ErrorKind::Client) return "No se pudo preparar la conexión: " + e.description;
    return http::describe_request_error(e);
}

namespace {

// Only the top-level "error" string counts; a refusal is never built into a
// tree to find it.
std::optional<std::string> error_member(std::string_view body, json::Source source, bool head) {
    auto e = json::top_level_string(body, source, "error", head);
    if (!e) return std::nullopt;
    // The backend's own sentence, with only the secrets known by value masked;
    // cut with its head, it hides what the cut left of one.
    return mask_known_secrets(*e, head);
}

}  // namespace

std::optional<std::string> error_in_text(std::string_view text, bool head) {
    return error_member(text, json::Source::Text, head);
}

std::optional<std::string> error_in_bytes(std::string_view bytes, bool head) {
    return error_member(bytes, json::Source::Bytes, head);
}

std::string inline_failure(const http::Response& response, const InlineTexts& texts) {
    if (texts.error_body && !response.body_error) {
        if (auto e = error_in_bytes(response.body, response.cut)) return std::move(*e);
    }
    return fill(texts.failed, http::status_text(response.status));
}

namespace {

// The excerpt of a text that may be the head of a longer one (`cut`): a
// secret cut by the head's end hides the part the head shows.
std::string excerpt_of(std::string_view text, std::span<const std::size_t> secret_places, bool cut) {
    constexpr std::size_t kLimit = 1200;
    // Masked before the cut, so that a secret straddling it is caught whole.
    // A head that surely holds the excerpt is enough, unless its masks leave
    // less than the excerpt.
    constexpr std::size_t kHead = 4 * kLimit + 64 * 1024;
    const std::string_view trimmed = trim_unicode(text);
    auto masked = [&](std::string_view part, bool head) {
        return redact_for_page(redact_array_elements(part, secret_places), head);
    };
    if (trimmed.size() > kHead) {
        if (auto first = first_characters(masked(trimmed.substr(0, kHead), true), kLimit)) return std::move(*first);
    }
    std::string whole = masked(trimmed, cut);
    if (auto first = first_characters(whole, kLimit)) return std::move(*first);
    return whole;
}

}  // namespace

std::string truncate_response_text(std::string_view text, std::span<const std::size_t> secret_places) {
    return excerpt_of(text, secret_places, false);
}

std::string describe_response_error(const http::Response& response, std::string_view label) {
    std::string text = response.body_error ? std::string() : body_text(response);
    if (auto e = error_in_text(text, response.cut)) return std::move(*e);
    std::string out = std::string(label) + " respondió con HTTP " + http::status_text(response.status);
    std::string excerpt = excerpt_of(text, {}, response.cut);
    // The head holds the excerpt's characters many times over; only masks or
    // blanks could leave it short, and the body goes on past it.
    if (response.cut && !excerpt.empty() && !excerpt.ends_with("\u2026")) excerpt += "\u2026";
    if (!excerpt.empty()) out += ": " + excerpt;
    return out;
}

std::string invalid_labeled_reply(std::string_view label, const json::Error& fault, std::string_view excerpt) {
    return "La respuesta de " + std::string(label) + " no es válida: " + fault.with_position() +
           ". Cuerpo recibido: " + std::string(excerpt);
}

Result<Unit> inline_request_no_reply(const Call& call, const InlineTexts& texts) {
    auto response = exchange(call, inline_bodies(texts, false));
    if (!response) return fail(std::move(response).error());
    if (!is_success(response->status)) return fail(inline_failure(*response, texts));
    return Unit{};
}

Result<json::Value> post_json(std::string_view url, std::string_view path, const json::Value& body,
                              std::string_view label, const std::optional<std::string>* token) {
    Call call{.url = url,
              .method = http::Method::Post,
              .path = std::string(path),
              .body = json::to_json(body),
              .limit = std::chrono::seconds(60),
              .token = token};
    return labeled_request<json::Value>(call, label);
}

Result<json::Bytes> download_bytes(std::string_view url, std::string_view path, std::string_view label,
                                   UnreadBody unread) {
    // The file's bytes are read as they arrive, never held as their JSON
    // text; a body in another form keeps only what its failure text shows.
    http::ByteArraySink sink;
    Call call{.url = url,
              .path = std::string(path),
              .body_sink = &sink,
              .limit = std::chrono::seconds(10),
              .reply_limit = kFileReplyLimit,
              .unread = unread};
    auto response = exchange(call, kLabeledBodies);
    if (!response) return fail(std::move(response).error());
    if (!is_success(response->status) || response->body_error) return decode_labeled<json::Bytes>(*response, label);
    auto bytes = std::move(sink).finish();
    if (bytes) return std::move(*bytes);
    const auto& refused = bytes.error();
    std::string excerpt = excerpt_of(json::lossy_utf8(refused.head), {}, refused.more);
    // The head holds the excerpt's characters many times over; only masks
    // could leave it short, and the body goes on past it.
    if (refused.more && !excerpt.ends_with("\u2026")) excerpt += "\u2026";
    return fail(invalid_labeled_reply(label, refused.error, excerpt));
}

Result<Unit> check_month(std::uint8_t month) {
    if (month < 1 || month > 12) return fail("El mes debe estar entre 1 y 12");
    return Unit{};
}

}  // namespace quelvar::backend
