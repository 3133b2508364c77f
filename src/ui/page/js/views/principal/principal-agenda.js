// The agenda panel of the Principal view: the selected day's clients and
// tasks, or the list of FIEL certificates about to expire.
import { longDate } from "../../dates.js";
import { els } from "../../elements.js";
import { drawRegion, fillRegion, focusOpened } from "../../focus.js";
import { emptyState, escapeHtml } from "../../helpers.js";
import { OP } from "../../operations.js";
import { fillRows, lazyRows } from "../../progressive.js";
import { call } from "../../registry.js";
import { showView } from "../../shell.js";
import { sightOnDraw } from "../../sight.js";
import { state } from "../../state.js";
import { statusBadge } from "../../clients/status-badge.js";
import { dayAgenda } from "./principal-model.js";
import { dashboardView } from "./principal-state.js";

function setHeading(title, count) {
  if (els.dashboardDayTitle) els.dashboardDayTitle.textContent = title;
  if (els.agendaCount) els.agendaCount.textContent = String(count);
}

// The agenda is drawn anew only when what it shows changed (a reload of the
// same month leaves it as it is); the focus in it stays on its item.
function setDetails(markup) {
  fillRegion(els.dashboardDayDetails, markup);
}

function clientItem(item) {
  return (
    `<button type="button" class="dashboard-due-item" data-client-id="${escapeHtml(item.clientId)}">` +
    `<span class="dashboard-due-name">${escapeHtml(item.clientName)}</span>` +
    (item.status === "fiel" ? "" : statusBadge(item.status)) +
    (item.fielDue ? '<span class="dashboard-tag dashboard-tag-fiel">FIEL por vencer</span>' : "") +
    `</button>`
  );
}

function taskItem(entry) {
  return (
    `<div class="dashboard-due-item dashboard-task-day-item">` +
    `<span class="dashboard-due-name">${escapeHtml(entry.client_name || "Tarea general")}</span>` +
    `<span class="dashboard-tag">Pendiente</span>` +
    `<p class="dashboard-due-description">${escapeHtml(entry.description)}</p>` +
    `</div>`
  );
}

function drawDayAgenda() {
  const data = dashboardView.data;
  const day = dashboardView.selectedDay;
  if (!data || data.data_status !== "ready" || !day) {
    setHeading("Día seleccionado", "Sin datos");
    setDetails(emptyState("dashboard-empty", "Aún no hay datos cargados", "Genera obligaciones para consultar vencimientos."));
    return;
  }
  const title = longDate(day);
  const { tasks, items, empty } = dayAgenda(data, day);
  if (empty) {
    setHeading(title, 0);
    setDetails(emptyState("dashboard-empty", "Sin tareas ni vencimientos este día", `${title} no tiene asuntos pendientes.`));
    return;
  }
  setHeading(title, tasks.length + items.length);
  const details = els.dashboardDayDetails;
  drawRegion(details, { day, items, tasks }, () => {
    // The office's due dates gather thousands of clients on one day.
    details.innerHTML = `<div class="dashboard-due-list"></div>`;
    fillRows(details.firstElementChild, lazyRows([...items, ...tasks], (row, index) => (index < items.length ? clientItem(row) : taskItem(row))));
  });
}

function fielItem(client) {
  return (
    `<button type="button" class="dashboard-due-item dashboard-fiel-item" data-client-id="${escapeHtml(client?.clientId)}">` +
    `<span class="dashboard-due-name">${escapeHtml(client?.clientName)}</span>` +
    `<span class="dashboard-due-date">${escapeHtml(longDate(client?.expirationDate))}</span>` +
    `</button>`
  );
}

// The native dashboard record carries no fiel_expiring_clients today; the
// list reads it when present and is empty otherwise.
function drawFielList() {
  const list = dashboardView.data?.fiel_expiring_clients;
  const clients = Array.isArray(list) ? list : [];
  setHeading("FIELs por vencer", clients.length);
  setDetails(
    clients.length
      ? `<div class="dashboard-due-list">${clients.map(fielItem).join("")}</div>`
      : emptyState("dashboard-empty", "Sin FIELs por vencer", "No hay contribuyentes con vencimiento dentro de los próximos 30 días."),
  );
}

export function drawAgenda() {
  if (dashboardView.agendaMode === "fiel") drawFielList();
  else drawDayAgenda();
}

// A picked day, or the FIEL list, shows its agenda: the panel's heading and
// its first item (or what it says of none). In one column the agenda lies
// below the calendar and the counters, out of the window.
const agendaSight = sightOnDraw(() => {
  const details = els.dashboardDayDetails;
  return [[details?.closest("section"), details?.querySelector(".dashboard-due-item, .dashboard-empty")]];
});

// pick: what was picked ("day 2026-03-17", "fiel"); the agenda is drawn
// from the data the page holds.
export function showPickedAgenda(pick) {
  agendaSight.picked(pick, drawAgenda);
}

export function openClientFromDashboard(clientId) {
  const id = Number(clientId);
  if (!Number.isSafeInteger(id) || id < 0) return;
  state.clientPeriod.year = state.dashboardPeriod.year;
  state.clientPeriod.month = state.dashboardPeriod.month;
  call(OP.markClientMonth, state.clientPeriod.month);
  showView("contribuyentes");
  // What the pick opened takes the focus: the client's detail, drawn into
  // its box when it answers.
  focusOpened(els.clientDetail);
  call(OP.loadClientDetail, id, { reveal: true });
}

export function attachAgendaHandlers() {
  els.dashboardDayDetails?.addEventListener("click", (event) => {
    const item = event.target.closest?.("button.dashboard-due-item[data-client-id]");
    if (item) openClientFromDashboard(item.dataset.clientId);
  });
  els.metricFielCard?.addEventListener("click", () => {
    dashboardView.agendaMode = "fiel";
    showPickedAgenda("fiel");
  });
}
