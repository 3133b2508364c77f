// Fixture of the data-tab tests (working folder and scans, scan poll, database
// backup, migration): records shaped like the native replies, and a signed-in
// page whose registry logs the operations the views ask of each other.
import { readFile } from "node:fs/promises";
import { answerBackground as answerViews, showView, signInWithProbe, TODAY } from "./probe-page.mjs";

export { BASE_URL, scanStatus, TODAY } from "./probe-page.mjs";

export const ADMIN = { id: 1, username: "ana", role: "administrador", isMaster: false };
export const USER = { id: 2, username: "luis", role: "usuario", isMaster: false };

export function scanConfiguration(overrides = {}) {
  return {
    protocolVersion: 1,
    dataStatus: "ready",
    configuration: {
      configured: false,
      localPath: null,
      sharedPath: null,
      sharedResource: false,
      markers: [],
      warning: null,
      ...overrides,
    },
  };
}

export function backupConfiguration(overrides = {}) {
  return {
    primaryFolder: "D:\\Respaldos",
    dailyTime: "22:30",
    retentionDays: 30,
    automatedEnabled: true,
    lastResult: null,
    lastError: null,
    lastSuccessAt: null,
    warnings: [],
    ...overrides,
  };
}

// Well-formed answers for what the other views load in the background.
function answerBackground(bridge) {
  answerViews(bridge);
  bridge.answer("get_clients", { protocol_version: 1, data_status: "ready", year: 2026, month: 3, active: [], inactive: [] });
  bridge.answer("get_users", []);
  bridge.answer("get_scan_configuration", scanConfiguration());
  bridge.answer("get_database_backup_configuration", backupConfiguration());
}

// Appends to the page's registry a logger of every call() (start() goes
// through call() as well).
const logRegistryCalls = {
  name: "log-registry-calls",
  setup(build) {
    build.onLoad({ filter: /src[\\/]ui[\\/]page[\\/]js[\\/]registry\.js$/ }, async (args) => {
      const source = await readFile(args.path, "utf8");
      const logger =
        "\n{ const log = (globalThis.__registryCalls = []); const original = call;" +
        " call = (name, ...rest) => { log.push([name, ...rest.filter((v) => v === null || typeof v !== 'object')]);" +
        " return original(name, ...rest); }; }\n";
      return { contents: source + logger, loader: "js" };
    });
  },
};

// Signs in (administrator unless told) and opens `view` (null: stays on
// Principal). setup(bridge) may override any answer before the page loads.
// clock: the fake clock's start; it is paused at `pauseAt` (a minute later
// unless told) before the sign-in, so that from the shell's opening on time
// moves only when the test moves it.
export async function openDataTab(t, { user = ADMIN, setup, view = "configuracion", clock = TODAY, pauseAt, viewport } = {}) {
  const opened = await signInWithProbe(t, {
    probe: "config-datos-probe.js",
    plugins: [logRegistryCalls],
    user,
    clock,
    viewport,
    setup(bridge) {
      answerBackground(bridge);
      setup?.(bridge);
    },
    beforeSubmit: (page) => page.context().clock.pauseAt(pauseAt ?? new Date(clock.getTime() + 60_000)),
  });
  if (view) await showView(opened.page, view);
  return opened;
}

// Calls a page operation by its registry name; answers what it resolved with.
export function callOperation(page, name, ...args) {
  return page.evaluate(([operation, list]) => window.__dataTab.call(operation, ...list), [name, args]);
}

// The operations asked of other views so far, as [name, ...plain args].
export function registryCalls(page) {
  return page.evaluate(() => window.__registryCalls.slice());
}

// Names asked since `since` (a length of registryCalls) among `names`, sorted.
export async function askedSince(page, since, names) {
  const wanted = new Set(names);
  return (await registryCalls(page))
    .slice(since)
    .filter(([name]) => wanted.has(name))
    .map((entry) => entry.join(":"))
    .sort();
}

export async function lineText(page, id) {
  return page.locator(`#${id}`).evaluate((line) => (line.hidden ? null : line.textContent));
}
