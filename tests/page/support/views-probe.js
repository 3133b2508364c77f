// Bundled in place of the real views for the shell tests: provides every
// operation the core calls into the views and logs each call, in order, in
// window.__viewCalls.
import { onReady, onShellReset, provide } from "../../../src/ui/page/js/registry.js";
import { state } from "../../../src/ui/page/js/state.js";

const OPERATIONS = [
  "drawDashboardTasks", "loadExercises", "loadDashboard", "drawCalendar", "drawExerciseButtons",
  "loadPendingTasks", "loadClients", "markClientMonth", "resetClientDetail", "loadInformatives",
  "setInformativeMonth", "resetInformativeDetail", "loadIvaFavor", "loadScanConfiguration",
  "startScanPoll", "loadDatabaseBackup", "loadEmailConfiguration", "loadUsers", "drawExerciseOptions",
];

const log = [];
window.__viewCalls = log;
for (const name of OPERATIONS) provide(name, (...args) => void log.push([name, ...args]));
provide("selectConfigurationTab", (panelId) => {
  log.push(["selectConfigurationTab", panelId]);
  state.currentConfigurationTab = panelId;
});
onReady(() => log.push(["ready"]));
onShellReset(() => log.push(["shellReset"]));
