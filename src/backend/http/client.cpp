#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string_view>

#include "backend/http/http.hpp"
#include "backend/http/proxy.hpp"
#include "backend/http/redirect.hpp"
#include "backend/http/root_store.hpp"

namespace quelvar::http {
namespace {

// Test hooks: every deadline runs, every body limit reads, this many times as long.
std::atomic<double> g_deadline_scale{1.0};
std::atomic<double> g_body_limit_scale{1.0};

void global_init_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_ALL); });
}

struct EasyDeleter {
    void operator()(CURL* h) const { curl_easy_cleanup(h); }
};
struct ListDeleter {
    void operator()(curl_slist* l) const { curl_slist_free_all(l); }
};

// What the callbacks learn while one leg of the exchange runs.
struct Transfer {
    std::string body;
    BodySink* sink = nullptr;             // takes a 2xx body in place of `body`
    int status = 0;                       // of the response whose head is being read
    std::optional<std::string> location;  // that response's Location
    bool final_head = false;              // the head of the response that ends the exchange is complete
    bool redirected = false;              // the head of a redirection to follow is complete
    BodyUse read;
    bool stopped_after_head = false;
    std::uint64_t limit = 0;              // bytes of the body read at most
    std::uint64_t refusal_limit = 0;      // ... when the status is a failed one
    std::uint64_t named_limit = 0;        // the one that applies, as the text names it (unscaled)
    std::uint64_t named_refusal_limit = 0;
    std::uint64_t taken = 0;              // bytes of the body read so far
    std::optional<std::uint64_t> length;  // the Content-Length that response announces
    bool over_limit = false;              // the body was left, being longer than `limit`
    bool cut = false;                     // a refusal's head was read to `limit` and the rest left
};

bool is_refusal(int status) { return status < 200 || status > 299; }

bool starts_with_ignore_case(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (a != b) return false;
    }
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n')) s.remove_suffix(1);
    return s;
}

// A Content-Length of digits alone; anything else announces nothing.
std::optional<std::uint64_t> announced_length(std::string_view value) {
    value = trimmed(value);
    if (value.empty() || value.size() > 19) return std::nullopt;
    std::uint64_t n = 0;
    for (char c : value) {
        if (c < '0' || c > '9') return std::nullopt;
        n = n * 10 + std::uint64_t(c - '0');
    }
    return n;
}

// "8 MB", "1 GB": limits are set in whole thousands of bytes or more.
std::string size_text(std::uint64_t bytes) {
    constexpr std::pair<std::uint64_t, const char*> kUnits[] = {
        {1'000'000'000, "GB"}, {1'000'000, "MB"}, {1'000, "kB"}};
    for (const auto& [unit, name] : kUnits) {
        if (bytes >= unit && bytes % unit == 0) return std::to_string(bytes / unit) + " " + name;
    }
    return std::to_string(bytes) + " bytes";
}

Error too_large(std::uint64_t limit) {
    return {ErrorKind::TooLarge, "el cuerpo recibido supera el límite de " + size_text(limit)};
}

size_t on_header(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    std::string_view line(data, length);
    if (line.starts_with("HTTP/")) {
        // A new response begins (after a redirect or an interim 1xx).
        t->status = 0;
        size_t space = line.find(' ');
        for (size_t i = space == std::string_view::npos ? line.size() : space + 1;
             i < line.size() && line[i] >= '0' && line[i] <= '9'; ++i)
            t->status = t->status * 10 + (line[i] - '0');
        t->location.reset();
        t->length.reset();
        t->final_head = false;
    } else if (line == "\r\n" || line == "\n") {
        if (t->status >= 100 && t->status < 200) return length;  // an interim head; the real one follows
        if (is_followed(t->status, t->location.has_value())) {
            // Nobody reads a redirection's body: its leg ends here, and a
            // body that stalls never holds up the next one.
            t->redirected = true;
            return 0;
        }
        t->final_head = true;
        if (t->status < 200 || t->status > 299) {
            t->limit = std::min(t->limit, t->refusal_limit);
            t->named_limit = std::min(t->named_limit, t->named_refusal_limit);
        }
        if (!t->read.wanted(t->status)) {
            t->stopped_after_head = true;
            return 0;  // aborts the transfer; the body stays unread
        }
        if (t->length && *t->length > t->limit && !is_refusal(t->status)) {
            t->over_limit = true;
            return 0;  // a body announced too long is not read at all
        }
    } else if (starts_with_ignore_case(line, "location:") && !t->location) {
        t->location = std::string(trimmed(line.substr(9)));
    } else if (starts_with_ignore_case(line, "content-length:")) {
        t->length = announced_length(line.substr(15));
    }
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    const size_t length = size * count;
    // Whatever the body claims, no more than the limit is ever held: a body
    // that goes on for ever ends the exchange here, not the memory.
    if (length > t->limit - t->taken) {
        if (is_refusal(t->status)) {
            // A refusal answers from its head: what fits is kept, the rest
            // is left with the connection.
            t->body.append(data, static_cast<size_t>(t->limit - t->taken));
            t->taken = t->limit;
            t->cut = true;
        } else {
            t->over_limit = true;
        }
        return 0;
    }
    t->taken += length;
    if (t->sink && t->status >= 200 && t->status <= 299) t->sink->take(std::string_view(data, length));
    else t->body.append(data, length);
    return length;
}

