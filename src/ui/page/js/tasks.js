// The task row and its actions, shared by the Pendientes view, the Principal
// view and the client detail. Each place draws rows with taskRow and wires
// them with wireTaskRows, giving the reload that suits it.
import { invoke } from "./bridge.js";
import { longDate } from "./dates.js";
import { activeBaseUrl, errorText, escapeHtml, pick, showToast } from "./helpers.js";
import { noteTaskStatus } from "./open-tasks.js";

// Tasks may come with camelCase or snake_case keys.
export function isCompletedTask(task) {
  return task?.status === "completada";
}

// One task as markup; archived: the archived form (disabled check, delete button).
export function taskRow(task, archived = false) {
  const completed = isCompletedTask(task);
  const id = escapeHtml(task?.id);
  const clientName = pick(task, "clientName", "client_name");
  const scheduled = pick(task, "scheduledDate", "scheduled_date");
  const description = escapeHtml(task?.description);
  let action = "";
  if (archived) {
    action =
      `<button type="button" class="icon-button pending-task-delete" data-pending-task-id="${id}" ` +
      `aria-label="Eliminar tarea archivada" title="Eliminar tarea archivada">🗑</button>`;
  } else if (completed) {
    action = `<button type="button" class="secondary-action pending-task-archive" data-pending-task-id="${id}">Archivar</button>`;
  }
  return (
    `<article class="pending-task-row${completed ? " is-completed" : ""}" data-pending-task-row="${id}">` +
    `<label class="pending-task-check" title="${completed ? "Marcar como pendiente" : "Marcar como completada"}">` +
    `<input type="checkbox" class="pending-task-toggle" data-pending-task-id="${id}"` +
    `${completed ? " checked" : ""}${archived ? " disabled" : ""}></label>` +
    `<div class="pending-task-text">` +
    `<strong class="pending-task-client-name">${clientName ? escapeHtml(clientName) : "Tarea general"}</strong>` +
    `<p class="pending-task-description">${description}</p>` +
    `<small class="pending-task-date">${scheduled ? escapeHtml(longDate(scheduled)) : "Sin fecha"}</small>` +
    `</div>` +
    (action ? `<div class="pending-task-actions">${action}</div>` : "") +
    `</article>`
  );
}

// Runs one row action: its control disabled meanwhile, the outcome as a
// toast, the reload after a success and undo() after a failure.
async function runAction(control, work, reload, undo) {
  control.disabled = true;
  try {
    showToast(await work());
    try {
      await reload?.();
    } catch {
      // Each reload shows its own failure where it draws.
    }
  } catch (err) {
    undo?.();
    showToast(errorText(err));
  } finally {
    control.disabled = false;
  }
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
    // The box shows the task's real state, which the failure left unchanged.
    () => {
      toggle.checked = !completed;
    },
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
