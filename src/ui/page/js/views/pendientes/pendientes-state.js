// State of the Pendientes view. The open tasks are the page's shared list
// (../../open-tasks.js), which the Principal view shows as well.
export const tasksView = {
  // Last get_pending_tasks reply with archived true, as a list.
  archivedTasks: [],
  // Whether the archived list is shown; kept across sign-ins.
  showArchived: false,
};

export function resetTasksView() {
  tasksView.archivedTasks = [];
}
