#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <memory>
#include <mutex>
#include <string_view>

#include "backend/http/http.hpp"
#include "backend/http/root_store.hpp"

namespace quelvar::http {
namespace {

constexpr long kMaxRedirects = 10;

// Test hook: every deadline runs this many times as long.
std::atomic<double> g_deadline_scale{1.0};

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

// What the callbacks learn while the exchange runs.
struct Transfer {
    std::string body;
    BodySink* sink = nullptr;   // takes a 2xx body in place of `body`
    int status = 0;             // of the response whose head is being read
    bool has_location = false;  // that response carries a Location header
    bool final_head = false;    // the head of the response that ends the exchange is complete
    BodyUse read;
    bool stopped_after_head = false;
};

bool starts_with_ignore_case(std::string_view s, std::string_view prefix) {
    if (s.size() < prefix.size()) return false;
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = s[i], b = prefix[i];
        if (a >= 'A' && a <= 'Z') a = char(a + 32);
        if (a != b) return false;
    }
    return true;
}

bool will_be_followed(int status, bool has_location) {
    switch (status) {
        case 300: case 301: case 302: case 303: case 307: case 308: return has_location;
        default: return false;
    }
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
        t->has_location = false;
        t->final_head = false;
    } else if (line == "\r\n" || line == "\n") {
        const bool interim = t->status >= 100 && t->status < 200;
        if (!interim && !will_be_followed(t->status, t->has_location)) {
            t->final_head = true;
            if (!t->read.wanted(t->status)) {
                t->stopped_after_head = true;
                return 0;  // aborts the transfer; the body stays unread
            }
        }
    } else if (starts_with_ignore_case(line, "location:")) {
        t->has_location = true;
    }
    return length;
}

