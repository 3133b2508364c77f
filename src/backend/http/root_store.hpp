#pragma once
// The built-in roots, parsed once and handed to each TLS context libcurl makes:
// a plain-HTTP request never touches them, and no system store is consulted.
#include <curl/curl.h>

#include <string>

namespace quelvar::http {

// libcurl's SSL-context hook (CURLOPT_SSL_CTX_FUNCTION) for the OpenSSL backend.
CURLcode add_built_in_roots(CURL* curl, void* ssl_ctx, void* user);

// Tests trust one more root (PEM) beside the built-in ones; empty removes it.
void set_extra_root_for_tests(const std::string& pem);

}  // namespace quelvar::http
