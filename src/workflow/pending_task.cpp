/*
 * Writes pending tasks as JSON text, driven by the field list PendingTask declares.
 */
#include "workflow/pending_task.hpp"

namespace quelvar::workflow {

std::string write_pending_task(const PendingTask& task) { return json::to_json(task); }

std::string write_pending_tasks(const std::vector<PendingTask>& tasks) { return json::to_json(tasks); }

}  // namespace quelvar::workflow
