#include "backend/url.hpp"

namespace quelvar {
namespace {

// Length of the Unicode White_Space character that starts `s` at `i` (0 when none).
size_t space_at(std::string_view s, size_t i) {
    auto b = [&](size_t k) { return k < s.size() ? static_cast<unsigned char>(s[k]) : 0u; };
    unsigned c0 = b(i);
    if ((c0 >= 0x09 && c0 <= 0x0D) || c0 == 0x20) return 1;
    if (c0 == 0xC2 && (b(i + 1) == 0x85 || b(i + 1) == 0xA0)) return 2;
    if (c0 == 0xE1 && b(i + 1) == 0x9A && b(i + 2) == 0x80) return 3;  // U+1680
    if (c0 == 0xE2 && b(i + 1) == 0x80) {
        unsigned c2 = b(i + 2);
        if ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF) return 3;  // U+2000..200A, 2028, 2029, 202F
    }
    if (c0 == 0xE2 && b(i + 1) == 0x81 && b(i + 2) == 0x9F) return 3;  // U+205F
    if (c0 == 0xE3 && b(i + 1) == 0x80 && b(i + 2) == 0x80) return 3;  // U+3000
    return 0;
}

// Removes Unicode white space from both ends of a UTF-8 text.
std::string_view trim_white_space(std::string_view s) {
    size_t begin = 0;
    while (size_t n = space_at(s, begin)) begin += n;
    size_t end = s.size();
    for (;;) {
        size_t n = 0;
        for (size_t len = 1; len <= 3 && len <= end - begin; ++len) {
            if (space_at(s, end - len) == len) {
                n = len;
                break;
            }
        }
        if (n == 0) break;
        end -= n;
    }
    return s.substr(begin, end - begin);
}

}  // namespace

Result<ServerUrl> parse_server_url(std::string_view text) {
    auto url = parse_url(trim_white_space(text));
    if (!url) return fail("URL inválida: " + url.error());
    if (url->scheme != "http" && url->scheme != "https") return fail("La conexión debe utilizar HTTP o HTTPS");
    if (!url->has_host || url->host.empty()) return fail("La URL debe incluir el nombre o IP del servidor");
    if (!url->port) return fail("La URL debe incluir el puerto de la API");
    if (!url->username.empty() || !url->password.empty()) return fail("La URL no debe incluir credenciales");
    if (!url->path.empty() && url->path != "/") return fail("La URL base no debe incluir una ruta");
    if (url->query || url->fragment) return fail("La URL base no debe incluir consulta ni fragmento");

    std::string base = url->href;
    while (!base.empty() && base.back() == '/') base.pop_back();
    return ServerUrl{url->scheme, url->host, *url->port, std::move(base)};
}

Result<std::string> parse_authorization_url(std::string_view text) {
    auto url = parse_url(trim_white_space(text));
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
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

}  // namespace quelvar
