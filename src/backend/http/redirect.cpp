/*
 * Works out the next request of a redirected exchange from the last one and the reply's Location.
 * next_leg resolves the address with libcurl's URL parser, changes the method where the status
 * asks for it, and compares origins with the very first URL rather than the previous leg's.
 * Credentials dropped for another host therefore come back if a later leg returns to the first
 * origin.
 */
#include "backend/http/redirect.hpp"

#include <curl/curl.h>

#include <memory>

namespace quelvar::http {
namespace {

struct UrlDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};
using Url = std::unique_ptr<CURLU, UrlDeleter>;

Url parse(std::string_view absolute) {
    Url url(curl_url());
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(absolute).c_str(), 0) != CURLUE_OK) return nullptr;
    return url;
}

// `location` read against `base`, as curl itself reads a redirection's.
Url resolve(std::string_view base, std::string_view location) {
    Url url = parse(base);
    const unsigned flags = CURLU_URLENCODE | CURLU_ALLOW_SPACE;
    if (!url || curl_url_set(url.get(), CURLUPART_URL, std::string(location).c_str(), flags) != CURLUE_OK) {
        return nullptr;
    }
    return url;
}

std::string part(CURLU* url, CURLUPart which, unsigned flags = 0) {
    char* text = nullptr;
    if (curl_url_get(url, which, &text, flags) != CURLUE_OK || !text) return {};
    std::string out(text);
    curl_free(text);
    return out;
}

std::string origin(CURLU* url) {
    std::string host = part(url, CURLUPART_HOST);
    for (char& c : host) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return part(url, CURLUPART_SCHEME) + "://" + host + ":" + part(url, CURLUPART_PORT, CURLU_DEFAULT_PORT);
}

}  // namespace

bool is_followed(int status, bool has_location) {
    switch (status) {
        case 300: case 301: case 302: case 303: case 307: case 308: return has_location;
        default: return false;
    }
}

std::optional<Leg> next_leg(const Leg& leg, int status, std::string_view location, std::string_view first_url) {
    Url target = resolve(leg.url, location);
    if (!target) return std::nullopt;
    const std::string scheme = part(target.get(), CURLUPART_SCHEME);
    if (scheme != "http" && scheme != "https") return std::nullopt;

    // Starts as a copy, so a body dropped on one leg stays dropped on the following ones.
    Leg next = leg;
    next.url = part(target.get(), CURLUPART_URL);
    if ((status == 303 && leg.method != Method::Get) ||
        ((status == 301 || status == 302) && leg.method == Method::Post)) {
        next.method = Method::Get;
        next.body = false;
    }
    Url first = parse(first_url);
    next.credentials = first && origin(first.get()) == origin(target.get());
    return next;
}

}  // namespace quelvar::http
