#pragma once
// The office's pending tasks: list, create, complete, archive, delete.
#include <cstdint>
#include <string>
#include <vector>

#include "backend/result.hpp"
#include "workflow/pending_task.hpp"
#include "workflow/pending_task_input.hpp"

namespace quelvar::workflow {

Result<std::vector<PendingTask>> get_pending_tasks(const std::string& url, bool archived);
Result<PendingTask> create_pending_task(const std::string& url, const PendingTaskInput& input);
Result<PendingTask> update_pending_task_status(const std::string& url, std::uint64_t taskId, bool completed);
Result<PendingTask> archive_pending_task(const std::string& url, std::uint64_t taskId);
// Whether a task may be deleted (for instance only once archived) is the
// backend's decision; the request is sent for any task.
Result<PendingTask> delete_archived_pending_task(const std::string& url, std::uint64_t taskId);

}  // namespace quelvar::workflow
