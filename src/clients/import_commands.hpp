#pragma once
// Bulk registration of clients from a spreadsheet and its template. The
// spreadsheet's bytes are moved, never opened.
#include <string>

#include "backend/result.hpp"
#include "clients/import_records.hpp"

namespace quelvar::clients {

Result<ImportClientsResponse> import_clients(const std::string& url, const std::string& fileName,
                                             json::Bytes content);
Result<json::Bytes> download_client_template(const std::string& url);

}  // namespace quelvar::clients
