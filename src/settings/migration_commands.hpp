#pragma once
// Moving the office's client data between backends: the export is fetched as
// bytes and an export is handed to a backend to import. The content is
// carried, never opened.
#include <string>

#include "backend/json/json.hpp"
#include "backend/result.hpp"

namespace quelvar::settings {

Result<json::Bytes> download_backup(const std::string& url);
// Answers the backend's reply, whatever JSON value it is, compact with its
// object members in key order.
Result<json::ValueText> restore_backup(const std::string& url, json::Bytes content);

}  // namespace quelvar::settings
