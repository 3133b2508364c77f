#pragma once
// One of the office's pending tasks as the backend reports it; passed to the
// page unchanged under the same keys.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "backend/json/json.hpp"

namespace quelvar::workflow {

struct PendingTask {
    uint64_t id{};
    std::string description;
    std::optional<std::string> scheduledDate;
    std::optional<uint64_t> clientId;
    std::optional<std::string> clientName;
    std::string status;
    std::optional<std::string> completedAt;
    bool archived{};
    std::string createdAt;

    static constexpr std::string_view json_name = "PendingTask";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("id", &PendingTask::id),
                      field("description", &PendingTask::description),
                      field("scheduledDate", &PendingTask::scheduledDate),
                      field("clientId", &PendingTask::clientId),
                      field("clientName", &PendingTask::clientName),
                      field("status", &PendingTask::status),
                      field("completedAt", &PendingTask::completedAt),
                      field("archived", &PendingTask::archived),
                      field("createdAt", &PendingTask::createdAt));
    }

    friend bool operator==(const PendingTask&, const PendingTask&) = default;
};

// Compact object, the nine members in declaration order, none as null.
std::string write_pending_task(const PendingTask& task);
// "[", the tasks separated by ",", "]".
std::string write_pending_tasks(const std::vector<PendingTask>& tasks);

}  // namespace quelvar::workflow
