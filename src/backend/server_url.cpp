/*
 * Checks a server address and an authorization address, and form-encodes single values. Both
 * checks trim the text, parse it with parse_url and stop at the first broken rule with a message
 * in Spanish. What they hand on comes from the parser's normalised parts and href, not from the
 * text as given.
 */
#include "backend/url.hpp"

#include "backend/text.hpp"

namespace quelvar {

Result<ServerUrl> parse_server_url(std::string_view text) {
    auto url = parse_url(trim_unicode(text));
    if (!url) return fail("URL inválida: " + url.error());
    if (url->scheme != "http" && url->scheme != "https") return fail("La conexión debe utilizar HTTP o HTTPS");
    if (!url->has_host || url->host.empty()) return fail("La URL debe incluir el nombre o IP del servidor");
    if (!url->port) return fail("La URL debe incluir el puerto de la API");
    if (!url->username.empty() || !url->password.empty()) return fail("La URL no debe incluir credenciales");
    if (!url->path.empty() && url->path != "/") return fail("La URL base no debe incluir una ruta");
    // Both are optionals, so a bare "?" or "#" with nothing after it is refused too.
    if (url->query || url->fragment) return fail("La URL base no debe incluir consulta ni fragmento");

    std::string base = url->href;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return ServerUrl{url->scheme, url->host, *url->port, std::move(base)};
}

Result<std::string> parse_authorization_url(std::string_view text) {
    auto url = parse_url(trim_unicode(text));
    if (!url) return fail("La URL de autorización no es válida: " + url.error());
    if (url->scheme != "https") return fail("La URL de autorización debe utilizar HTTPS.");
    if (!url->has_host || url->host.empty()) return fail("La URL de autorización no tiene un dominio válido.");
    return std::move(url->href);
}

std::string form_encode(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(value.size());
    for (char ch : value) {
        auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
            c == '.' || c == '_') {
            out += ch;
        } else if (c == ' ') {
            out += '+';
        } else {
            // Encoding goes byte by byte, high half first: "ñ" is C3 B1 in UTF-8 and becomes
            // "%C3%B1".
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace quelvar
