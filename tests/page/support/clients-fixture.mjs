// Fixture of the Contribuyentes and client-detail page tests: records shaped
// like the native replies, and a signed-in page on the Contribuyentes view.
import assert from "node:assert/strict";
import path from "node:path";
import * as esbuild from "esbuild";
import { ASSET_NAMES } from "../../../scripts/build-page.mjs";
import { REPO_ROOT } from "./command-table.mjs";
import { discovered, health, openPage, standardStart } from "./harness.mjs";

export const BASE_URL = "http://192.168.1.20:8766";
// Local noon, so that the page's current period is March 2026 in any zone.
export const TODAY = new Date(2026, 2, 10, 12, 0, 0);
export const YEAR = 2026;
export const MONTH = 3;

export function clientRow(id, name, overrides = {}) {
  return {
    id,
    client_name: name,
    rfc: null,
    active: true,
    declaration_status: "pendiente",
    declaration_total: 0,
    declaration_generated: 0,
    declaration_presented: 0,
    email_status: "no_enviado",
    ...overrides,
  };
}

export function clientsReply({ active = [], inactive = [], year = YEAR, month = MONTH } = {}) {
  return { protocol_version: 1, data_status: "ready", year, month, active, inactive };
}

export function identity(overrides = {}) {
  return {
    id: 7,
    client_name: "Comercial Norte",
    rfc: "CNO010101AB1",
    curp: null,
    email: "norte@ejemplo.com",
    person_type: "moral",
    ciec: "ciec-secreta",
    fiel: "fiel-secreta",
    fiel_date: null,
    calcular_anual_resico: false,
    active: true,
    regimes: [{ code: "601", name: "General de Ley", periodicity: "mensual" }],
    ...overrides,
  };
}

export function obligation(overrides = {}) {
  return {
    id: 100,
    code: "IVA_MENSUAL",
    name: "IVA mensual",
    short_name: "IVA",
    periodicity: "mensual",
    informative: false,
    generated: true,
    status: "pendiente",
    period: "2026-02",
    due_date: "2026-03-17",
    files: [],
    ...overrides,
  };
}

export function declarationFile(id, overrides = {}) {
  return {
    id,
    obligation_code: "IVA_MENSUAL",
    file_name: `archivo-${id}.pdf`,
    declaration_type: "normal",
    document_type: "acuse",
    presentation_date: null,
    operation_number: null,
    amount_due: null,
    actualization: null,
    surcharges: null,
    amount_to_pay: null,
    credit_balance: null,
    path: `C:\\Declaraciones\\archivo-${id}.pdf`,
    status: "enlazada",
    ...overrides,
  };
}

export function detailReply({ client = identity(), obligations = [], informative = [], tasks = [], ...rest } = {}) {
  return {
    client,
    obligations,
    informative_obligations: informative,
    informative_obligation_codes: informative.map((o) => o.code),
    assigned_obligations: [],
    pending_tasks: tasks,
    year: YEAR,
    month: MONTH,
    ...rest,
  };
}

export function regime(codigo, nombre, overrides = {}) {
  return {
    codigo,
    descripcion: `Régimen ${nombre}`,
    nombre_corto: nombre,
    nombre_coloquial: "",
    periodicidades: ["mensual"],
    persona_fisica: true,
    persona_moral: true,
    fuente: "SAT",
    version_catalogo: "2026",
    ...overrides,
  };
}

export function catalogObligation(codigo, nombre, overrides = {}) {
  return {
    codigo,
    nombre,
    nombre_corto: nombre,
    impuesto: "IVA",
    periodicidad: "mensual",
    seleccionable: true,
    es_universal: false,
    regimenes: [],
    fuente: "SAT",
    referencia_sat: "",
    ...overrides,
  };
}

export function catalog(items) {
  return { protocol_version: 1, data_status: "ready", items };
}

// Well-formed answers for what other views load in the background, so that
// these tests see only the Contribuyentes view's own calls fail or succeed.
function answerBackground(bridge) {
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
  bridge.answer("get_scan_status", {
    state: "completed", scanScope: "", scanClientId: null, workingPath: null, startedAt: null, finishedAt: null,
    clientsTotal: 0, clientsScanned: 0, clientsMatched: 0, filesSeen: 0, filesProcessed: 0, filesLinked: 0,
    filesInvalid: 0, errors: 0, cancelRequested: false, message: null,
  });
  bridge.answer("get_email_log", []);
}

let probeScript = null;

// The page's script with clients-probe.js as its entry (see there).
async function buildProbe() {
  if (probeScript) return probeScript;
  const result = await esbuild.build({
    entryPoints: [path.join(REPO_ROOT, "tests/page/support/clients-probe.js")],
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

// Signs in and opens the Contribuyentes view with `list` as the get_clients
// answer (setup may override any answer before the page loads). The page
// runs with the probe entry, so window.__quelvarTest is there.
// patchDocument(html) may rewrite index.html before the page reads it.
// clock: the fake clock's start (null: the real clock).
export async function openClients(
  t,
  { list = clientsReply(), setup, user, viewport, view = "contribuyentes", patchDocument, clock = TODAY } = {},
) {
  const signedUser = user ?? { id: 1, username: "ana", role: "administrador", isMaster: false };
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
      bridge.answer("get_clients", list);
      setup?.(bridge);
    },
  });
  const script = await buildProbe();
  await opened.context.route(`**/${ASSET_NAMES.script}`, (route) =>
    route.fulfill({ status: 200, contentType: "text/javascript", body: script }),
  );
  if (patchDocument) {
    await opened.context.route(
      (url) => url.pathname === "/",
      async (route) => {
        const response = await route.fetch();
        await route.fulfill({ response, body: patchDocument(await response.text()) });
      },
    );
  }
  await opened.load();
  const { page } = opened;
  await page.locator("#authentication-form").waitFor({ state: "visible" });
  await page.fill("#authentication-username", signedUser.username);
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
  return page.evaluate(([operation, list]) => window.__quelvarTest.call(operation, ...list), [name, args]);
}

// What the stand-ins of other views were asked, as [name, ...args].
export function standInCalls(page) {
  return page.evaluate(() => window.__quelvarTest.calls.slice());
}

// Checks the calls made to stand-ins since `since` (a length of standInCalls)
// among the names of `expected` and `among`, in any order. A name that a
// real view provides by now is not stood in, so it drops out of both sides.
export async function assertStandInCalls(page, since, expected, among = []) {
  const { calls, standIns } = await page.evaluate(() => ({ calls: window.__quelvarTest.calls.slice(), standIns: window.__quelvarTest.standIns }));
  const names = new Set([...expected.map(([name]) => name), ...among]);
  const key = (entry) => JSON.stringify(entry);
  const actual = calls.slice(since).filter(([name]) => names.has(name)).map(key).sort();
  const wanted = expected.filter(([name]) => standIns.includes(name)).map(key).sort();
  assert.deepEqual(actual, wanted);
}

// The rows of one client table, as the user reads them.
export function tableRows(page, bodyId) {
  return page.locator(`#${bodyId} tr`).evaluateAll((rows) =>
    rows.map((row) => [...row.cells].map((cell) => cell.textContent.trim())),
  );
}
