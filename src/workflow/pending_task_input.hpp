#pragma once
// A new task as the page hands it to create_pending_task; sent on unchanged as
// the request body.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "backend/json/json.hpp"

namespace quelvar::workflow {

struct PendingTaskInput {
    std::string description;
    std::optional<std::string> scheduledDate;
    std::optional<uint64_t> clientId;

    static constexpr std::string_view json_name = "PendingTaskInput";
    static auto json_fields() {
        using namespace quelvar::json;
        return fields(field("description", &PendingTaskInput::description),
                      field("scheduledDate", &PendingTaskInput::scheduledDate),
                      field("clientId", &PendingTaskInput::clientId));
    }

    friend bool operator==(const PendingTaskInput&, const PendingTaskInput&) = default;
};

}  // namespace quelvar::workflow
