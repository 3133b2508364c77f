// The open and archived task lists of the Pendientes view.
import { els } from "../../elements.js";
import { setUnavailable } from "../../focus.js";
import { emptyState } from "../../helpers.js";
import { OP } from "../../operations.js";
import { fillRows, lazyRows } from "../../progressive.js";
import { drawWhenShown, setSectionShown } from "../../sections.js";
import { reload } from "../../registry.js";
import { isCompletedTask, markTaskRows, taskRow, wireTaskRows } from "../../tasks.js";
import { tasksView } from "./pendientes-state.js";

// The parts of one group: its label's markup, then its tasks; nothing when empty.
function group(label, tasks) {
  if (tasks.length === 0) return [];
  return [`<p class="pending-group-label">${label}</p>`, ...tasks];
}

// A task action here reloads, each failure ignored, this view (by name: its
// load draws these lists), the dashboard and the client list.
function reloadAfterTaskAction() {
  return reload(OP.loadPendingTasks, OP.loadDashboard, OP.loadClients);
}

export function drawArchivedToggle() {
  const button = els.togglePendingArchived;
  const shown = tasksView.showArchived;
  setSectionShown(els.pendingArchivedList, shown);
  if (!button) return;
  button.textContent = shown ? "Ocultar archivadas" : "Mostrar archivadas";
  button.setAttribute("aria-expanded", shown ? "true" : "false");
  setUnavailable(button, tasksView.archivedTasks.length === 0);
}

// parts: markup, or tasks drawn as rows (archived ones when `archived`).
function drawList(list, parts, emptyTitle, emptyDetail, archived = false) {
  if (!list) return;
  const markup = (part) => (typeof part === "string" ? part : taskRow(part, archived));
  const key = (part) => (typeof part === "string" ? part : `task ${part?.id}`);
  fillRows(list, parts.length ? lazyRows(parts, markup, key) : [emptyState("pending-empty", emptyTitle, emptyDetail)], markTaskRows);
  wireTaskRows(list, reloadAfterTaskAction);
}

// The open list (or what replaces it) while the view shows; else once it is
// shown, the last one asked for.
function drawOpenPart(draw) {
  drawWhenShown(els.viewPendientes, "open list", draw);
}

// The open list and its count, drawn again whenever the shared open-task
// list changes, whichever view fetched it.
export function drawOpenList(open) {
  drawOpenPart(() => {
    if (els.pendingActiveCount) els.pendingActiveCount.textContent = String(open.length);
    const pending = [];
    const completed = [];
    for (const task of open) (isCompletedTask(task) ? completed : pending).push(task);
    drawList(
      els.pendingActiveList,
      [...group("Sin completar", pending), ...group("Completadas", completed)],
      "Sin pendientes activos",
      "Registra una tarea para comenzar el seguimiento.",
    );
  });
}

export function drawArchivedList() {
  const archived = tasksView.archivedTasks;
  if (els.pendingArchivedCount) els.pendingArchivedCount.textContent = String(archived.length);
  drawList(
    els.pendingArchivedList,
    archived,
    "Sin pendientes archivados",
    "Las tareas completadas pueden archivarse para retirarlas de la operación.",
    true,
  );
  drawArchivedToggle();
}

export function drawPendingLists(open) {
  drawOpenList(open);
  drawArchivedList();
}

// A failed load replaces only the open list; counts and archive stay.
export function drawLoadFailure(message) {
  drawOpenPart(() => {
    if (els.pendingActiveList) {
      fillRows(els.pendingActiveList, [emptyState("pending-empty pending-error", "No se pudieron cargar los pendientes", message)]);
    }
  });
}

export function attachListHandlers() {
  els.togglePendingArchived?.addEventListener("click", () => {
    tasksView.showArchived = !tasksView.showArchived;
    drawArchivedToggle();
  });
}