size_t on_read(char* out, size_t size, size_t count, void* user) {
    return static_cast<BodySource*>(user)->read(out, size * count);
}

int on_seek(void* user, curl_off_t offset, int origin) {
    // Only a fresh start is ever asked for: a redirection sends the body again.
    if (offset != 0 || origin != SEEK_SET) return CURL_SEEKFUNC_CANTSEEK;
    static_cast<BodySource*>(user)->restart();
    return CURL_SEEKFUNC_OK;
}

bool is_token_char(unsigned char c) {
    if (c >= '0' && c <= '9') return true;
    if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z') return true;
    return std::string_view("!#$%&'*+-.^_`|~").find(char(c)) != std::string_view::npos;
}

bool valid_header(std::string_view name, std::string_view value) {
    if (name.empty()) return false;
    for (unsigned char c : name)
        if (!is_token_char(c)) return false;
    // Control characters (but tab) would end the header line or smuggle another.
    for (unsigned char c : value)
        if ((c < 0x20 && c != '\t') || c == 0x7F) return false;
    return true;
}

// `name` given in lower case.
bool is_named(std::string_view header, std::string_view name) {
    return header.size() == name.size() && starts_with_ignore_case(header, name);
}

bool has_header(const Request& req, std::string_view name) {
    for (const auto& [n, v] : req.headers)
        if (is_named(n, name)) return true;
    return false;
}

// POST and PUT always send a body, if only an empty one.
bool sends_body(const Request& req) {
    return req.body || req.body_source || req.method == Method::Post || req.method == Method::Put;
}

bool is_connect_failure(CURLcode code) {
    switch (code) {
        case CURLE_COULDNT_RESOLVE_PROXY:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_CONNECT:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_CRL_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
        case CURLE_SSL_ENGINE_NOTFOUND:
        case CURLE_SSL_ENGINE_SETFAILED:
        case CURLE_SSL_ENGINE_INITFAILED:
        case CURLE_USE_SSL_FAILED:
        case CURLE_PROXY:
            return true;
        default:
            return false;
    }
}

Error builder_error() { return {ErrorKind::Builder, "builder error"}; }
Error client_error() { return {ErrorKind::Client, "builder error"}; }

std::optional<std::chrono::milliseconds> effective_deadline(const Request& req) {
    if (!req.timeout) return std::nullopt;
    const double scale = g_deadline_scale.load();
    if (scale == 1.0) return *req.timeout;
    return std::chrono::milliseconds(std::llround(double(req.timeout->count()) * scale));
}

std::uint64_t effective_body_limit(std::uint64_t limit) {
    const double scale = g_body_limit_scale.load();
    if (scale == 1.0) return limit;
    return std::uint64_t(std::llround(double(limit) * scale));
}

// The scheme of a leg's URL, which the URL check has written in lower case.
std::string_view scheme_of(std::string_view url) {
    const size_t end = url.find("://");
    return end == std::string_view::npos ? std::string_view() : url.substr(0, end);
}

using HeaderList = std::unique_ptr<curl_slist, ListDeleter>;

