#include "backend/url.hpp"

namespace quelvar {

Result<WhatwgUrl> parse_url(std::string_view) { return fail("relative URL without a base"); }
Result<ServerUrl> parse_server_url(std::string_view) { return fail("URL inválida: relative URL without a base"); }
Result<std::string> parse_authorization_url(std::string_view) {
    return fail("La URL de autorización no es válida: relative URL without a base");
}
std::string form_encode(std::string_view value) { return std::string(value); }

}  // namespace quelvar
