// Fixture of the Correo, Usuarios and Sistema tab tests: a signed-in page on
// the Configuración view with one tab shown, and records shaped like the
// native replies.
import path from "node:path";
import * as esbuild from "esbuild";
import { ASSET_NAMES } from "../../../scripts/build-page.mjs";
import { REPO_ROOT } from "./command-table.mjs";
import { clientRow, clientsReply, MONTH, TODAY, YEAR } from "./clients-fixture.mjs";
import { discovered, health, openPage, standardStart } from "./harness.mjs";

export { BASE_URL, callOperation, clientRow, clientsReply, MONTH, TODAY, YEAR } from "./clients-fixture.mjs";

export const ADMIN = { id: 1, username: "ana", role: "administrador", isMaster: false };
export const MASTER = { id: 1, username: "ana", role: "administrador", isMaster: true };
export const CLERK = { id: 2, username: "luis", role: "usuario", isMaster: false };

export function emailConfiguration(overrides = {}) {
  return {
    provider: "otro",
    email: "despacho@ejemplo.com",
    signature: "Despacho Contable",
    messageTemplate: "",
    smtpHost: "mail.ejemplo.com",
    smtpPort: 465,
    smtpSecurity: "ssl",
    smtpConfigured: false,
    smtpVerified: false,
    signatureImageConfigured: false,
    signatureImageName: null,
    signatureImageData: null,
    ...overrides,
  };
}

export function user(id, username, role = "usuario", clientIds = []) {
  return { id, username, role, clientIds, active: true };
}

export function exerciseReply(available, options = [], extra = {}) {
  return { protocol_version: 1, data_status: "ready", current_year: YEAR, available, options, ...extra };
}

function answerBackground(bridge) {
  bridge.answer("get_dashboard", {
    protocol_version: 1, data_status: "ready", year: YEAR, month: MONTH, month_name: "Marzo",
    metrics: { presented: null, pending: null, fiel_expiring: null }, calendar: [], pending: [],
  });
  bridge.answer("get_pending_tasks", []);
  bridge.answer("get_exercises", exerciseReply([YEAR]));
  bridge.answer("get_informative_clients", { protocol_version: 1, data_status: "ready", year: YEAR, month: MONTH, active: [], inactive: [] });
  bridge.answer("get_scan_status", {
    state: "completed", scanScope: "", scanClientId: null, workingPath: null, startedAt: null, finishedAt: null,
    clientsTotal: 0, clientsScanned: 0, clientsMatched: 0, filesSeen: 0, filesProcessed: 0, filesLinked: 0,
    filesInvalid: 0, errors: 0, cancelRequested: false, message: null,
  });
  bridge.answer("get_scan_configuration", {
    protocolVersion: 1, dataStatus: "ready",
    configuration: { configured: false, localPath: null, sharedPath: null, sharedResource: false, markers: [], warning: null },
  });
  bridge.answer("get_database_backup_configuration", {
    primaryFolder: "", dailyTime: "02:00", retentionDays: 7, automatedEnabled: true, lastResult: null, lastError: null, lastSuccessAt: null, warnings: [],
  });
  bridge.answer("get_email_configuration", emailConfiguration());
  bridge.answer("get_email_log", []);
  bridge.answer("get_users", []);
  bridge.answer("get_clients", clientsReply({ active: [clientRow(7, "Comercial Norte")] }));
}

let probeScript = null;

async function buildProbe() {
  if (probeScript) return probeScript;
  const result = await esbuild.build({
    entryPoints: [path.join(REPO_ROOT, "tests/page/support/config-cuentas-probe.js")],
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

// Signs in, enters the Configuración view and shows `tab`. setup(bridge)
// may override any answer before the page loads; clock: the fake clock's
// start (null: the real clock).
export async function openConfiguration(t, { tab, user: signedUser = ADMIN, setup, clock = TODAY, viewport } = {}) {
  const opened = await openPage(t, {
    clock: clock ?? undefined,
    viewport,
    load: false,
    setup(bridge) {
      standardStart(bridge, { servers: [SERVER] });
      bridge.answer("check_backend", health(SERVER.server_name, { port: SERVER.api_port }));
      bridge.answer("get_auth_status", { setupRequired: false });
      bridge.answer("login", signedUser);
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
  await page.fill("#authentication-username", signedUser.username);
  await page.fill("#authentication-password", "secreto1");
  await page.click("#authentication-submit");
  await page.locator("#dashboard-screen").waitFor({ state: "visible" });
  await page.click('[data-dashboard-view="configuracion"]');
  await page.locator("#view-configuracion").waitFor({ state: "visible" });
  if (tab) {
    await page.evaluate((id) => window.__quelvarTest.call("selectConfigurationTab", id), tab);
    await page.locator(`#${tab}`).waitFor({ state: "visible" });
  }
  return opened;
}

// A result line as the user sees it: [text, data-state], or null when hidden.
export function line(page, id) {
  return page.locator(`#${id}`).evaluate((el) => (el.hidden ? null : [el.textContent, el.dataset.state ?? null]));
}

// The bytes of a w × h PNG (or JPEG) drawn by the page's own canvas.
export async function imageBytes(page, width, height, type = "image/png") {
  const base64 = await page.evaluate(
    ([w, h, mime]) => {
      const canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
      const context = canvas.getContext("2d");
      context.fillStyle = "#147d78";
      context.fillRect(0, 0, w, h);
      return canvas.toDataURL(mime).split(",")[1];
    },
    [width, height, type],
  );
  return Buffer.from(base64, "base64");
}
