// The task row and its actions, shared by the Pendientes view, the Principal
// view and the client detail. Each place draws rows with taskRow and wires
// them with wireTaskRows, giving the reload that suits it.
import { invoke } from "./bridge.js";
import { longDate } from "./dates.js";
import { activeBaseUrl, errorText, escapeHtml, pick, showToast } from "./helpers.js";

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

async function runAction(control, work, reload) {
  control.disabled = true;
  try {
    showToast(await work());
    try {
      await reload?.();
    } catch {
      // Each reload shows its own failure where it draws.
    }
  } catch (err) {
    showToast(errorText(err));
  } finally {
    control.disabled = false;
  }
}

function taskIdOf(element) {
  return Number(element.dataset.pendingTaskId);
}

// Attaches the task actions to the rows inside container; each successful
// action is followed by reload().
export function wireTaskRows(container, reload) {
  if (!container) return;
  for (const toggle of container.querySelectorAll(".pending-task-toggle")) {
    toggle.addEventListener("change", () => {
      const completed = toggle.checked;
      runAction(
        toggle,
        async () => {
          await invoke("update_pending_task_status", { url: activeBaseUrl(), taskId: taskIdOf(toggle), completed });
          return completed ? "Pendiente completado." : "Pendiente reabierto.";
        },
        reload,
      );
    });
  }
  for (const button of container.querySelectorAll(".pending-task-archive")) {
    button.addEventListener("click", () => {
      runAction(
        button,
        async () => {
          await invoke("archive_pending_task", { url: activeBaseUrl(), taskId: taskIdOf(button) });
          return "Pendiente archivado.";
        },
        reload,
      );
    });
  }
  for (const button of container.querySelectorAll(".pending-task-delete")) {
    button.addEventListener("click", () => {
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
    });
  }
}
