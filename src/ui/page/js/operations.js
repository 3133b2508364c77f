// Every operation that the views offer each other and the shell, by name.
// A view provides its own (registry.js `provide`) and reaches another view's
// only through these names (`call`, `start`, `reload`), never by importing
// it; once the page has loaded, each name here is provided.
export const OP = Object.freeze({
  // Principal
  loadDashboard: "loadDashboard",
  drawDashboardTasks: "drawDashboardTasks",
  drawCalendar: "drawCalendar",
  resetDashboardAgenda: "resetDashboardAgenda",
  loadExercises: "loadExercises",
  drawExerciseButtons: "drawExerciseButtons",
  exerciseList: "exerciseList",
  exerciseOptions: "exerciseOptions",
  takeExerciseReply: "takeExerciseReply",
  // Contribuyentes, with the client detail it shows
  loadClients: "loadClients",
  markClientMonth: "markClientMonth",
  loadClientDetail: "loadClientDetail",
  resetClientDetail: "resetClientDetail",
  // Informativas
  loadInformatives: "loadInformatives",
  setInformativeMonth: "setInformativeMonth",
  resetInformativeDetail: "resetInformativeDetail",
  // IVA a favor
  loadIvaFavor: "loadIvaFavor",
  // Pendientes
  loadPendingTasks: "loadPendingTasks",
  // Configuración
  selectConfigurationTab: "selectConfigurationTab",
  loadScanConfiguration: "loadScanConfiguration",
  startScanPoll: "startScanPoll",
  pollScanStatus: "pollScanStatus",
  runClientScan: "runClientScan",
  loadDatabaseBackup: "loadDatabaseBackup",
  loadEmailConfiguration: "loadEmailConfiguration",
  getEmailConfiguration: "getEmailConfiguration",
  loadEmailLog: "loadEmailLog",
  drawExerciseOptions: "drawExerciseOptions",
  loadUsers: "loadUsers",
});

// What a change to the office's clients or their declarations leaves stale:
// the client list (first, so that its outcome leads the answers), the
// dashboard and the Informativas lists.
export const CLIENT_DATA_RELOADS = Object.freeze([OP.loadClients, OP.loadDashboard, OP.loadInformatives]);
