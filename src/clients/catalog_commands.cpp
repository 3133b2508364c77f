/*
 * Fetches two catalogs through backend::inline_request, which gets the path, any query, a
 * five-second limit and the error texts to use. Its Result is returned unchanged, so failures
 * reach the caller as it reports them.
 */
#include "clients/catalog_commands.hpp"

#include "backend/road.hpp"

namespace quelvar::clients {
namespace {

using namespace std::chrono_literals;

// Filled by position: the HTTP status text must stay ahead of the one for an invalid catalog.
constexpr backend::InlineTexts kRegimenTexts{"El catálogo de regímenes respondió con HTTP {}",
                                             "El catálogo de regímenes no es válido: {}"};
constexpr backend::InlineTexts kObligationTexts{"El catálogo de obligaciones respondió con HTTP {}",
                                                "El catálogo de obligaciones no es válido: {}"};

// Codes are joined as given: no trimming, no dropping of empty or repeated
// codes; an empty list gives an empty value.
std::string comma_list(const std::vector<std::string>& codes) {
    std::string out;
    for (const std::string& code : codes) {
        // Compares addresses, not texts, so a repeated first code keeps its comma: {"601", "601"}
        // gives "601,601". The loop variable must stay a reference; a copy would put a comma
        // before the first code.
        if (&code != &codes.front()) out += ',';
        out += code;
    }
    return out;
}

}  // namespace

Result<RegimenCatalogResponse> get_regimenes(const std::string& url) {
    return backend::inline_request<RegimenCatalogResponse>(
        {.url = url, .path = "/api/catalogos/regimenes", .limit = 5s, .reply_limit = backend::kListReplyLimit},
        kRegimenTexts);
}

Result<ObligationCatalogResponse> get_obligaciones(const std::string& url, const std::vector<std::string>& regimenes,
                                                   const std::vector<std::string>& seleccionadas) {
    // Both query keys are passed even when their lists are empty.
    return backend::inline_request<ObligationCatalogResponse>(
        {.url = url,
         .path = "/api/catalogos/obligaciones",
         .query = {{"regimenes", comma_list(regimenes)}, {"seleccionadas", comma_list(seleccionadas)}},
         .limit = 5s,
         .reply_limit = backend::kListReplyLimit},
        kObligationTexts);
}

}  // namespace quelvar::clients
