// The open and archived task lists of the Pendientes view.
import { els } from "../../elements.js";
import { emptyState, settleAll } from "../../helpers.js";
import { call } from "../../registry.js";
import { isCompletedTask, taskRow, wireTaskRows } from "../../tasks.js";
import { tasksView } from "./pendientes-state.js";

function group(label, tasks) {
  if (tasks.length === 0) return "";
  return `<p class="pending-group-label">${label}</p>${tasks.map((task) => taskRow(task)).join("")}`;
}

// A task action here reloads, each failure ignored, this view, the
// dashboard and the client list.
function reloadAfterTaskAction() {
  return settleAll([() => call("loadPendingTasks"), () => call("loadDashboard"), () => call("loadClients")]);
}

export function drawArchivedToggle() {
  const button = els.togglePendingArchived;
  const shown = tasksView.showArchived;
  if (els.pendingArchivedList) els.pendingArchivedList.hidden = !shown;
  if (!button) return;
  button.textContent = shown ? "Ocultar archivadas" : "Mostrar archivadas";
  button.setAttribute("aria-expanded", shown ? "true" : "false");
  button.disabled = tasksView.archivedTasks.length === 0;
}

export function drawPendingLists() {
  const open = tasksView.openTasks;
  const archived = tasksView.archivedTasks;
  if (els.pendingActiveCount) els.pendingActiveCount.textContent = String(open.length);
  if (els.pendingArchivedCount) els.pendingArchivedCount.textContent = String(archived.length);
  const activeList = els.pendingActiveList;
  if (activeList) {
    activeList.innerHTML = open.length
      ? group("Sin completar", open.filter((task) => !isCompletedTask(task))) +
        group("Completadas", open.filter(isCompletedTask))
      : emptyState("pending-empty", "Sin pendientes activos", "Registra una tarea para comenzar el seguimiento.");
    wireTaskRows(activeList, reloadAfterTaskAction);
  }
  const archivedList = els.pendingArchivedList;
  if (archivedList) {
    archivedList.innerHTML = archived.length
      ? archived.map((task) => taskRow(task, true)).join("")
      : emptyState("pending-empty", "Sin pendientes archivados", "Las tareas completadas pueden archivarse para retirarlas de la operación.");
    wireTaskRows(archivedList, reloadAfterTaskAction);
  }
  drawArchivedToggle();
}

// A failed load replaces only the open list; counts and archive stay.
export function drawLoadFailure(message) {
  if (els.pendingActiveList) {
    els.pendingActiveList.innerHTML = emptyState("pending-empty pending-error", "No se pudieron cargar los pendientes", message);
  }
}

export function attachListHandlers() {
  els.togglePendingArchived?.addEventListener("click", () => {
    tasksView.showArchived = !tasksView.showArchived;
    drawArchivedToggle();
  });
}
