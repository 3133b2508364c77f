// The exercise selector: the available tax years, shared with the Sistema
// tab, and the year that every period of the page follows.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { errorText, serverBaseUrl, setResultLine, settleAll } from "../../helpers.js";
import { call } from "../../registry.js";
import { state } from "../../state.js";
import { drawAgenda } from "./principal-agenda.js";
import { drawCalendar } from "./principal-calendar.js";
import { loadDashboard } from "./principal-load.js";
import { dashboardView, forgetDashboardData } from "./principal-state.js";

// Distinct whole years, ascending.
export function exerciseYears(available) {
  const years = (Array.isArray(available) ? available : []).filter((year) => Number.isInteger(year));
  return [...new Set(years)].sort((a, b) => a - b);
}

export function drawExerciseButtons() {
  const list = dashboardView.exerciseList;
  const index = list.indexOf(state.dashboardPeriod.year);
  if (els.previousExercise) els.previousExercise.disabled = index <= 0;
  if (els.nextExercise) els.nextExercise.disabled = index < 0 || index === list.length - 1;
}

// Takes a get_exercises or enable_exercise reply as the shared exercise state.
export function takeExerciseReply(reply) {
  dashboardView.exerciseList = exerciseYears(reply?.available);
  dashboardView.exerciseOptions = Array.isArray(reply?.options) ? reply.options : [];
  call("drawExerciseOptions");
  drawExerciseButtons();
}

export function setExerciseYear(year) {
  if (!Number.isInteger(year) || year < 1) return;
  for (const period of [state.dashboardPeriod, state.clientPeriod, state.informativePeriod]) period.year = year;
  forgetDashboardData();
  for (const label of [els.dashboardYear, els.clientExerciseLabel, els.informativeExerciseLabel]) {
    if (label) label.textContent = String(year);
  }
  drawExerciseButtons();
}

function viewReloads() {
  const reloads = [];
  if (state.currentView === "contribuyentes") reloads.push(() => call("loadClients"));
  if (state.currentView === "informativas") reloads.push(() => call("loadInformatives"));
  return reloads;
}

export async function loadExercises() {
  const connection = state.activeConnection;
  if (!connection) return false;
  let reply;
  try {
    reply = await invoke("get_exercises", { url: serverBaseUrl(connection) });
  } catch (err) {
    if (state.activeConnection !== connection) return false;
    dashboardView.exerciseList = [state.dashboardPeriod.year];
    dashboardView.exerciseOptions = [];
    call("drawExerciseOptions");
    drawExerciseButtons();
    setResultLine(els.exerciseConfigurationMessage, errorText(err), "error");
    return false;
  }
  if (state.activeConnection !== connection) return false;
  takeExerciseReply(reply);
  const list = dashboardView.exerciseList;
  if (list.includes(state.dashboardPeriod.year)) return true;
  const target = list.includes(reply?.current_year) ? reply.current_year : list.at(-1);
  if (target !== undefined) setExerciseYear(target);
  drawCalendar();
  drawAgenda();
  await settleAll([() => loadDashboard()]);
  await settleAll(viewReloads());
  return true;
}

export function stepExercise(delta) {
  const list = dashboardView.exerciseList;
  const index = list.indexOf(state.dashboardPeriod.year);
  if (index < 0 || index + delta < 0 || index + delta >= list.length) return;
  setExerciseYear(list[index + delta]);
  drawCalendar();
  drawAgenda();
  return settleAll([() => loadDashboard(), ...viewReloads()]);
}