// The caller's header lines that go with this leg, plus our defaults where
// the caller gave none; null when the list could not be built.
HeaderList header_list(const Request& req, const Leg& leg) {
    HeaderList headers;
    auto add = [&](const std::string& line) {
        curl_slist* head = curl_slist_append(headers.get(), line.c_str());
        if (!head) return false;
        if (!headers) headers.reset(head);
        return true;
    };
    bool ok = true;
    for (const auto& [name, value] : req.headers) {
        if (!leg.credentials && (is_named(name, "authorization") || is_named(name, "cookie"))) continue;
        if (!leg.body && is_named(name, "content-type")) continue;
        ok = ok && add(value.empty() ? name + ";" : name + ": " + value);  // "Name;" sends an empty value
    }
    if (!has_header(req, "accept")) ok = ok && add("Accept: */*");
    ok = ok && add("Expect:");
    // POST and PUT always carry a length, even for an empty body; curl's form type stays out.
    if (leg.body && !has_header(req, "content-type")) ok = ok && add("Content-Type:");
    if (!ok) headers.reset();
    return headers;
}

// Applies options in turn until one fails.
class Options {
public:
    explicit Options(CURL* h) : h_(h) {}
    template <class V>
    Options& set(CURLoption option, V value) {
        if (code_ == CURLE_OK) code_ = curl_easy_setopt(h_, option, value);
        return *this;
    }
    bool ok() const { return code_ == CURLE_OK; }

private:
    CURL* h_;
    CURLcode code_ = CURLE_OK;
};

// Everything but the method and the body: the fixed defaults, the header
// list, the callbacks and what is left of the deadline. Redirections are
// followed leg by leg, not by curl, which would read their bodies.
void set_exchange(Options& o, const Leg& leg, curl_slist* headers, Transfer& transfer,
                  std::optional<std::chrono::milliseconds> time_left) {
    o.set(CURLOPT_URL, leg.url.c_str())
        .set(CURLOPT_NOSIGNAL, 1L)
        .set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1))
        .set(CURLOPT_PROTOCOLS_STR, "http,https")
        .set(CURLOPT_FOLLOWLOCATION, 0L)
        .set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L)
        .set(CURLOPT_HTTPHEADER, headers)
        .set(CURLOPT_HEADERFUNCTION, &on_header)
        .set(CURLOPT_HEADERDATA, &transfer)
        .set(CURLOPT_WRITEFUNCTION, &on_body)
        .set(CURLOPT_WRITEDATA, &transfer);
    // The proxy is ours to choose: "" goes direct, whatever curl would read.
    const Proxy proxy =
        proxy_for(scheme_of(leg.url), [](const char* name) -> const char* { return std::getenv(name); });
    o.set(CURLOPT_PROXY, proxy.address.c_str());
    if (proxy.exempt) o.set(CURLOPT_NOPROXY, proxy.exempt->c_str());
    // Only the built-in roots: no bundle file or certificate folder of the
    // system. They join a TLS context when one is made, so plain HTTP never
    // copies them.
    o.set(CURLOPT_CAINFO, static_cast<const char*>(nullptr))
        .set(CURLOPT_CAPATH, static_cast<const char*>(nullptr))
        .set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr))
        .set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr))
        .set(CURLOPT_SSL_CTX_FUNCTION, &add_built_in_roots);
    if (time_left) {
        // curl reads 0 as "no deadline"; the shortest real one is 1 ms.
        o.set(CURLOPT_TIMEOUT_MS, long(std::max<long long>(1, time_left->count())));
    }
}

void set_method_and_body(Options& o, const Request& req, const Leg& leg) {
    const char* custom_method = nullptr;
    switch (leg.method) {
        case Method::Get: if (leg.body) custom_method = "GET"; break;
        case Method::Post: o.set(CURLOPT_POST, 1L); break;
        case Method::Put: custom_method = "PUT"; break;
        case Method::Delete: custom_method = "DELETE"; break;
    }
    if (leg.body && req.body_source) {
        // Streamed from its source; curl asks for the next piece as it sends.
        o.set(CURLOPT_POST, 1L)
            .set(CURLOPT_READFUNCTION, &on_read)
            .set(CURLOPT_READDATA, req.body_source)
            .set(CURLOPT_SEEKFUNCTION, &on_seek)
            .set(CURLOPT_SEEKDATA, req.body_source)
            .set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body_source->size()));
        req.body_source->restart();
    } else if (leg.body) {
        static const char kEmpty[] = "";
        o.set(CURLOPT_POSTFIELDS, req.body ? req.body->data() : kEmpty)
            .set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body ? req.body->size() : 0));
    }
    if (custom_method) o.set(CURLOPT_CUSTOMREQUEST, custom_method);
}

