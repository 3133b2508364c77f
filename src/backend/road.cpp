#include "backend/road.hpp"

#include "backend/http/byte_array_sink.hpp"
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

}  // namespace

bool is_success(int status) { return status >= 200 && status <= 299; }

Result<http::Response> exchange(const Call& call, http::BodyUse read) {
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
    auto response = http::send(request);
    if (!response) {
        const http::Error& e = response.error();
        if (e.kind == http::ErrorKind::Client) return fail("No se pudo preparar la conexión: " + e.description);
        return fail(http::describe_request_error(e));
    }
    return std::move(*response);
}

std::string body_text(const http::Response& response) { return json::lossy_utf8(response.body); }

std::optional<std::string> error_member(std::string_view body) {
    auto parsed = json::parse_value(json::lossy_utf8(body));
    if (!parsed || !parsed->is_object()) return std::nullopt;
    const json::Value* e = parsed->find("error");
    if (!e || !e->is_string()) return std::nullopt;
    return e->as_string();
}

std::string truncate_response_text(std::string_view text) {
    constexpr std::size_t kLimit = 1200;
    // Redacted before the cut, so that a secret straddling it is caught whole.
    const std::string redacted = redact_secrets(text);
    std::string_view trimmed = trim_unicode(redacted);
    std::size_t chars = 0;
    for (std::size_t i = 0; i < trimmed.size(); ++i) {
        // Count code points by their first byte; the text is valid UTF-8 here.
        if ((static_cast<unsigned char>(trimmed[i]) & 0xC0) != 0x80) {
            if (chars == kLimit) return std::string(trimmed.substr(0, i)) + "\u2026";
            ++chars;
        }
    }
    return std::string(trimmed);
}

std::string describe_response_error(const http::Response& response, std::string_view label) {
    std::string text = response.body_error ? std::string() : body_text(response);
    if (auto e = error_member(text)) return *e;
    std::string out = std::string(label) + " respondió con HTTP " + http::status_text(response.status);
    std::string excerpt = truncate_response_text(text);
    if (!excerpt.empty()) out += ": " + excerpt;
    return out;
}

Result<Unit> inline_request_no_reply(const Call& call, const InlineTexts& texts) {
    auto response = exchange(call, inline_bodies(texts, false));
    if (!response) return fail(std::move(response).error());
    if (!is_success(response->status)) {
        if (texts.error_body && !response->body_error) {
            if (auto e = error_member(response->body)) return fail(std::move(*e));
        }
        return fail(fill(texts.failed, http::status_text(response->status)));
    }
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

Result<json::Bytes> download_bytes(std::string_view url, std::string_view path, std::string_view label) {
    // The file's bytes are read as they arrive, never held as their JSON text;
    // a body in another form is judged whole, as any reply's.
    http::ByteArraySink sink;
    Call call{.url = url, .path = std::string(path), .body_sink = &sink, .limit = std::chrono::seconds(10)};
    auto response = exchange(call, kLabeledBodies);
    if (!response) return fail(std::move(response).error());
    if (is_success(response->status) && !response->body_error) {
        if (auto bytes = std::move(sink).bytes()) return std::move(*bytes);
        response->body = std::move(sink).text();
    }
    return decode_labeled<json::Bytes>(*response, label);
}

Result<Unit> check_month(std::uint8_t month) {
    if (month < 1 || month > 12) return fail("El mes debe estar entre 1 y 12");
    return Unit{};
}

}  // namespace quelvar::backend
