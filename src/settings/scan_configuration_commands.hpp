#pragma once
// Reading and setting the working folder that the backend scans. Whether the
// path exists or is shared is the backend's to judge.
#include <string>

#include "backend/result.hpp"
#include "settings/scan_configuration_records.hpp"

namespace quelvar::settings {

Result<ScanConfigurationResponse> get_scan_configuration(const std::string& url);
Result<ScanConfigurationResponse> update_scan_configuration(const std::string& url,
                                                            const ScanConfigurationInput& input);

}  // namespace quelvar::settings
