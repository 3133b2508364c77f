// The Pendientes load: open and archived tasks, drawn as soon as both have
// come, and the clients for the suggestions, taken whenever they come.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { activeBaseUrl, errorText } from "../../helpers.js";
import { beginOpenTasks, keepOpenTasks, openTasks } from "../../open-tasks.js";
import { newest } from "../../replies.js";
import { state } from "../../state.js";
import { drawArchivedList, drawLoadFailure, drawOpenList } from "./pendientes-lists.js";
import { tasksView } from "./pendientes-state.js";
import { setSuggestionClients } from "./pendientes-suggestions.js";

const loads = newest();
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

function showLoadFailure(err) {
  setFormMessage(errorText(err), "error");
  failureShown = true;
}

// Answers whether the tasks and the clients both loaded.
export async function loadPendingTasks() {
  if (!state.activeConnection) return false;
  const url = activeBaseUrl();
  const claim = loads.begin();
  const openClaim = beginOpenTasks();
  const clients = invoke("get_clients", { url, year: state.clientPeriod.year, month: state.clientPeriod.month }).then(
    (reply) => {
      if (claim.current) setSuggestionClients(reply);
      return true;
    },
    (err) => ({ err }),
  );
  let replies;
  try {
    replies = await Promise.all([
      invoke("get_pending_tasks", { url, archived: false }),
      invoke("get_pending_tasks", { url, archived: true }),
    ]);
  } catch (err) {
    await clients;
    if (!claim.current) return false;
    showLoadFailure(err);
    drawLoadFailure(errorText(err));
    return false;
  }
  if (!claim.current) return false;
  const [open, archived] = replies;
  // A kept answer draws the open list through the shared list's watchers; a
  // dropped one still replaces a failure shown there.
  if (!keepOpenTasks(openClaim, open)) drawOpenList(openTasks());
  tasksView.archivedTasks = Array.isArray(archived) ? archived : [];
  drawArchivedList();
  // The clients only feed the suggestions: the lists do not wait for them.
  const clientsOutcome = await clients;
  if (!claim.current) return false;
  if (clientsOutcome !== true) {
    showLoadFailure(clientsOutcome.err);
    return false;
  }
  if (failureShown) setFormMessage("");
  return true;
}
