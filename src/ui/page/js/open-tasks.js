// The office's open tasks (not archived), which the Principal task list and
// the Pendientes lists both show and both fetch. Only the answer of the
// newest fetch is kept, and a task's status changed here since a fetch left
// outdates that fetch's answer.
import { onShellReset } from "./registry.js";
import { newest } from "./replies.js";

const fetches = newest();
const watchers = new Set();
let tasks = [];
// Whether an answer has been kept since the sign-in.
let answered = false;
// Status changes the backend has confirmed here, by task id, each with the
// count of changes when it was made: a reply asked for before a change does
// not know of it.
let changes = 0;
const confirmed = new Map();

export function openTasks() {
  return tasks;
}

export function openTasksAnswered() {
  return answered;
}

function changed() {
  for (const watcher of watchers) watcher();
}

// fn() runs after every change of the list.
export function watchOpenTasks(fn) {
  watchers.add(fn);
}

// At the start of a fetch; the claim holds until a newer fetch starts or a
// status changes.
export function beginOpenTasks(...others) {
  return fetches.begin(...others);
}

// Answers whether the fetch's answer was kept.
export function keepOpenTasks(claim, reply) {
  if (!claim.current) return false;
  tasks = Array.isArray(reply) ? reply : [];
  answered = true;
  changed();
  return true;
}

// The mark of a request that also lists tasks (the dashboard), taken when it
// leaves; see confirmedSince.
export function taskStatusMark() {
  return changes;
}

// The status confirmed here for the task after the mark, or undefined.
export function confirmedSince(mark, taskId) {
  const change = confirmed.get(taskId);
  return change && change.at > mark ? change.status : undefined;
}

// A completion or reopening the backend has confirmed.
export function noteTaskStatus(taskId, completed) {
  fetches.drop();
  const status = completed ? "completada" : "pendiente";
  confirmed.set(taskId, { status, at: ++changes });
  tasks = tasks.map((task) => (Number(task?.id) === taskId ? { ...task, status } : task));
  changed();
}

// A new sign-in: nothing fetched before it may fill the list.
export function forgetOpenTasks() {
  fetches.drop();
  tasks = [];
  answered = false;
  confirmed.clear();
  changed();
}

onShellReset(forgetOpenTasks);
