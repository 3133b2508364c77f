// The view registry: how view modules plug into the page core without the
// core knowing them. A view module (imported from views/index.js) may
//   provide("loadClients", fn)   offer an operation by name;
//   onReady(fn)                   attach its handlers once the document has loaded;
//   onShellReset(fn)              reset its sign-in state when the shell opens.
// The core and the views reach each other's operations with call(name, ...);
// an operation nobody provides is a no-op that answers undefined.
//
// Operations the shell calls by name: drawDashboardTasks, loadExercises,
// loadDashboard, drawCalendar, drawExerciseButtons, loadPendingTasks,
// loadClients, markClientMonth(month), resetClientDetail, loadInformatives,
// setInformativeMonth(month), resetInformativeDetail, loadIvaFavor,
// selectConfigurationTab(panelId), loadScanConfiguration, startScanPoll,
// loadDatabaseBackup, loadEmailConfiguration, loadUsers, drawExerciseOptions.
const operations = new Map();
const readyHooks = [];
const shellResetHooks = [];

export function provide(name, fn) {
  if (typeof fn !== "function") throw new TypeError(`operation ${name} must be a function`);
  if (operations.has(name)) throw new Error(`operation ${name} provided twice`);
  operations.set(name, fn);
}

export function provided(name) {
  return operations.has(name);
}

export function call(name, ...args) {
  const fn = operations.get(name);
  return fn ? fn(...args) : undefined;
}

// Starts an operation without waiting; each operation shows its own failure,
// so a rejection here only goes to the console.
export function start(name, ...args) {
  try {
    Promise.resolve(call(name, ...args)).catch((err) => console.error(`${name}:`, err));
  } catch (err) {
    console.error(`${name}:`, err);
  }
}

export function onReady(fn) {
  readyHooks.push(fn);
}

export function onShellReset(fn) {
  shellResetHooks.push(fn);
}

function runAll(hooks) {
  for (const fn of hooks) {
    try {
      fn();
    } catch (err) {
      // One faulty view must not keep the rest of the page from working.
      console.error(err);
    }
  }
}

export function runReadyHooks() {
  runAll(readyHooks);
}

export function runShellResetHooks() {
  runAll(shellResetHooks);
}
