// Task state of the Pendientes view. The open tasks are shared with the
// Principal view, which fetches them too.
export const tasksView = {
  // Last get_pending_tasks reply with archived false, as a list.
  openTasks: [],
  // Last get_pending_tasks reply with archived true, as a list.
  archivedTasks: [],
  // Whether the archived list is shown; kept across sign-ins.
  showArchived: false,
};

// Both views fetch the open tasks, and their answers may cross. Each fetch
// takes a ticket when it starts; an answer is kept only when no later fetch
// has been kept already, so an old list never replaces a newer one.
let openTicket = 0;
let keptTicket = 0;

export function openTasksTicket() {
  return ++openTicket;
}

// Answers whether the list was kept.
export function keepOpenTasks(ticket, list) {
  if (ticket <= keptTicket) return false;
  keptTicket = ticket;
  tasksView.openTasks = Array.isArray(list) ? list : [];
  return true;
}

export function resetTasksView() {
  // Fetches of the previous sign-in must not refill the lists.
  keptTicket = ++openTicket;
  tasksView.openTasks = [];
  tasksView.archivedTasks = [];
}
