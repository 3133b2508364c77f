// The task list of the Principal view: the dashboard's task entries and the
// open tasks, each row with a box that completes the task.
import { longDate } from "../../dates.js";
import { els } from "../../elements.js";
import { escapeHtml } from "../../helpers.js";
import { confirmedSince, openTasks, openTasksAnswered } from "../../open-tasks.js";
import { OP } from "../../operations.js";
import { fillRows, lazyRows } from "../../progressive.js";
import { call } from "../../registry.js";
import { markTaskRows, wireTaskRows } from "../../tasks.js";
import { dashboardTaskEntries } from "./principal-model.js";
import { dashboardView } from "./principal-state.js";

function taskRow(entry) {
  const description = escapeHtml(entry.description);
  const date = entry.scheduled_date;
  return (
    `<label class="dashboard-task-row">` +
    `<input type="checkbox" class="pending-task-toggle" data-pending-task-id="${escapeHtml(entry.id)}" ` +
    `aria-label="Marcar como completada: ${description}">` +
    `<span class="dashboard-task-text">` +
    `<strong class="dashboard-task-client">${escapeHtml(entry.client_name || "Tarea general")}</strong>` +
    `<span class="dashboard-task-description">${description}</span>` +
    `<small class="dashboard-task-date">${date ? escapeHtml(longDate(date)) : "Sin fecha"}</small>` +
    `</span></label>`
  );
}

function emptyList(loading) {
  return loading
    ? `<div class="dashboard-empty"><strong>Cargando pendientes…</strong><p>Consultando las tareas de este usuario.</p></div>`
    : `<div class="dashboard-empty"><span class="dashboard-empty-icon" aria-hidden="true">✓</span>` +
        `<strong>Sin pendientes</strong><p>No hay tareas pendientes por realizar.</p></div>`;
}

export function drawDashboardTasks() {
  // A task completed here after the data was asked for is done, even when no
  // open-task answer since lists it any more.
  const done = (id) => confirmedSince(dashboardView.dataMark, Number(id)) === "completada";
  const entries = dashboardTaskEntries(dashboardView.data, openTasks(), done);
  const loading = dashboardView.tasksLoading && !openTasksAnswered();
  if (els.taskCount) els.taskCount.textContent = loading && entries.length === 0 ? "…" : String(entries.length);
  const list = els.dashboardTaskList;
  if (!list) return;
  fillRows(list, entries.length ? lazyRows(entries, taskRow, (entry) => entry.id) : [emptyList(loading)], markTaskRows);
  // By name: the dashboard load draws this list.
  wireTaskRows(list, () => call(OP.loadDashboard));
}
