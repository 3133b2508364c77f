// The task row and its actions, shared by the Pendientes view, the Principal
// view and the client detail. Each place draws rows with taskRow, marks
// them with markTaskRows and wires them with wireTaskRows, giving the reload
// that suits it.
import { invoke } from "./bridge.js";
import { longDate } from "./dates.js";
import { setUnavailable } from "./focus.js";
import { activeBaseUrl, errorText, escapeHtml, pick, showToast } from "./helpers.js";
import { noteTaskStatus } from "./open-tasks.js";

// Tasks may come with camelCase or snake_case keys.
export function isCompletedTask(task) {
  return task?.status === "completada";
}

// The row actions waiting for their answer, by task id: { control (the
// class of the control that started it), completed (a status change's
// target) }. A row drawn meanwhile, as a long list draws rows coming into
// sight or a reload draws them anew, shows the action in progress.
const waiting = new Map();

const TOGGLE = "pending-task-toggle";
const ACTIONS = ["pending-task-archive", "pending-task-delete"];

// Shows on the task controls inside `rows` (or any element holding them)
// what the data says. Every place that draws task rows runs it on them: the
// markup holds only the task's own state, and a row drawn while an action
// on its task waits (a long list drawing rows as they come into sight, a
// reload drawing them anew), or set aside and drawn again after it ended,
// shows that.
export function markTaskRows(rows) {
  for (const row of rows) {
    for (const control of row.querySelectorAll?.("[data-pending-task-id]") ?? []) showTaskControl(control);
  }
}

function showTaskControl(control) {
  const change = waiting.get(taskIdOf(control));
  if (control.classList.contains(TOGGLE)) {
    if (control.hasAttribute("data-task-archived")) return;
    const mine = change?.control === TOGGLE;
    control.checked = mine ? change.completed : control.hasAttribute("data-task-completed");
    setUnavailable(control, mine);
    return;
  }
  const kind = ACTIONS.find((name) => control.classList.contains(name));
  if (kind) setUnavailable(control, change?.control === kind);
}

// One task as markup; archived: the archived form (disabled check, delete button).
export function taskRow(task, archived = false) {
  const completed = isCompletedTask(task);
  const id = escapeHtml(task?.id);
  const clientName = pick(task, "clientName", "client_name");
  const scheduled = pick(task, "scheduledDate", "scheduled_date");
  const description = escapeHtml(task?.description);
  // Each control is named with its task: a screen reader moving from row to
  // row hears which task the box or the button acts on.
  const named = (text) => escapeHtml(`${text}: ${task?.description ?? ""}`);
  const boxText = completed ? "Marcar como pendiente" : "Marcar como completada";
  let action = "";
  if (archived) {
    action =
      `<button type="button" class="icon-button pending-task-delete" data-pending-task-id="${id}" ` +
      `aria-label="${named("Eliminar tarea archivada")}" title="Eliminar tarea archivada">🗑</button>`;
  } else if (completed) {
    action =
      `<button type="button" class="secondary-action pending-task-archive" data-pending-task-id="${id}" ` +
      `aria-label="${named("Archivar")}">Archivar</button>`;
  }
  return (
    `<article class="pending-task-row${completed ? " is-completed" : ""}" data-pending-task-row="${id}">` +
    `<label class="pending-task-check" title="${boxText}">` +
    `<input type="checkbox" class="pending-task-toggle" data-pending-task-id="${id}" aria-label="${named(boxText)}"` +
    `${completed ? " checked data-task-completed" : ""}${archived ? " disabled data-task-archived" : ""}></label>` +
    `<div class="pending-task-text">` +
    `<strong class="pending-task-client-name">${clientName ? escapeHtml(clientName) : "Tarea general"}</strong>` +
    `<p class="pending-task-description">${description}</p>` +
    `<small class="pending-task-date">${scheduled ? escapeHtml(longDate(scheduled)) : "Sin fecha"}</small>` +
    `</div>` +
    (action ? `<div class="pending-task-actions">${action}</div>` : "") +
    `</article>`
  );
}

