/*
 * Adds root certificates to the trust store of a TLS context that libcurl is setting up. The
 * built-in ones are parsed at the first such call and kept for the rest of the process, while the
 * extra ones sit behind a mutex and can be replaced, which counts from the next context on.
 */
#include "backend/http/root_store.hpp"

#include <openssl/err.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "backend/http/root_certificates.hpp"

namespace quelvar::http {
namespace {

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
using Certificates = std::vector<std::unique_ptr<X509, X509Free>>;

Certificates parse_pem(std::string_view pem) {
    Certificates out;
    BIO* bio = BIO_new_mem_buf(pem.data(), static_cast<int>(pem.size()));
    if (!bio) return out;
    while (X509* cert = PEM_read_bio_X509(bio, nullptr, nullptr, nullptr)) out.emplace_back(cert);
    ERR_clear_error();  // the end of the text reads as an error
    BIO_free(bio);
    return out;
}

const Certificates& built_in() {
    // Initialised once even if several threads arrive together, and only read afterwards, so it
    // needs no lock.
    static const Certificates roots = parse_pem(root_certificates());
    return roots;
}

std::mutex& extra_mutex() {
    static std::mutex m;
    return m;
}
Certificates& extra() {
    static Certificates certs;
    return certs;
}

}  // namespace

CURLcode add_built_in_roots(CURL*, void* ssl_ctx, void*) {
    X509_STORE* store = SSL_CTX_get_cert_store(static_cast<SSL_CTX*>(ssl_ctx));
    if (!store) return CURLE_SSL_CERTPROBLEM;
    // The store takes its own reference to each certificate, so replacing extra() later leaves
    // existing contexts intact.
    for (const auto& cert : built_in()) X509_STORE_add_cert(store, cert.get());
    std::lock_guard lock(extra_mutex());
    for (const auto& cert : extra()) X509_STORE_add_cert(store, cert.get());
    ERR_clear_error();  // a root listed twice is not a failure
    return CURLE_OK;
}

void set_extra_root_for_tests(const std::string& pem) {
    std::lock_guard lock(extra_mutex());
    extra() = parse_pem(pem);
}

}  // namespace quelvar::http
