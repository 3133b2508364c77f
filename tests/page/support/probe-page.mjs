// What the view fixtures share: the office's server and period, the answers
// of the views that load in the background, and a signed-in page whose script
// is a probe entry of this folder instead of the page's own.
import path from "node:path";
import * as esbuild from "esbuild";
import { ASSET_NAMES } from "../../../scripts/build-page.mjs";
import { REPO_ROOT } from "./command-table.mjs";
import { discovered, signIn } from "./harness.mjs";

export const BASE_URL = "http://192.168.1.20:8766";
// Local noon, so that the page's current period is March 2026 in any zone.
export const TODAY = new Date(2026, 2, 10, 12, 0, 0);
export const YEAR = 2026;
export const MONTH = 3;

const SERVER = discovered("Despacho", "192.168.1.20", 8766);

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

// Well-formed answers for what the other views load in the background, so
// that a test sees only its own view's calls fail or succeed.
export function answerBackground(bridge) {
  bridge.answer("get_dashboard", {
    protocol_version: 1,
    data_status: "ready",
    year: YEAR,
    month: MONTH,
    month_name: "Marzo",
    metrics: { presented: null, pending: null, fiel_expiring: null },
    calendar: [],
    pending: [],
  });
  bridge.answer("get_pending_tasks", []);
  bridge.answer("get_exercises", { protocol_version: 1, data_status: "ready", current_year: YEAR, available: [YEAR], options: [] });
  bridge.answer("get_informative_clients", { protocol_version: 1, data_status: "ready", year: YEAR, month: MONTH, active: [], inactive: [] });
  bridge.answer("get_scan_status", scanStatus());
  bridge.answer("get_email_log", []);
}

const probeScripts = new Map();

// The page's script bundled from `entry` (a file of this folder), once per run.
async function buildProbe(entry, plugins) {
  if (!probeScripts.has(entry)) {
    const result = await esbuild.build({
      entryPoints: [path.join(REPO_ROOT, "tests/page/support", entry)],
      plugins,
      bundle: true,
      format: "esm",
      target: ["es2022", "chrome110"],
      outdir: "/virtual",
      write: false,
      logLevel: "silent",
    });
    probeScripts.set(entry, result.outputFiles.find((file) => file.path.endsWith(".js")).text);
  }
  return probeScripts.get(entry);
}

// Signs in to the office's server with the page script built from `probe`
// (plugins: esbuild plugins for that build). patchDocument(html) may rewrite
// index.html before the page reads it; the other options are signIn's.
export async function signInWithProbe(t, { probe, plugins = [], patchDocument, ...options }) {
  const script = await buildProbe(probe, plugins);
  return signIn(t, {
    ...options,
    server: SERVER,
    async beforeLoad({ context }) {
      await context.route(`**/${ASSET_NAMES.script}`, (route) =>
        route.fulfill({ status: 200, contentType: "text/javascript", body: script }),
      );
      if (patchDocument) {
        await context.route(
          (url) => url.pathname === "/",
          async (route) => {
            const response = await route.fetch();
            await route.fulfill({ response, body: patchDocument(await response.text()) });
          },
        );
      }
    },
  });
}

// Opens a view from the shell's menu and waits until it shows.
export async function showView(page, view) {
  await page.click(`[data-dashboard-view="${view}"]`);
  await page.locator(`#view-${view}`).waitFor({ state: "visible" });
}
