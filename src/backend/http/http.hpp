#pragma once
// The per-call HTTP client. Every request gets a libcurl easy handle of its own,
// used once and dropped: no connection, cache or pool outlives a call.
//
// Defaults: HTTP/1.1, "Accept: */*", no "Expect: 100-continue", redirections
// followed up to 10 times (curl withholds Authorization from another host),
// proxy environment variables as curl reads them, and HTTPS verified against the
// root certificates built into the program (never the system store).
#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "backend/result.hpp"

namespace quelvar::http {

enum class Method { Get, Post, Put, Delete };

struct Request {
    Method method = Method::Get;
    std::string url;
    std::vector<std::pair<std::string, std::string>> headers;
    std::optional<std::string> body;                   // sent as is; the caller adds Content-Type
    std::optional<std::chrono::milliseconds> timeout;  // one total deadline incl. the body; nullopt = none
    bool read_body = true;                             // false: stop after the response head, body left unread
};

enum class ErrorKind {
    Builder,   // the request could not be built (a header value, the URL); nothing was sent
    Client,    // the client itself could not be set up; nothing was sent
    Timeout,   // the deadline passed before the response head
    Connect,   // name resolution, refused/unreachable connection, TLS handshake or certificate
    Send,      // any other failure before the response head
    Redirect,  // a redirection could not be followed (e.g. the eleventh)
    Body,      // the body could not be read to its end (only inside Response::body_error)
};

struct Error {
    ErrorKind kind;
    std::string description;  // "builder error", "error sending request for url (URL)",
                              // "error following redirect for url (URL)", "error decoding response body"
};

struct Response {
    int status = 0;
    std::string body;                 // raw bytes read
    std::optional<Error> body_error;  // set when the body could not be read to its end (deadline, cut off)
};

// Sends one request and waits for the whole response (or only its head when
// read_body is false). A failure before the response head is an Error; a failure
// while reading the body is a Response with body_error. Safe to call from many
// threads at once.
Result<Response, Error> send(const Request& req);

// "404 Not Found", "599 <unknown status code>".
std::string status_text(int status);

// The Spanish text for a request that got no HTTP answer: time-out,
// connection failure, or "Error de comunicación con el backend: {description}".
std::string describe_request_error(const Error& e);

// Tests shorten every deadline to at most `cap` (requests without a deadline keep none).
void set_deadline_cap_for_tests(std::optional<std::chrono::milliseconds> cap);

}  // namespace quelvar::http
