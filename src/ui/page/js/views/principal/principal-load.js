// The dashboard load: the month's dashboard together with the open tasks,
// drawn only while it still belongs to the connection and period in view.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { serverBaseUrl } from "../../helpers.js";
import { state } from "../../state.js";
import { drawAgenda } from "./principal-agenda.js";
import { drawCalendar } from "./principal-calendar.js";
import { chooseSelectedDay, completePending, pendingClientCount } from "./principal-model.js";
import { dashboardView, forgetDashboardData, todayIso } from "./principal-state.js";
import { drawDashboardTasks } from "./principal-tasks.js";
import { keepOpenTasks, openTasksTicket } from "../pendientes/pendientes-state.js";

// Loads are numbered; an answer never replaces what a later load has drawn.
let lastLoad = 0;
let lastDrawn = 0;

function counterText(value) {
  return value === null || value === undefined ? "Sin datos" : String(value);
}

export function drawDashboard(data) {
  dashboardView.data = data;
  dashboardView.selectedDay = chooseSelectedDay(dashboardView.selectedDay, data, todayIso());
  if (els.dashboardYear) els.dashboardYear.textContent = String(data.year);
  drawCalendar();
  const metrics = data.metrics ?? {};
  if (els.metricPresented) els.metricPresented.textContent = counterText(metrics.presented);
  if (els.metricPending) els.metricPending.textContent = counterText(metrics.pending);
  if (els.metricFiel) els.metricFiel.textContent = counterText(metrics.fiel_expiring);
  drawDashboardTasks();
  if (els.calendarCount) {
    els.calendarCount.textContent = data.data_status === "ready" ? String(pendingClientCount(data)) : "Sin datos";
  }
  drawAgenda();
}

function samePeriod(a, b) {
  return a.year === b.year && a.month === b.month;
}

// Answers whether it drew. Defaults to the dashboard period.
export async function loadDashboard(year = state.dashboardPeriod.year, month = state.dashboardPeriod.month) {
  const connection = state.activeConnection;
  if (!connection) return false;
  const url = serverBaseUrl(connection);
  const period = { ...state.dashboardPeriod };
  const load = ++lastLoad;
  const ticket = openTasksTicket();
  const openTasks = invoke("get_pending_tasks", { url, archived: false }).then(
    (reply) => {
      const tasks = Array.isArray(reply) ? reply : [];
      if (state.activeConnection === connection) {
        keepOpenTasks(ticket, tasks);
        dashboardView.tasksLoading = false;
        drawDashboardTasks();
      }
      return tasks;
    },
    // A failure leaves the open tasks as they were and completes nothing.
    () => [],
  );
  let reply;
  try {
    reply = await invoke("get_dashboard", { url, year, month });
  } catch {
    // No message: the figures already shown stay.
    await openTasks;
    if (state.activeConnection !== connection) return false;
    dashboardView.tasksLoading = false;
    drawDashboardTasks();
    return false;
  }
  const tasks = await openTasks;
  if (state.activeConnection !== connection) return false;
  dashboardView.tasksLoading = false;
  // A month or exercise left meanwhile, or a newer answer already drawn,
  // must not be overwritten by this one.
  if (!samePeriod(period, state.dashboardPeriod) || load < lastDrawn || !reply || typeof reply !== "object") {
    drawDashboardTasks();
    return false;
  }
  lastDrawn = load;
  drawDashboard({ ...reply, pending: completePending(reply.pending, tasks) });
  return true;
}

// Month navigation stays inside the exercise.
export function stepMonth(delta) {
  if (!state.activeConnection) return;
  const month = state.dashboardPeriod.month + delta;
  if (month < 1 || month > 12) return;
  state.dashboardPeriod.month = month;
  forgetDashboardData();
  drawCalendar();
  drawAgenda();
  loadDashboard();
}
