/*
 * Asks the given environment lookup for the scheme's variable, then for all_proxy, and separately
 * for no_proxy. Nothing is kept between calls, so each one sees the values of that moment.
 */
#include "backend/http/proxy.hpp"

namespace quelvar::http {
namespace {

// The lower-case variable, else the upper-case one; empty ones count as unset.
std::optional<std::string> either_spelling(Environment environment, std::string_view lower) {
    std::string name(lower);
    for (int spelling = 0; spelling < 2; ++spelling) {
        const char* value = environment(name.c_str());
        if (value && *value) return std::string(value);
        // Readies the second pass: http_proxy becomes HTTP_PROXY, the underscore passing through
        // unchanged.
        for (char& c : name) c = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
    }
    return std::nullopt;
}

}  // namespace

Proxy proxy_for(std::string_view scheme, Environment environment) {
    Proxy out;
    auto address = either_spelling(environment, std::string(scheme) + "_proxy");
    if (!address) address = either_spelling(environment, "all_proxy");
    if (address) out.address = std::move(*address);
    out.exempt = either_spelling(environment, "no_proxy");
    return out;
}

}  // namespace quelvar::http
