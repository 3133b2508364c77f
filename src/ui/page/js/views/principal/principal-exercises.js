// The exercise selector: the available tax years, shared with the Sistema
// tab, and the year that every period of the page follows.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { setUnavailable } from "../../focus.js";
import { activeBaseUrl, errorText, setResultLine, settleAll } from "../../helpers.js";
import { OP } from "../../operations.js";
import { call, reload } from "../../registry.js";
import { newest } from "../../replies.js";
import { state } from "../../state.js";
import { drawMonth, loadDashboard } from "./principal-load.js";
import { exerciseYears } from "./principal-model.js";
import { dashboardView, forgetDashboardData } from "./principal-state.js";

// Every reply that sets the exercise state (a load here, an enabling in the
// Sistema tab) outdates the loads still awaited.
const exerciseReplies = newest();

export function drawExerciseButtons() {
  const list = dashboardView.exerciseList;
  const index = list.indexOf(state.dashboardPeriod.year);
  // A step that reaches the list's end keeps the focus.
  setUnavailable(els.previousExercise, index <= 0);
  setUnavailable(els.nextExercise, index < 0 || index === list.length - 1);
}

function applyExerciseReply(reply) {
  dashboardView.exerciseList = exerciseYears(reply?.available);
  dashboardView.exerciseOptions = Array.isArray(reply?.options) ? reply.options : [];
  call(OP.drawExerciseOptions);
  drawExerciseButtons();
}

// Takes the reply of an enabling as the shared exercise state.
export function takeExerciseReply(reply) {
  exerciseReplies.begin();
  applyExerciseReply(reply);
}

export function setExerciseYear(year) {
  if (!Number.isInteger(year) || year < 1) return;
  for (const period of [state.dashboardPeriod, state.clientPeriod, state.informativePeriod]) period.year = year;
  // The new exercise shows nothing of the old one until its figures arrive.
  forgetDashboardData();
  for (const label of [els.dashboardYear, els.clientExerciseLabel, els.informativeExerciseLabel]) {
    if (label) label.textContent = String(year);
  }
  drawExerciseButtons();
}

function viewReloads() {
  const reloads = [];
  if (state.currentView === "contribuyentes") reloads.push(OP.loadClients);
  if (state.currentView === "informativas") reloads.push(OP.loadInformatives);
  return reloads;
}

export async function loadExercises() {
  if (!state.activeConnection) return false;
  const claim = exerciseReplies.begin();
  let reply;
  try {
    reply = await invoke("get_exercises", { url: activeBaseUrl() });
  } catch (err) {
    if (!claim.current) return false;
    applyExerciseReply({ available: [state.dashboardPeriod.year], options: [] });
    setResultLine(els.exerciseConfigurationMessage, errorText(err), "error");
    return false;
  }
  if (!claim.current) return false;
  applyExerciseReply(reply);
  const list = dashboardView.exerciseList;
  if (list.includes(state.dashboardPeriod.year)) return true;
  const target = list.includes(reply?.current_year) ? reply.current_year : list.at(-1);
  if (target !== undefined) setExerciseYear(target);
  drawMonth();
  await settleAll([() => loadDashboard()]);
  await reload(...viewReloads());
  return true;
}

export function stepExercise(delta) {
  const list = dashboardView.exerciseList;
  const index = list.indexOf(state.dashboardPeriod.year);
  if (index < 0 || index + delta < 0 || index + delta >= list.length) return;
  setExerciseYear(list[index + delta]);
  drawMonth();
  return reload(() => loadDashboard(), ...viewReloads());
}
