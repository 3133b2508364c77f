// The Principal view: counters, calendar of due dates, agenda of the
// selected day, open tasks and the exercise selector.
import "../../../styles/dashboard.css";
import { els } from "../../elements.js";
import { watchOpenTasks } from "../../open-tasks.js";
import { OP } from "../../operations.js";
import { onReady, onShellReset, provide } from "../../registry.js";
import { attachAgendaHandlers, drawAgenda, showPickedAgenda } from "./principal-agenda.js";
import { drawCalendar } from "./principal-calendar.js";
import { attachCalendarKeys } from "./principal-calendar-keys.js";
import {
  drawExerciseButtons,
  loadExercises,
  stepExercise,
  takeExerciseReply,
} from "./principal-exercises.js";
import { drawPrincipal, loadDashboard, stepMonth } from "./principal-load.js";
import { drawWhenShown, watchShowing } from "./principal-shown.js";
import { dashboardView, resetDashboardView } from "./principal-state.js";
import { drawDashboardTasks } from "./principal-tasks.js";

provide(OP.loadDashboard, loadDashboard);
provide(OP.loadExercises, loadExercises);
provide(OP.drawDashboardTasks, drawDashboardTasks);
provide(OP.drawCalendar, drawCalendar);
provide(OP.drawExerciseButtons, drawExerciseButtons);
// The exercise state is shared with the Sistema tab, which draws it and
// hands over the reply of an enable.
provide(OP.exerciseList, () => [...dashboardView.exerciseList]);
provide(OP.exerciseOptions, () => [...dashboardView.exerciseOptions]);
provide(OP.takeExerciseReply, takeExerciseReply);
// After an obligation action the agenda starts over on a day still to be
// chosen; the dashboard reload that follows draws it.
provide(OP.resetDashboardAgenda, () => {
  dashboardView.agendaMode = "day";
  dashboardView.selectedDay = null;
});

// Every view that fetches the open tasks changes this list.
watchOpenTasks(() => drawWhenShown(drawDashboardTasks));

function selectDay(event) {
  const cell = event.target.closest?.("button[data-date]");
  if (!cell) return;
  dashboardView.agendaMode = "day";
  dashboardView.selectedDay = cell.dataset.date;
  drawCalendar();
  showPickedAgenda(`day ${cell.dataset.date}`);
}

onReady(() => {
  els.calendarGrid?.addEventListener("click", selectDay);
  attachCalendarKeys(els.calendarGrid, stepMonth);
  els.previousMonth?.addEventListener("click", () => stepMonth(-1));
  els.nextMonth?.addEventListener("click", () => stepMonth(1));
  els.previousExercise?.addEventListener("click", () => stepExercise(-1));
  els.nextExercise?.addEventListener("click", () => stepExercise(1));
  attachAgendaHandlers();
  watchShowing(els.viewPrincipal, drawPrincipal);
  drawAgenda();
});

onShellReset(() => {
  resetDashboardView();
  drawAgenda();
});
