// Fixture of the Contribuyentes and client-detail page tests: records shaped
// like the native replies, and a signed-in page on the Contribuyentes view.
import assert from "node:assert/strict";
import { answerBackground, MONTH, showView, signInWithProbe, TODAY, YEAR } from "./probe-page.mjs";

export { BASE_URL, MONTH, TODAY, YEAR } from "./probe-page.mjs";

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

// A PendingTask record; without a client unless the fields give one.
export function task(id, fields = {}) {
  return {
    id, description: `Tarea ${id}`, scheduledDate: null, clientId: null, clientName: null,
    status: "pendiente", completedAt: null, archived: false, createdAt: "2026-03-01T09:00:00Z", ...fields,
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

// Signs in and opens the Contribuyentes view with `list` as the get_clients
// answer (setup may override any answer before the page loads). The page
// runs with the probe entry, so window.__quelvarTest is there.
// patchDocument(html) may rewrite index.html before the page reads it.
// clock: the fake clock's start (null: the real clock).
export async function openClients(
  t,
  { list = clientsReply(), setup, user, viewport, scrollBars, view = "contribuyentes", patchDocument, clock = TODAY } = {},
) {
  const opened = await signInWithProbe(t, {
    probe: "clients-probe.js",
    patchDocument,
    user,
    clock: clock ?? undefined,
    viewport,
    scrollBars,
    setup(bridge) {
      answerBackground(bridge);
      bridge.answer("get_clients", list);
      setup?.(bridge);
    },
  });
  if (view) await showView(opened.page, view);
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
