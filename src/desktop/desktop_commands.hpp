#pragma once
// Commands served by the desktop itself, without a backend.
#include <string>

#include "backend/result.hpp"

namespace quelvar::desktop {

Result<std::string> get_system_version();
Result<Unit> open_external_url(const std::string& url);
Result<Unit> open_local_file(const std::string& path);
Result<Unit> open_local_location(const std::string& path);

}  // namespace quelvar::desktop
