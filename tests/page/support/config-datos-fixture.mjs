// Fixture of the data-tab tests (working folder and scans, scan poll, database
// backup, migration): records shaped like the native replies, and a signed-in
// page whose registry logs the operations the views ask of each other.
import { readFile } from "node:fs/promises";
import path from "node:path";
import * as esbuild from "esbuild";
import { ASSET_NAMES } from "../../../scripts/build-page.mjs";
import { REPO_ROOT } from "./command-table.mjs";
import { discovered, health, openPage, standardStart } from "./harness.mjs";

export const BASE_URL = "http://192.168.1.20:8766";
// Local noon, so that the page's current period is March 2026 in any zone.
export const TODAY = new Date(2026, 2, 10, 12, 0, 0);
export const ADMIN = { id: 1, username: "ana", role: "administrador", isMaster: false };
export const USER = { id: 2, username: "luis", role: "usuario", isMaster: false };

export function scanStatus(overrides = {}) {
  return {
    state: "completed",
    scanScope: "",
    scanClientId: null,
    workingPath: null,
    startedAt: null,
    finishedAt: null,
    clientsTotal: 0,
    clientsScanned: 0,
    clientsMatched: 0,
    filesSeen: 0,
    filesProcessed: 0,
    filesLinked: 0,
    filesInvalid: 0,
    errors: 0,
    cancelRequested: false,
    message: null,
    ...overrides,
  };
}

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
  bridge.answer("get_dashboard", {
    protocol_version: 1,
    data_status: "ready",
    year: 2026,
    month: 3,
    month_name: "Marzo",
    metrics: { presented: null, pending: null, fiel_expiring: null },
    calendar: [],
    pending: [],
  });
  bridge.answer("get_pending_tasks", []);
  bridge.answer("get_exercises", { protocol_version: 1, data_status: "ready", current_year: 2026, available: [2026], options: [] });
  bridge.answer("get_clients", { protocol_version: 1, data_status: "ready", year: 2026, month: 3, active: [], inactive: [] });
  bridge.answer("get_informative_clients", { protocol_version: 1, data_status: "ready", year: 2026, month: 3, active: [], inactive: [] });
  bridge.answer("get_email_log", []);
  bridge.answer("get_users", []);
  bridge.answer("get_scan_status", scanStatus());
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

let probeScript = null;

async function buildProbe() {
  if (probeScript) return probeScript;
  const result = await esbuild.build({
    entryPoints: [path.join(REPO_ROOT, "tests/page/support/config-datos-probe.js")],
    plugins: [logRegistryCalls],
    bundle: true,
    format: "esm",
    target: ["es2022", "chrome110"],
    outdir: "/virtual",
    write: false,
    logLevel: "silent",
  });
  probeScript = result.outputFiles.find((file) => file.path.endsWith(".js")).text;
  return probeScript;
}

const SERVER = discovered("Despacho", "192.168.1.20", 8766);

// Signs in (administrator unless told) and opens `view` (null: stays on
// Principal). setup(bridge) may override any answer before the page loads.
// clock: the fake clock's start; it is paused at `pauseAt` (a minute later
// unless told) before the sign-in, so that from the shell's opening on time
// moves only when the test moves it.
export async function openDataTab(t, { user = ADMIN, setup, view = "configuracion", clock = TODAY, pauseAt, viewport } = {}) {
  const opened = await openPage(t, {
    clock,
    viewport,
    load: false,
    setup(bridge) {
      standardStart(bridge, { servers: [SERVER] });
      bridge.answer("check_backend", health(SERVER.server_name, { port: SERVER.api_port }));
      bridge.answer("get_auth_status", { setupRequired: false });
      bridge.answer("login", user);
      answerBackground(bridge);
      setup?.(bridge);
    },
  });
  const script = await buildProbe();
  await opened.context.route(`**/${ASSET_NAMES.script}`, (route) =>
    route.fulfill({ status: 200, contentType: "text/javascript", body: script }),
  );
  await opened.load();
  const { page } = opened;
  await page.locator("#authentication-form").waitFor({ state: "visible" });
  await opened.context.clock.pauseAt(pauseAt ?? new Date(clock.getTime() + 60_000));
  await page.fill("#authentication-username", user.username);
  await page.fill("#authentication-password", "secreto1");
  await page.click("#authentication-submit");
  await page.locator("#dashboard-screen").waitFor({ state: "visible" });
  if (view) {
    await page.click(`[data-dashboard-view="${view}"]`);
    await page.locator(`#view-${view}`).waitFor({ state: "visible" });
  }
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
