// The Pendientes load: open tasks, archived tasks and the clients for the
// suggestions, all three or nothing.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { errorText, serverBaseUrl } from "../../helpers.js";
import { call } from "../../registry.js";
import { state } from "../../state.js";
import { dashboardView } from "../principal/principal-state.js";
import { drawLoadFailure, drawPendingLists } from "./pendientes-lists.js";
import { keepOpenTasks, openTasksTicket, tasksView } from "./pendientes-state.js";
import { setSuggestionClients } from "./pendientes-suggestions.js";

// Loads are numbered; an answer never replaces what a later load has drawn.
let lastLoad = 0;
let lastDrawn = 0;
// Whether the message line holds a load failure, which a later good load clears.
let failureShown = false;

export function setFormMessage(text, tone = "info") {
  failureShown = false;
  const line = els.pendingTaskFormMessage;
  if (!line) return;
  line.textContent = text;
  line.dataset.state = tone;
  line.hidden = !text;
}

export async function loadPendingTasks() {
  const connection = state.activeConnection;
  if (!connection) return false;
  const url = serverBaseUrl(connection);
  const load = ++lastLoad;
  const ticket = openTasksTicket();
  let replies;
  try {
    replies = await Promise.all([
      invoke("get_pending_tasks", { url, archived: false }),
      invoke("get_pending_tasks", { url, archived: true }),
      invoke("get_clients", { url, year: state.clientPeriod.year, month: state.clientPeriod.month }),
    ]);
  } catch (err) {
    if (state.activeConnection !== connection || load < lastDrawn) return false;
    lastDrawn = load;
    const message = errorText(err);
    setFormMessage(message, "error");
    failureShown = true;
    drawLoadFailure(message);
    return false;
  }
  if (state.activeConnection !== connection || load < lastDrawn) return false;
  lastDrawn = load;
  const [open, archived, clients] = replies;
  keepOpenTasks(ticket, open);
  dashboardView.tasksLoading = false;
  tasksView.archivedTasks = Array.isArray(archived) ? archived : [];
  setSuggestionClients(clients);
  if (failureShown) setFormMessage("");
  drawPendingLists();
  call("drawDashboardTasks");
  return true;
}