// Runs one row action: its control busy meanwhile (in every row of the
// task drawn until the answer; the one with the focus keeps it), the
// outcome as a toast and the reload after a success. A status box then shows the status changed, or after a failure
// the task's state again, which the failure left unchanged.
async function runAction(control, work, reload, completed = undefined) {
  const taskId = taskIdOf(control);
  const kind = [TOGGLE, ...ACTIONS].find((name) => control.classList.contains(name));
  waiting.set(taskId, { control: kind, completed });
  setUnavailable(control, true);
  let done = false;
  try {
    showToast(await work());
    done = true;
  } catch (err) {
    showToast(errorText(err));
  } finally {
    // The wait ends before the reload draws the rows anew, which show the
    // task's state again.
    waiting.delete(taskId);
    for (const drawn of new Set([control, ...document.querySelectorAll(`[data-pending-task-id="${taskId}"]`)])) {
      if (done && kind === TOGGLE && drawn.classList.contains(TOGGLE)) drawn.toggleAttribute("data-task-completed", completed);
      showTaskControl(drawn);
    }
  }
  if (!done) return;
  try {
    await reload?.();
  } catch {
    // Each reload shows its own failure where it draws.
  }
  // A task whose status changed may be drawn in another group, far from
  // where it was; the focus went with it, and the user sees where.
  const focused = document.activeElement;
  const row = focused?.closest?.(".pending-task-row, .dashboard-task-row");
  if (row && row.querySelector(`[data-pending-task-id="${taskId}"]`)) row.scrollIntoView({ block: "nearest" });
}

function taskIdOf(element) {
  return Number(element.dataset.pendingTaskId);
}

// The reload of each wired container. Rows are handled by one listener per
// container, so rows drawn later (long lists fill in over several frames)
// and redraws need no wiring of their own.
const reloads = new WeakMap();

function setStatus(toggle, reload) {
  const completed = toggle.checked;
  const taskId = taskIdOf(toggle);
  runAction(
    toggle,
    async () => {
      await invoke("update_pending_task_status", { url: activeBaseUrl(), taskId, completed });
      noteTaskStatus(taskId, completed);
      return completed ? "Pendiente completado." : "Pendiente reabierto.";
    },
    reload,
    completed,
  );
}

function archive(button, reload) {
  runAction(
    button,
    async () => {
      await invoke("archive_pending_task", { url: activeBaseUrl(), taskId: taskIdOf(button) });
      return "Pendiente archivado.";
    },
    reload,
  );
}

function deleteArchived(button, reload) {
  const row = button.closest(".pending-task-row");
  const description = row?.querySelector(".pending-task-description")?.textContent ?? "";
  if (!window.confirm(`¿Eliminar definitivamente ${description || "esta tarea"}?`)) return;
  runAction(
    button,
    async () => {
      await invoke("delete_archived_pending_task", { url: activeBaseUrl(), taskId: taskIdOf(button) });
      return "Pendiente eliminado.";
    },
    reload,
  );
}

function onChange(event) {
  const toggle = event.target.closest?.(".pending-task-toggle");
  if (toggle) setStatus(toggle, reloads.get(event.currentTarget));
}

function onClick(event) {
  const reload = reloads.get(event.currentTarget);
  const archiveButton = event.target.closest?.(".pending-task-archive");
  if (archiveButton) archive(archiveButton, reload);
  const deleteButton = event.target.closest?.(".pending-task-delete");
  if (deleteButton) deleteArchived(deleteButton, reload);
}

// Attaches the task actions to the rows inside container, now and drawn
// later; each successful action is followed by reload().
export function wireTaskRows(container, reload) {
  if (!container) return;
  if (!reloads.has(container)) {
    container.addEventListener("change", onChange);
    container.addEventListener("click", onClick);
  }
  reloads.set(container, reload);
}