size_t on_body(char* data, size_t size, size_t count, void* user) {
    auto* t = static_cast<Transfer*>(user);
    if (t->sink && t->status >= 200 && t->status <= 299) t->sink->take(std::string_view(data, size * count));
    else t->body.append(data, size * count);
    return size * count;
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

bool has_header(const Request& req, std::string_view name) {
    for (const auto& [n, v] : req.headers)
        if (n.size() == name.size() && starts_with_ignore_case(n, name)) return true;
    return false;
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

}  // namespace

void set_deadline_scale_for_tests(double factor) { g_deadline_scale.store(factor); }

Result<Response, Error> send(const Request& req) {
    for (const auto& [name, value] : req.headers)
        if (!valid_header(name, value)) return fail(builder_error());

    global_init_once();
    std::unique_ptr<CURL, EasyDeleter> handle(curl_easy_init());
    if (!handle) return fail(client_error());
    CURL* h = handle.get();

    // Header list: the caller's, plus our defaults where the caller gave none.
    std::unique_ptr<curl_slist, ListDeleter> headers;
    auto add = [&](const std::string& line) {
        curl_slist* head = curl_slist_append(headers.get(), line.c_str());
        if (!head) return false;
        if (!headers) headers.reset(head);
        return true;
    };
    bool ok = true;
    for (const auto& [name, value] : req.headers)
        ok = ok && add(value.empty() ? name + ";" : name + ": " + value);  // "Name;" sends an empty value
    if (!has_header(req, "accept")) ok = ok && add("Accept: */*");
    ok = ok && add("Expect:");
    // POST and PUT always carry a length, even for an empty body; curl's form type stays out.
    const bool sends_body = req.body || req.body_source || req.method == Method::Post || req.method == Method::Put;
    if (sends_body && !has_header(req, "content-type")) ok = ok && add("Content-Type:");
    if (!ok) return fail(client_error());

    Transfer transfer;
    transfer.read = req.read;
    transfer.sink = req.body_sink;

    CURLcode setup = CURLE_OK;
    auto set = [&](CURLoption option, auto value) {
        if (setup == CURLE_OK) setup = curl_easy_setopt(h, option, value);
    };
    set(CURLOPT_URL, req.url.c_str());
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_HTTP_VERSION, long(CURL_HTTP_VERSION_1_1));
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, kMaxRedirects);
    set(CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    set(CURLOPT_HTTPHEADER, headers.get());
    set(CURLOPT_HEADERFUNCTION, &on_header);
    set(CURLOPT_HEADERDATA, &transfer);
    set(CURLOPT_WRITEFUNCTION, &on_body);
    set(CURLOPT_WRITEDATA, &transfer);
    // Only the built-in roots: no bundle file or certificate folder of the
    // system. They join a TLS context when one is made, so plain HTTP never
    // copies them.
    set(CURLOPT_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_PROXY_CAINFO, static_cast<const char*>(nullptr));
    set(CURLOPT_PROXY_CAPATH, static_cast<const char*>(nullptr));
    set(CURLOPT_SSL_CTX_FUNCTION, &add_built_in_roots);
    if (auto deadline = effective_deadline(req)) {
        // curl reads 0 as "no deadline"; the shortest real one is 1 ms.
        set(CURLOPT_TIMEOUT_MS, long(std::max<long long>(1, deadline->count())));
    }

    const char* custom_method = nullptr;
    switch (req.method) {
        case Method::Get: if (req.body || req.body_source) custom_method = "GET"; break;
        case Method::Post: set(CURLOPT_POST, 1L); break;
        case Method::Put: custom_method = "PUT"; break;
        case Method::Delete: custom_method = "DELETE"; break;
    }
    if (req.body_source) {
        // Streamed from its source; curl asks for the next piece as it sends.
        set(CURLOPT_POST, 1L);
        set(CURLOPT_READFUNCTION, &on_read);
        set(CURLOPT_READDATA, req.body_source);
        set(CURLOPT_SEEKFUNCTION, &on_seek);
        set(CURLOPT_SEEKDATA, req.body_source);
        set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body_source->size()));
        req.body_source->restart();
    } else if (sends_body) {
        static const char kEmpty[] = "";
        set(CURLOPT_POSTFIELDS, req.body ? req.body->data() : kEmpty);
        set(CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(req.body ? req.body->size() : 0));
    }
    if (custom_method) set(CURLOPT_CUSTOMREQUEST, custom_method);
    if (setup != CURLE_OK) return fail(client_error());

    const CURLcode code = curl_easy_perform(h);

    long status = 0;
    curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status);
    long redirects = 0;
    curl_easy_getinfo(h, CURLINFO_REDIRECT_COUNT, &redirects);
    std::string url = req.url;
    if (redirects > 0) {
        const char* effective = nullptr;
        if (curl_easy_getinfo(h, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective) url = effective;
    }

    if (code == CURLE_OK || (transfer.stopped_after_head && code == CURLE_WRITE_ERROR)) {
        return Response{int(status), std::move(transfer.body), std::nullopt};
    }
    if (transfer.final_head) {
        // The head is in; whatever stopped the exchange (deadline, cut off) spoiled the body only.
        return Response{int(status), std::move(transfer.body), Error{ErrorKind::Body, "error decoding response body"}};
    }
    switch (code) {
        case CURLE_OPERATION_TIMEDOUT:
            return fail(Error{ErrorKind::Timeout, "error sending request for url (" + url + ")"});
        case CURLE_TOO_MANY_REDIRECTS:
            return fail(Error{ErrorKind::Redirect, "error following redirect for url (" + url + ")"});
        case CURLE_URL_MALFORMAT:
        case CURLE_UNSUPPORTED_PROTOCOL:
            if (redirects > 0 || transfer.status != 0)
                return fail(Error{ErrorKind::Redirect, "error following redirect for url (" + url + ")"});
            return fail(builder_error());
        default:
            break;
    }
    if (is_connect_failure(code)) return fail(Error{ErrorKind::Connect, "error sending request for url (" + url + ")"});
    return fail(Error{ErrorKind::Send, "error sending request for url (" + url + ")"});
}

}  // namespace quelvar::http
