#pragma once
// The dashboard of one month: counters, calendar of due dates, pending entries.
#include <cstdint>
#include <string>

#include "backend/result.hpp"
#include "workflow/dashboard_records.hpp"

namespace quelvar::workflow {

Result<DashboardResponse> get_dashboard(const std::string& url, std::uint16_t year, std::uint8_t month);

}  // namespace quelvar::workflow
