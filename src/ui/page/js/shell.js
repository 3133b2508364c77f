// The shell: opening after sign-in, moving between views, and what the
// signed-in user's role shows or hides. The backend enforces the rights;
// the page only hides and disables.
import { invoke } from "./bridge.js";
import { els } from "./elements.js";
import { focusOpened, setUnavailable } from "./focus.js";
import { OP } from "./operations.js";
import { runShellResetHooks, start } from "./registry.js";
import { currentPeriod, state } from "./state.js";
import { formatDate } from "./formats.js";
import { setSectionShown } from "./sections.js";

// The loads each view starts every time it is entered.
const VIEW_LOADS = {
  principal: () => [],
  contribuyentes: () => [OP.loadClients],
  informativas: () => [OP.loadInformatives],
  "iva-favor": () => [OP.loadIvaFavor],
  pendientes: () => [OP.loadPendingTasks],
  configuracion: () =>
    isAdministrator()
      ? [OP.loadExercises, OP.loadScanConfiguration, OP.loadEmailConfiguration, OP.loadDatabaseBackup, OP.loadUsers]
      : [OP.loadExercises, OP.loadScanConfiguration],
};

export function isAdministrator() {
  return state.user?.role === "administrador";
}

export function isMainAdministrator() {
  return state.user?.isMaster === true;
}

// A view opens at its top, not at the scroll position of the one before.
function scrollToTop() {
  window.scrollTo(0, 0);
}

// So do the lists that scroll in a box of their own (class list-box), as
// they did when the page itself scrolled them.
function listsToTop(section) {
  for (const box of section?.querySelectorAll(".list-box") ?? []) box.scrollTop = 0;
}

export function showView(key) {
  const entered = key !== state.currentView;
  if (entered) scrollToTop();
  state.currentView = key;
  // The view's loads go out before it is laid out, so that the backend
  // answers while the page lays it out rather than after.
  if (state.activeConnection) for (const load of VIEW_LOADS[key]?.() ?? []) start(load);
  for (const button of els.navButtons ?? []) {
    const active = button.dataset.dashboardView === key;
    button.classList.toggle("is-active", active);
    button.setAttribute("aria-current", active ? "page" : "false");
  }
  // Hide the others first: their long lists step aside before any layout.
  const sections = els.viewSections ?? [];
  for (const section of sections) if (section.id !== `view-${key}`) setSectionShown(section, false);
  for (const section of sections) {
    const shown = section.id === `view-${key}`;
    if (shown) setSectionShown(section, true);
    if (shown && entered) listsToTop(section);
    section.classList.toggle("is-visible", shown);
  }
}

// While a modal form is open over the views, only its own view takes keys
// and clicks: the side bar and every other view are inert, so that no key
// leaves the form open, and the page locked, behind another view.
export function holdShellForModal(formView, open) {
  const sidebar = els.dashboardScreen?.querySelector(".sidebar");
  if (sidebar) sidebar.inert = open;
  for (const section of els.viewSections ?? []) if (section !== formView) section.inert = open;
}

function setHidden(element, hidden) {
  if (element) element.hidden = hidden;
}

export function applyRole() {
  const admin = isAdministrator();
  const usersTab = (els.configurationTabs ?? []).find((tab) => tab.dataset.configurationTab === "usuarios-panel");
  setHidden(usersTab, !admin);
  setHidden(els.emailConfigurationTab, !admin);
  setHidden(els.databaseBackupSection, !admin);
  setHidden(els.migrationJsonSection, !admin);
  setHidden(els.clientImportSection, !admin);
  setUnavailable(els.scanLocalPath, !admin);
  for (const button of [els.browseScanFolder, els.saveScanConfiguration]) {
    setHidden(button, false);
    setUnavailable(button, !admin);
  }
  setHidden(els.scanAdminOnlyNote, admin);
  setHidden(els.enableExerciseButton, !admin);
  setHidden(els.adminPasswordSection, !isMainAdministrator());
  if (!admin && ["usuarios-panel", "correo-panel"].includes(state.currentConfigurationTab)) {
    start(OP.selectConfigurationTab, "datos-panel");
  }
}

export function openShell(active) {
  // Any check still in flight belongs to the connection screen, which is now
  // gone: its late answer must not rewrite the saved connection.
  state.checkCounter++;
  const serverLabel = active.health?.server_name || active.host;
  const portLabel = `API :${active.connection.apiPort}`;
  state.activeConnection = active;

  state.dashboardPeriod = currentPeriod();
  state.clientPeriod = currentPeriod();
  state.informativePeriod = { ...state.clientPeriod };
  runShellResetHooks();

  start(OP.markClientMonth, state.clientPeriod.month);
  start(OP.setInformativeMonth, state.informativePeriod.month);
  start(OP.resetClientDetail);
  start(OP.resetInformativeDetail);

  const today = new Date();
  if (els.dashboardYear) els.dashboardYear.textContent = String(today.getFullYear());
  if (els.currentDateLabel) {
    els.currentDateLabel.textContent = formatDate(today, { dateStyle: "long" });
  }
  if (els.sidebarServerName) els.sidebarServerName.textContent = serverLabel;
  if (els.sidebarServerPort) els.sidebarServerPort.textContent = portLabel;
  setHidden(els.connectionScreen, true);
  setHidden(els.dashboardScreen, false);
  // The connection screen may have been scrolled down to its sign-in card.
  scrollToTop();

  start(OP.drawDashboardTasks);
  applyRole();
  invoke("get_system_version").then(
    (version) => {
      if (els.systemVersion) els.systemVersion.textContent = version === null || version === undefined ? "" : String(version);
    },
    () => {
      if (els.systemVersion) els.systemVersion.textContent = "—";
    },
  );
  showView(state.currentView);
  // The sign-in form is gone with the connection screen: the focus goes to
  // the view the shell opens with, by its place in the side bar.
  focusOpened((els.navButtons ?? []).find((button) => button.dataset.dashboardView === state.currentView));
  start(OP.drawCalendar);
  start(OP.drawExerciseButtons);
  start(OP.drawExerciseOptions);
  start(OP.loadExercises);
  start(OP.loadDashboard);
  start(OP.startScanPoll);
}

export function attachShellHandlers() {
  for (const button of els.navButtons ?? []) {
    button.addEventListener("click", () => showView(button.dataset.dashboardView));
  }
}
