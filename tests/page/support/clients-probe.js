// Test entry of the page for the Contribuyentes tests: the real page, plus a
// handle on the registry (window.__quelvarTest) and stand-ins for the
// operations of views that these tests do not drive. A stand-in logs each
// call in window.__quelvarTest.calls and, where the real one would call the
// native side, does the same call, so the fake bridge can answer or delay it.
import "../../../src/ui/page/js/main.js";
import { invoke } from "../../../src/ui/page/js/bridge.js";
import { activeBaseUrl } from "../../../src/ui/page/js/helpers.js";
import { call, provide, provided } from "../../../src/ui/page/js/registry.js";
import { state } from "../../../src/ui/page/js/state.js";
import { taskRow, wireTaskRows } from "../../../src/ui/page/js/tasks.js";
import { askObligationPeriod } from "../../../src/ui/page/js/clients/client-detail-period-dialog.js";
import { openInformativeEditForm } from "../../../src/ui/page/js/clients/client-form.js";
import { saveInformativeChange } from "../../../src/ui/page/js/views/informativas/informativas-save.js";

const calls = [];
let emailConfiguration = null;

const STAND_INS = {
  loadDashboard: () => {},
  loadInformatives: () => {},
  resetDashboardAgenda: () => {},
  runClientScan: () => {},
  loadEmailLog: () => {},
  getEmailConfiguration: () => emailConfiguration,
  loadEmailConfiguration: async () => {
    emailConfiguration = await invoke("get_email_configuration", { url: activeBaseUrl() });
    return emailConfiguration;
  },
};

// Functions of the shared client parts that the tests drive by name as if
// they were operations; the views reach them by import. The informative edit
// opens as the Informativas view opens it, with that view's save.
const DIRECT = {
  askObligationPeriod,
  openInformativeEditForm: (clientId) => openInformativeEditForm(clientId, saveInformativeChange),
};

const standIns = [];
for (const [name, fn] of Object.entries(STAND_INS)) {
  if (provided(name)) continue;
  standIns.push(name);
  provide(name, (...args) => {
    calls.push([name, ...args]);
    return fn(...args);
  });
}

window.__quelvarTest = {
  calls,
  // The names stood in for here; any other is a real view's by now.
  standIns,
  tasks: { taskRow, wireTaskRows },
  call: (name, ...args) => (Object.hasOwn(DIRECT, name) ? DIRECT[name](...args) : call(name, ...args)),
  state,
  setEmailConfiguration(config) {
    emailConfiguration = config;
  },
};
