#pragma once
// Scans of the working folder, which run in the backend: start one over all
// clients or one client, ask it to stop, read its progress. A run may keep its
// call waiting for up to 900 s; every call runs on its own, so status polls
// and other commands go on meanwhile.
#include <chrono>
#include <cstdint>
#include <string>

#include "backend/result.hpp"
#include "settings/scan_records.hpp"

namespace quelvar::settings {

// The one request behind both kinds of run: POST of `body` to `path`.
Result<ScanResponse> request_scan_run(const std::string& url, std::chrono::seconds limit, std::string path,
                                      std::string body, std::string_view label);

Result<ScanResponse> run_scan(const std::string& url);
Result<ScanResponse> run_client_scan(const std::string& url, std::uint64_t clientId);
Result<ScanControlResponse> stop_scan(const std::string& url);
Result<ScanStatus> get_scan_status(const std::string& url);

}  // namespace quelvar::settings
