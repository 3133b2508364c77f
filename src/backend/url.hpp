#pragma once
// URL parsing for the addresses the program meets: the backend's base address
// (checked before every request) and the authorisation page it opens.
//
// parse_url follows the WHATWG URL Standard's basic parser without a base URL:
// special schemes (http, https, ws, wss, ftp, file) get a host, a default port
// that is dropped, and "/"-separated paths; other schemes ("localhost:8080"
// parses with the scheme "localhost") get an opaque path or an opaque host.
// Hosts go through UTS #46 (ICU) to ASCII, IPv4 hosts accept the Standard's
// number forms ("0x7f.1"), IPv6 hosts are written compressed in brackets.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/result.hpp"

namespace quelvar {

struct WhatwgUrl {
    std::string scheme;                // lower case, without ":"
    std::string username, password;    // percent-encoded; empty when absent
    std::string host;                  // serialised: "example.com", "192.168.1.20", "[::1]"; empty when none
    std::optional<uint16_t> port;      // nullopt when absent or equal to the scheme's default
    std::string path;                  // serialised: "/", "/a/b", or the opaque path ("8080" for "localhost:8080")
    std::optional<std::string> query;     // without "?"; "" for a lone "?"
    std::optional<std::string> fragment;  // without "#"; "" for a lone "#"
    std::string href;                  // the whole URL serialised
    bool has_host = false;             // false for hostless URLs ("mailto:x"); true with an empty host ("file:///")
};

// Error: the parser's description of the fault: "empty host", "invalid international
// domain name", "invalid port number", "invalid IPv4 address", "invalid IPv6 address",
// "invalid domain character", "relative URL without a base".
Result<WhatwgUrl> parse_url(std::string_view text);

struct ServerUrl {
    std::string scheme, host;  // lower case; host as written by the parser ("[::1]" for IPv6)
    uint16_t port;
    std::string base;          // "http://192.168.1.20:8080": no trailing "/"
};

// The backend address check every backend command runs first. Errors are the
// Spanish texts answered to the page as they are.
Result<ServerUrl> parse_server_url(std::string_view url);

// The check of the authorisation page address: an https URL with a host.
// Gives the serialised URL (e.g. with "/" added after a bare host) or the Spanish text.
Result<std::string> parse_authorization_url(std::string_view url);

// application/x-www-form-urlencoded: ASCII letters, digits and "*-._" kept,
// space as "+", every other byte as "%XX" (upper-case hex).
std::string form_encode(std::string_view value);

}  // namespace quelvar
