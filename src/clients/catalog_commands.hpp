#pragma once
// The regime and obligation catalogs that the client form offers, fetched
// anew on every call.
#include <string>
#include <vector>

#include "backend/result.hpp"
#include "clients/catalog_records.hpp"

namespace quelvar::clients {

Result<RegimenCatalogResponse> get_regimenes(const std::string& url);
Result<ObligationCatalogResponse> get_obligaciones(const std::string& url, const std::vector<std::string>& regimenes,
                                                   const std::vector<std::string>& seleccionadas);

}  // namespace quelvar::clients
