#pragma once
// Runs every asynchronous command at once on a thread of its own: an idle
// worker takes it when one is waiting, otherwise a new worker starts, so there
// is no limit and no queue behind a long request. Workers that stay idle for a
// minute end.
#include <functional>

namespace quelvar::app {

// Throws std::system_error only when no thread exists that could run the task.
void run_task(std::function<void()> task);

// Called by a running task that has done its work and only returns now (a
// command that has answered): a call arriving meanwhile is handed to this
// worker instead of a new thread. Does nothing outside a task.
void task_finishing();

}  // namespace quelvar::app
