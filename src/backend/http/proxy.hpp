#pragma once
// Which proxy a request goes through, from the environment. Each variable is
// honoured in both spellings (http_proxy and HTTP_PROXY, https_proxy and
// HTTPS_PROXY, all_proxy and ALL_PROXY, no_proxy and NO_PROXY); when both are
// set, the lower-case one wins, as most programs read them. An empty variable
// counts as unset. curl alone would skip the upper-case HTTP_PROXY.
#include <optional>
#include <string>
#include <string_view>

namespace quelvar::http {

// The environment as the process has it: the value of a variable, or null.
using Environment = const char* (*)(const char* name);

struct Proxy {
    std::string address;                 // empty: no proxy
    std::optional<std::string> exempt;   // the hosts that go direct (no_proxy's list), when set
};

// For a request to a URL of `scheme` ("http" or "https"): the scheme's own
// variable, else all_proxy.
Proxy proxy_for(std::string_view scheme, Environment environment);

}  // namespace quelvar::http
