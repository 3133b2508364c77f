#include "workflow/dashboard_command.hpp"

#include "backend/road.hpp"

namespace quelvar::workflow {
namespace {

using namespace std::chrono_literals;

// The error body is not consulted: a failed status answers the fixed text.
constexpr backend::InlineTexts kTexts{"El endpoint del dashboard respondió con HTTP {}",
                                      "La respuesta del dashboard no es válida: {}"};

}  // namespace

Result<DashboardResponse> get_dashboard(const std::string& url, std::uint16_t year, std::uint8_t month) {
    return backend::inline_request<DashboardResponse>(
        {.url = url,
         .path = "/api/dashboard",
         .query = backend::period_query(year, month),
         .limit = 5s,
         .reply_limit = backend::kListReplyLimit,
         .month = month,
         .unread = backend::UnreadBody::BodyError},
        kTexts);
}

}  // namespace quelvar::workflow
