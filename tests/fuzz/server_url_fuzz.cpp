// The backend address check over any text: it never crashes, and an address
// it accepts gives a base that passes the check again unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "backend/url.hpp"

using namespace quelvar;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    auto url = parse_url(text);
    if (url) {
        // Serialising is idempotent: the serialised URL parses to itself.
        auto again = parse_url(url->href);
        if (!again || again->href != url->href) std::abort();
    }
    auto server = parse_server_url(text);
    if (!server) return 0;
    if (server->base.empty() || server->base.back() == '/') std::abort();
    auto again = parse_server_url(server->base);
    if (!again || again->base != server->base || again->host != server->host || again->port != server->port)
        std::abort();
    return 0;
}