Error sending_error(ErrorKind kind, const std::string& url) {
    return {kind, "error sending request for url (" + url + ")"};
}

Error redirect_error(const std::string& url) {
    return {ErrorKind::Redirect, "error following redirect for url (" + url + ")"};
}

// What curl's result for the last leg means: a response (whole, or with its
// body spoiled once the head was in) or the failure before the head.
Result<Response, Error> outcome(CURL* h, const Leg& leg, bool followed, CURLcode code, Transfer& transfer) {
    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    if (transfer.over_limit) return Response{int(status), {}, too_large(transfer.named_limit)};
    if (transfer.cut) return Response{int(status), std::move(transfer.body), std::nullopt, true};
    if (code == CURLE_OK || (transfer.stopped_after_head && code == CURLE_WRITE_ERROR)) {
        return Response{int(status), std::move(transfer.body), std::nullopt};
    }
    if (transfer.final_head) {
        // The head is in; whatever stopped the exchange (deadline, cut off) spoiled the body only.
        return Response{int(status), std::move(transfer.body), Error{ErrorKind::Body, "error decoding response body"}};
    }
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return fail(sending_error(ErrorKind::Timeout, leg.url));
        case CURLE_URL_MALFORMAT:
            // An address curl cannot read: the request was never built.
            if (followed) return fail(redirect_error(leg.url));
            return fail(builder_error());
        default:
            // Every leg is http or https, so curl's "unsupported protocol" here
            // is the reply that was no HTTP (a TLS alert, a mail server's
            // banner, a status of other than three digits): the exchange
            // failed before a response head, as any other such failure.
            break;
    }
    return fail(sending_error(is_connect_failure(code) ? ErrorKind::Connect : ErrorKind::Send, leg.url));
}

// Sends one leg and reads as much of its reply as is wanted.
Result<CURLcode, Error> perform(CURL* h, const Request& req, const Leg& leg,
                                std::optional<std::chrono::milliseconds> time_left, Transfer& transfer) {
    HeaderList headers = header_list(req, leg);
    if (!headers) return fail(client_error());
    curl_easy_reset(h);  // the options go; the connection stays for the next leg
    Options options(h);
    set_exchange(options, leg, headers.get(), transfer, time_left);
    set_method_and_body(options, req, leg);
    if (!options.ok()) return fail(client_error());
    return curl_easy_perform(h);
}

}  // namespace

void set_deadline_scale_for_tests(double factor) { g_deadline_scale.store(factor); }
void set_body_limit_scale_for_tests(double factor) { g_body_limit_scale.store(factor); }

Result<Response, Error> send(const Request& req) {
    for (const auto& [name, value] : req.headers)
        if (!valid_header(name, value)) return fail(builder_error());

    global_init_once();
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) return fail(client_error());

    // One deadline for the whole exchange, every leg included.
    const auto start = std::chrono::steady_clock::now();
    const auto limit = effective_deadline(req);
    Leg leg{req.url, req.method, sends_body(req), true};
    for (int followed = 0;; ++followed) {
        std::optional<std::chrono::milliseconds> time_left;
        if (limit) {
            time_left = *limit - std::chrono::duration_cast<std::chrono::milliseconds>(
                                     std::chrono::steady_clock::now() - start);
            if (time_left->count() <= 0) return fail(sending_error(ErrorKind::Timeout, leg.url));
        }
        Transfer transfer;
        transfer.read = req.read;
        transfer.sink = req.body_sink;
        transfer.limit = effective_body_limit(req.body_limit);
        transfer.refusal_limit = effective_body_limit(req.refusal_limit);
        transfer.named_limit = req.body_limit;
        transfer.named_refusal_limit = req.refusal_limit;
        auto code = perform(handle.get(), req, leg, time_left, transfer);
        if (!code) return fail(std::move(code).error());
        if (!transfer.redirected) {
            return outcome(handle.get(), leg, followed > 0, *code, transfer);
        }
        auto next = followed < kMaxRedirects ? next_leg(leg, transfer.status, *transfer.location, req.url) : std::nullopt;
        if (!next) return fail(redirect_error(leg.url));
        leg = std::move(*next);
    }
}

}  // namespace quelvar::http
