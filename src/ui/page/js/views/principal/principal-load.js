// The dashboard load: the month's dashboard together with the open tasks,
// drawn only while it is the newest load and its month is still the one
// shown.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { activeBaseUrl } from "../../helpers.js";
import { beginOpenTasks, keepOpenTasks, taskStatusMark } from "../../open-tasks.js";
import { newest, unchanged } from "../../replies.js";
import { state } from "../../state.js";
import { drawAgenda } from "./principal-agenda.js";
import { drawCalendar } from "./principal-calendar.js";
import { chooseSelectedDay, completePending, pendingClientCount } from "./principal-model.js";
import { drawWhenShown } from "./principal-shown.js";
import { dashboardView, forgetDashboardData, todayIso } from "./principal-state.js";
import { drawDashboardTasks } from "./principal-tasks.js";

const loads = newest();

function counterText(value) {
  return value === null || value === undefined ? "Sin datos" : String(value);
}

// The counters and the calendar chip; without data (a month still loading
// or whose load failed) they read "Sin datos".
function drawFigures() {
  const data = dashboardView.data;
  const metrics = data?.metrics ?? {};
  if (els.metricPresented) els.metricPresented.textContent = counterText(metrics.presented);
  if (els.metricPending) els.metricPending.textContent = counterText(metrics.pending);
  if (els.metricFiel) els.metricFiel.textContent = counterText(metrics.fiel_expiring);
  if (els.calendarCount) {
    els.calendarCount.textContent = data?.data_status === "ready" ? String(pendingClientCount(data)) : "Sin datos";
  }
}

// The whole view from its state.
export function drawPrincipal() {
  drawCalendar();
  drawFigures();
  drawDashboardTasks();
  drawAgenda();
}

// The month's calendar, figures and agenda from the state.
export function drawMonth() {
  drawWhenShown(() => {
    drawCalendar();
    drawFigures();
    drawAgenda();
  });
}

function takeDashboard(data, mark, keepTasks) {
  dashboardView.data = data;
  dashboardView.dataMark = mark;
  dashboardView.selectedDay = chooseSelectedDay(dashboardView.selectedDay, data, todayIso());
  if (els.dashboardYear) els.dashboardYear.textContent = String(data.year);
  // Open tasks kept with the figures draw the task list through the shared
  // list's watchers, already from these figures.
  if (keepTasks()) drawMonth();
  else drawWhenShown(drawPrincipal);
}

// Answers whether it drew. Defaults to the dashboard period.
export async function loadDashboard(year = state.dashboardPeriod.year, month = state.dashboardPeriod.month) {
  if (!state.activeConnection) return false;
  const url = activeBaseUrl();
  const claim = loads.begin(unchanged(() => state.dashboardPeriod));
  const tasksClaim = beginOpenTasks();
  const mark = taskStatusMark();
  // A failure leaves the open tasks as they were and completes nothing.
  // Open tasks that come before the figures are kept at once; after them,
  // together with them, so that the task list is drawn once.
  let figuresCame = false;
  const openTasks = invoke("get_pending_tasks", { url, archived: false }).then(
    (reply) => {
      const tasks = Array.isArray(reply) ? reply : [];
      if (!figuresCame) {
        keepOpenTasks(tasksClaim, reply);
        return { tasks, keep: () => false };
      }
      return { tasks, keep: () => keepOpenTasks(tasksClaim, reply) };
    },
    () => ({ tasks: [], keep: () => false }),
  );
  let reply;
  try {
    reply = await invoke("get_dashboard", { url, year, month });
  } catch {
    // No message: the figures already shown stay.
    await openTasks;
    if (!claim.current) return false;
    dashboardView.tasksLoading = false;
    drawWhenShown(drawDashboardTasks);
    return false;
  }
  figuresCame = true;
  const { tasks, keep } = await openTasks;
  if (!claim.current || !reply || typeof reply !== "object") {
    keep();
    return false;
  }
  dashboardView.tasksLoading = false;
  takeDashboard({ ...reply, pending: completePending(reply.pending, tasks) }, mark, keep);
  return true;
}

// Month navigation stays inside the exercise.
export function stepMonth(delta) {
  if (!state.activeConnection) return;
  const month = state.dashboardPeriod.month + delta;
  if (month < 1 || month > 12) return;
  state.dashboardPeriod.month = month;
  // The new month shows nothing of the old one until its figures arrive.
  forgetDashboardData();
  drawMonth();
  loadDashboard();
}
