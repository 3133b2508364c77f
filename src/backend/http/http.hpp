#pragma once
// The per-call HTTP client. Every request gets a libcurl easy handle of its own,
// used once and dropped: no connection, cache or pool outlives a call.
//
// Defaults: HTTP/1.1, "Accept: */*", no "Expect: 100-continue", redirections
// followed up to 10 times, each ending with its head (Authorization stays with
// the first request's origin; see redirect.hpp), the proxy environment
// variables in either spelling (see proxy.hpp), a size limit on every body
// read, and HTTPS verified against the root certificates built into the
// program (never the system store).
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "backend/result.hpp"

namespace quelvar::http {

enum class Method { Get, Post, Put, Delete };

// A request body written while it is sent, so that a large upload is never
// held a second time as text. Used by one request at a time.
class BodySource {
public:
    virtual ~BodySource() = default;
    virtual std::uint64_t size() const = 0;  // exactly the bytes read() gives in all
    virtual void restart() = 0;              // back to the first byte (a redirection sends it again)
    // Fills `out` with the next bytes, at most `room`; 0 once all are out.
    virtual std::size_t read(char* out, std::size_t room) = 0;
};

// A reply body taken while it arrives, so that a large download is never
// held whole as text. Used by one request at a time.
class BodySink {
public:
    virtual ~BodySink() = default;
    virtual void take(std::string_view piece) = 0;
};

// Which reply bodies the caller reads, by the status of the final reply. A
// body nobody reads is left alone: the exchange ends once the head is in, so
// a body that stalls never holds up the answer. A followed redirection's body
// is never read.
struct BodyUse {
    bool success = true;  // 200-299
    bool failure = true;  // any other status
    bool wanted(int status) const { return status >= 200 && status <= 299 ? success : failure; }
};

// The longest reply body a request reads unless it says otherwise: a
// backend's record, many times over.
inline constexpr std::uint64_t kDefaultBodyLimit = 8'000'000;

// The longest body of a failed status read: a refusal is wanted only for its
// "error" text or the first 1,200 characters of its excerpt, and this holds
// either many times over. Of a longer one, whatever length it announces,
// this many bytes are read as its head and the connection is let go
// (Response::cut).
inline constexpr std::uint64_t kRefusalBodyLimit = 1'000'000;

struct Request {
    Method method = Method::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;                   // sent as is; the caller adds Content-Type
    BodySource* body_source = nullptr;                 // instead of `body`; must outlive send()
    // Takes a 2xx reply's body in place of Response::body; must outlive send().
    BodySink* body_sink = nullptr;
    std::optional<std::chrono::milliseconds> timeout;  // one total deadline incl. the body; nullopt = none
    BodyUse read;
    // Bytes of a read body, whatever its status: a longer one stops being
    // read once it passes them (or at its head, when it announces its length).
    std::uint64_t body_limit = kDefaultBodyLimit;
    // The same for a body outside 200-299, where the lower of the two counts.
    std::uint64_t refusal_limit = kRefusalBodyLimit;
};

enum class ErrorKind {
    Builder,   // the request could not be built (a header value, the URL); nothing was sent
    Client,    // the client itself could not be set up; nothing was sent
    Timeout,   // the deadline passed before the response head
    Connect,   // name resolution, refused/unreachable connection, TLS handshake or certificate
    Send,      // any other failure before the response head
    Redirect,  // a redirection could not be followed (e.g. the eleventh)
    Body,      // the body could not be read to its end (only inside Response::body_error)
    TooLarge,  // the body is longer than the request's limit (only inside Response::body_error)
};

struct Error {
    ErrorKind kind;
    std::string description;  // "builder error", "error sending request for url (URL)",
                              // "error following redirect for url (URL)", "error decoding response body",
                              // "el cuerpo recibido supera el límite de 8 MB"
};

struct Response {
    int status = 0;
    std::string body;                 // raw bytes read
    std::optional<Error> body_error;  // set when the body could not be read to its end (deadline, cut off, limit)
    bool cut = false;                 // `body` is the head of a longer refusal, read to its limit
};

// Sends one request and waits for the whole response (or only its head when
// its body is not wanted: Response::body is then empty). A failure before the response head is an Error; a failure
// while reading the body is a Response with body_error. Safe to call from many
// threads at once.
Result<Response, Error> send(const Request& req);

// "404 Not Found", "599 <unknown status code>".
std::string status_text(int status);

// The Spanish text for a request that got no HTTP answer: time-out,
// connection failure, or "Error de comunicación con el backend: {description}".
std::string describe_request_error(const Error& e);

// Tests run every deadline `factor` times as long (0.01: a 5 s limit lasts
// 50 ms), so each command's own limit stays checked; requests without a
// deadline keep none. A request keeps the factor it was sent with. 1 outside
// tests.
void set_deadline_scale_for_tests(double factor);

// Tests read every body limit `factor` times as long (0.001: 8 MB lets 8 kB
// through), so each command's own limit stays checked without megabytes on
// the wire; the texts keep naming the limit itself. 1 outside tests.
void set_body_limit_scale_for_tests(double factor);

}  // namespace quelvar::http
