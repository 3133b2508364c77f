// What the Principal view counts, orders and picks from a dashboard reply;
// no document access here.
import { NAME_ORDER } from "../../client-order.js";
import { pick, text } from "../../helpers.js";
import { isoDate } from "./principal-state.js";

const TASK_KIND = "tarea";

// The entries that the calendar, the day agenda and the choice of the
// selected day look at.
export function isRelevantEntry(entry) {
  switch (entry?.kind) {
    case "pendiente":
      return entry.status === "pendiente";
    case "obligacion":
      return entry.status === "pendiente" || entry.status === "presentada";
    case "fiel":
      return true;
    default:
      return false;
  }
}

function calendarOf(data) {
  return Array.isArray(data?.calendar) ? data.calendar : [];
}

// date -> count: the distinct clients of the day's relevant entries, except
// that each "pendiente" entry counts on its own.
export function dayCounts(data) {
  const days = new Map();
  for (const entry of calendarOf(data)) {
    if (!isRelevantEntry(entry)) continue;
    const date = text(entry.date);
    let day = days.get(date);
    if (!day) days.set(date, (day = { clients: new Set(), tasks: 0 }));
    if (entry.kind === "pendiente") day.tasks++;
    else day.clients.add(text(entry.client_id));
  }
  return new Map([...days].map(([date, day]) => [date, day.clients.size + day.tasks]));
}

// Blank cells before day 1 (the week starts on Monday) and the month's days.
export function monthLayout(year, month) {
  const first = new Date(2000, 0, 1);
  first.setFullYear(year, month - 1, 1);
  const blanks = (first.getDay() + 6) % 7;
  const last = new Date(2000, 0, 1);
  last.setFullYear(year, month, 0);
  return { blanks, days: last.getDate() };
}

// The day whose agenda to show for the reply's month: the current choice
// while it lies in that month; else today when it has something, the first
// day with something, today, or the 1st, in that order.
export function chooseSelectedDay(current, data, today) {
  const prefix = `${isoDate(data?.year, data?.month, 1).slice(0, 7)}-`;
  if (current && current.startsWith(prefix)) return current;
  // One pass: a month holds thousands of entries.
  let first = null;
  let todayHas = false;
  for (const entry of calendarOf(data)) {
    if (!isRelevantEntry(entry)) continue;
    const date = text(entry.date);
    if (!date.startsWith(prefix)) continue;
    if (date === today) todayHas = true;
    if (first === null || date < first) first = date;
  }
  if (todayHas) return today;
  if (first !== null) return first;
  return today.startsWith(prefix) ? today : `${prefix}01`;
}

// The calendar chip: clients with a pending obligation in the month.
export function pendingClientCount(data) {
  const clients = new Set();
  for (const entry of calendarOf(data)) {
    if (entry?.kind === "obligacion" && entry.status === "pendiente") clients.add(text(entry.client_id));
  }
  return clients.size;
}

const STATUS_ORDER = ["pendiente", "presentada", "fiel"];

function statusRank(status) {
  const rank = STATUS_ORDER.indexOf(status);
  return rank < 0 ? STATUS_ORDER.length : rank;
}

// The agenda of one day: its tasks, and one item per client with its
// obligations' status and whether a FIEL is due.
export function dayAgenda(data, day) {
  const entries = calendarOf(data).filter((entry) => text(entry?.date) === day);
  const tasks = entries.filter((e) => e.kind === "pendiente" && e.status === "pendiente");
  const fiel = entries.filter((e) => e.kind === "fiel");
  const obligations = entries.filter((e) => e.kind === "obligacion" && (e.status === "pendiente" || e.status === "presentada"));
  const clients = new Map();
  for (const entry of obligations) {
    const id = text(entry.client_id);
    const item = clients.get(id);
    if (!item) clients.set(id, { clientId: id, clientName: text(entry.client_name), status: entry.status, fielDue: false });
    else if (entry.status === "pendiente") item.status = "pendiente";
  }
  for (const entry of fiel) {
    const id = text(entry.client_id);
    const item = clients.get(id);
    if (item) item.fielDue = true;
    else clients.set(id, { clientId: id, clientName: text(entry.client_name), status: "fiel", fielDue: true });
  }
  const items = [...clients.values()].sort(
    (a, b) => statusRank(a.status) - statusRank(b.status) || NAME_ORDER.compare(a.clientName, b.clientName),
  );
  return { tasks, items, empty: tasks.length === 0 && fiel.length === 0 && obligations.length === 0 };
}

function orNull(value) {
  return value === null || value === undefined ? null : value;
}

// Each task's entry, made once however often the lists are drawn from it.
const madeEntries = new WeakMap();

// An open task in the shape of a dashboard pending entry.
export function taskEntry(task) {
  if (task === null || typeof task !== "object") return makeTaskEntry(task);
  let entry = madeEntries.get(task);
  if (!entry) madeEntries.set(task, (entry = makeTaskEntry(task)));
  return entry;
}

function makeTaskEntry(task) {
  const clientId = pick(task, "clientId", "client_id");
  return {
    id: text(task?.id),
    client_id: clientId === null || clientId === undefined ? null : String(clientId),
    client_name: pick(task, "clientName", "client_name") || "Tarea general",
    description: task?.description,
    scheduled_date: orNull(pick(task, "scheduledDate", "scheduled_date")),
    status: task?.status,
    kind: TASK_KIND,
  };
}

function isOpenTask(task) {
  return task?.status === "pendiente" && task.archived !== true;
}

// The reply's pending list followed by the open tasks it does not already
// hold as "tarea" entries.
export function completePending(pending, tasks) {
  const list = Array.isArray(pending) ? [...pending] : [];
  const known = new Set(list.filter((e) => e?.kind === TASK_KIND).map((e) => text(e.id)));
  for (const task of Array.isArray(tasks) ? tasks : []) {
    if (!isOpenTask(task) || known.has(text(task.id))) continue;
    known.add(text(task.id));
    list.push(taskEntry(task));
  }
  return list;
}

// The Principal task list: the data's "tarea" entries, each replaced in
// place by the open task of the same id, then the other open tasks. A task
// the open-task list holds as completed or archived is left out, even when
// the data still lists it, and so is a data entry that done(id) says was
// completed after the data was asked for.
export function dashboardTaskEntries(data, openTasks, done = () => false) {
  const entries = new Map();
  for (const entry of Array.isArray(data?.pending) ? data.pending : []) {
    if (entry?.kind === TASK_KIND && !done(entry.id)) entries.set(text(entry.id), entry);
  }
  for (const task of Array.isArray(openTasks) ? openTasks : []) {
    if (isOpenTask(task)) entries.set(text(task.id), taskEntry(task));
    else entries.delete(text(task?.id));
  }
  return [...entries.values()];
}

// Distinct whole years, ascending.
export function exerciseYears(available) {
  const years = (Array.isArray(available) ? available : []).filter((year) => Number.isInteger(year));
  return [...new Set(years)].sort((a, b) => a - b);
}
