// State of the Principal view; the dashboard period itself is page-wide
// (../state.js) and the open tasks are the page's shared list
// (../open-tasks.js).
export const dashboardView = {
  // The last DashboardResponse, its pending list completed by open tasks, or null.
  data: null,
  // The open tasks' status mark (../../open-tasks.js) when that reply was asked for.
  dataMark: 0,
  // YYYY-MM-DD whose agenda is shown, or null.
  selectedDay: null,
  // "day" or "fiel"; kept across sign-ins.
  agendaMode: "day",
  // Available exercise years, ascending, without repeats.
  exerciseList: [],
  // The options of the last exercise reply.
  exerciseOptions: [],
  // True until the first dashboard load of this sign-in has ended (the task
  // list also stops showing its loading line once open tasks have answered).
  tasksLoading: true,
};

export function resetDashboardView() {
  dashboardView.data = null;
  dashboardView.selectedDay = null;
  dashboardView.exerciseList = [];
  dashboardView.exerciseOptions = [];
  dashboardView.tasksLoading = true;
}

// Back to the agenda of a day still to be chosen, with no data until the
// next load draws.
export function forgetDashboardData() {
  dashboardView.data = null;
  dashboardView.agendaMode = "day";
  dashboardView.selectedDay = null;
}

function pad(n) {
  return String(n).padStart(2, "0");
}

export function isoDate(year, month, day) {
  return `${String(year).padStart(4, "0")}-${pad(month)}-${pad(day)}`;
}

export function todayIso(now = new Date()) {
  return isoDate(now.getFullYear(), now.getMonth() + 1, now.getDate());
}
