// The Informativas view in the page: the lists of a month by group, search,
// switch and month buttons, failures, the informative detail with its status
// toggle, the informative save of the client form, and overlapping answers.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  BASE_URL,
  catalog,
  catalogObligation,
  detailReply,
  identity,
  obligation,
  openClients,
} from "./support/clients-fixture.mjs";

function infoClient(id, name, fields = {}) {
  return { id, client_name: name, rfc: null, status: "pendiente", obligations: [], ...fields };
}

function infoReply({ active = [], inactive = [], year = 2026, month = 3 } = {}) {
  return { protocol_version: 1, data_status: "ready", year, month, active, inactive };
}

const NORTE = "Comercial <b>Norte</b>";
const DIOT = obligation({ id: 300, code: "DIOT_MENSUAL", name: "DIOT", informative: true, status: "pendiente", period: "2026-02" });
const IEPS = obligation({ id: 301, code: "IEPS_INFORMATIVA_ANUAL", name: "IEPS anual", informative: true, status: "sin_generar", generated: false, periodicity: "anual", period: "2025-12" });

// March: two active clients and one inactive; April: everyone presented.
function monthReply(args) {
  if (args.month === 4) {
    return infoReply({
      month: 4,
      active: [infoClient(7, NORTE, { status: "presentada" })],
      inactive: [infoClient(9, "Gamma", { status: "presentada" })],
    });
  }
  return infoReply({
    month: args.month,
    active: [
      infoClient(7, NORTE, { rfc: "CNO010101AB1", obligations: [{}, {}] }),
      infoClient(8, "Beta", { status: "presentada", obligations: [{}] }),
    ],
    inactive: [infoClient(9, "Gamma", { rfc: "GAM010101AA1", status: "presentada" })],
  });
}

function detailFor(args) {
  if (args.clientId === 8) return detailReply({ client: identity({ id: 8, client_name: "Beta", active: false, regimes: [] }) });
  return detailReply({
    client: identity({ id: 7, client_name: NORTE, curp: null, email: null, fiel_date: null }),
    obligations: [obligation({ id: 100 })],
    informative: [DIOT, IEPS],
  });
}

function openInformatives(t, { setup } = {}) {
  return openClients(t, {
    view: "informativas",
    setup(b) {
      b.on("get_informative_clients", monthReply);
      b.on("get_client_detail", detailFor);
      b.answer("get_obligaciones", catalog([
        catalogObligation("DIOT_MENSUAL", "DIOT"),
        catalogObligation("IEPS_INFORMATIVA_ANUAL", "IEPS anual", { seleccionable: false }),
      ]));
      setup?.(b);
    },
  });
}

function rows(page) {
  return page.locator("#informative-clients-body tr").evaluateAll((trs) =>
    trs.map((tr) => [...tr.cells].map((cell) => cell.textContent.trim())),
  );
}

function selectedMonth(page) {
  return page.evaluate(() =>
    [...document.querySelectorAll("[data-informative-month]")]
      .filter((b) => b.getAttribute("aria-selected") === "true")
      .map((b) => [b.dataset.informativeMonth, b.tabIndex]),
  );
}

function dataMessage(page) {
  return page.locator("#informative-data-message").evaluate((el) => (el.hidden ? null : [el.textContent, el.dataset.state]));
}

async function openDetail(page, id) {
  await page.click(`tr[data-informative-client-id="${id}"]`);
  await page.locator("#informative-detail h2").waitFor();
}

const MARCH_ROWS = [
  [NORTE, "CNO010101AB1", "2", "Pendiente"],
  ["Beta", "—", "1", "Presentada"],
  ["Inactivos"],
  ["Gamma", "GAM010101AA1", "0", "Presentada"],
];

const emptyGroup = (group) =>
  `No hay contribuyentes ${group} con declaraciones informativas con vencimiento en el periodo seleccionado que coincidan con los filtros.`;

test("the lists of a month by group, their filters and the month buttons", async (t) => {
  const { page, bridge, assertClean } = await openInformatives(t);
  await page.locator("tr[data-informative-client-id]").first().waitFor();
  assert.deepEqual(bridge.named("get_informative_clients").map((c) => c.args), [{ url: BASE_URL, year: 2026, month: 3 }]);
  assert.deepEqual(await rows(page), MARCH_ROWS);
  assert.equal(await page.locator("#informative-clients-body b").count(), 0, "names are text");
  assert.equal(await page.locator("#informative-exercise-label").textContent(), "2026");
  assert.deepEqual(await selectedMonth(page), [["3", 0]]);
  assert.equal(await dataMessage(page), null);
  assert.equal(await page.locator("#informative-detail").textContent(), "◎Selecciona un contribuyenteConsulta sus obligaciones informativas del periodo.");

  await page.fill("#informative-search", "  cno0101 ");
  assert.deepEqual(await rows(page), [MARCH_ROWS[0], ["Inactivos"], [emptyGroup("inactivos")]]);
  await page.fill("#informative-search", "");
  await page.check("#hide-presented-informative");
  assert.deepEqual(await rows(page), [MARCH_ROWS[0], ["Inactivos"], [emptyGroup("inactivos")]]);

  // Everyone presented, the switch still on.
  await page.click('[data-informative-month="4"]');
  await page.waitForFunction(() => document.querySelectorAll("#informative-clients-body .empty-row").length === 2);
  assert.deepEqual(bridge.named("get_informative_clients").at(-1).args, { url: BASE_URL, year: 2026, month: 4 });
  assert.deepEqual(await rows(page), [[emptyGroup("activos")], ["Inactivos"], [emptyGroup("inactivos")]]);
  await page.uncheck("#hide-presented-informative");

  // The reply's month wins over the one asked for.
  bridge.on("get_informative_clients", (args) => monthReply({ month: args.month === 5 ? 6 : args.month }));
  await page.click('[data-informative-month="5"]');
  await page.waitForFunction(() => document.querySelector('[data-informative-month="6"]').getAttribute("aria-selected") === "true");
  assert.deepEqual(await selectedMonth(page), [["6", 0]]);
  assert.equal(await page.evaluate(() => window.__quelvarTest.state.informativePeriod.month), 6);

  bridge.fail("get_informative_clients", "El módulo de declaraciones informativas respondió con HTTP 500 Internal Server Error");
  await page.click('[data-informative-month="7"]');
  await page.locator("#informative-data-message", { hasText: "HTTP 500" }).waitFor();
  assert.deepEqual(await dataMessage(page), ["El módulo de declaraciones informativas respondió con HTTP 500 Internal Server Error", "error"]);
  assert.deepEqual(await rows(page), [["No fue posible cargar las declaraciones informativas."]]);
  await page.fill("#informative-search", "gamma");
  assert.deepEqual(await rows(page), [["No fue posible cargar las declaraciones informativas."]], "nothing to filter");
  assertClean();
});

test("the informative detail of a row, its status toggle and its way into the informative edit", async (t) => {
  const { page, bridge, context, assertClean } = await openInformatives(t);
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await openDetail(page, 7);
  assert.deepEqual(bridge.named("get_client_detail").at(-1).args, { url: BASE_URL, clientId: 7, year: 2026, month: 3 });
  assert.deepEqual(
    await page.locator("tr.is-selected").evaluateAll((trs) => trs.map((tr) => tr.dataset.informativeClientId)),
    ["7"],
  );
  const aside = await page.locator("#informative-detail").evaluate((d) => ({
    name: d.querySelector("h2").textContent,
    state: d.querySelector(".client-state").className,
    copy: d.querySelector(".client-credential-tools").textContent,
    fiel: d.querySelector(".client-fiel-line").textContent,
    edit: [d.querySelector(".informative-edit-button").getAttribute("aria-label"), d.querySelector(".informative-edit-button").title],
    identity: [...d.querySelectorAll(".client-identity dd")].map((dd) => dd.textContent),
    section: d.querySelector(".client-detail-section h3").textContent,
    obligations: [...d.querySelectorAll(".detail-obligation-row")].map((row) => row.textContent),
    toggles: [...d.querySelectorAll(".detail-obligation-status-button")].map((b) => [b.dataset.declarationId, b.dataset.declarationStatus]),
    line: d.querySelector("#informative-detail-action-message").textContent,
    markup: d.querySelectorAll("b").length,
  }));
  assert.deepEqual(aside, {
    name: NORTE,
    state: "client-state is-active",
    copy: "CopiarCIECFIEL",
    fiel: "FIEL vence Sin registrar",
    edit: ["Editar informativas", "Editar declaraciones informativas"],
    identity: ["CNO010101AB1", "—", "Sin registrar", "General de Ley"],
    section: "Declaraciones informativas del periodo",
    obligations: ["DIOTVence 17 mar 2026Febrero 2026Pendiente", "IEPS anualVencimiento aún no generadoEjercicio 2025Sin generar"],
    toggles: [["300", "presentada"]],
    line: "Las informativas directas se pueden quitar aquí; las derivadas de IEPS se controlan con IEPS Mensual.",
    markup: 0,
  });

  await page.click("#informative-detail .credential-button[data-credential='ciec']");
  await page.locator("#informative-detail-action-message", { hasText: "CIEC copiada al portapapeles." }).waitFor();
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "ciec-secreta");

  // The toggle reloads the lists, which draw this detail again, and reports here.
  const lists = bridge.named("get_informative_clients").length;
  const details = bridge.named("get_client_detail").length;
  bridge.answer("update_declaration_status", { id: 300, status: "presentada", message: "ok" });
  await page.click("#informative-detail .detail-obligation-status-button");
  await page.locator("#informative-detail-action-message", { hasText: "Declaración marcada como Presentada." }).waitFor();
  assert.deepEqual(bridge.named("update_declaration_status").map((c) => c.args), [{ url: BASE_URL, declarationId: 300, status: "presentada" }]);
  assert.equal(bridge.named("get_informative_clients").length, lists + 1);
  assert.equal(bridge.named("get_client_detail").length, details + 1, "the detail loads once, with the lists");
  assert.equal(await page.locator("#client-detail-action-message").count(), 0, "the Contribuyentes detail is not touched");

  // Enter on another row; a client without informative obligations.
  await page.focus('tr[data-informative-client-id="8"]');
  await page.keyboard.press("Enter");
  await page.locator("#informative-detail h2", { hasText: "Beta" }).waitFor();
  assert.deepEqual(
    await page.locator("#informative-detail").evaluate((d) => [
      d.querySelector(".client-state").textContent,
      d.querySelector(".client-detail-note").textContent,
      [...d.querySelectorAll(".client-identity dd")].at(-1).textContent,
    ]),
    ["Inactivo", "Sin obligaciones informativas", "Sin registrar"],
  );

  // A failed detail load leaves the aside as it was.
  bridge.fail("get_client_detail", "Contribuyente no encontrado");
  await page.click('tr[data-informative-client-id="7"]');
  await page.locator("#informative-data-message", { hasText: "Contribuyente no encontrado" }).waitFor();
  assert.equal(await page.locator("#informative-detail h2").textContent(), "Beta");

  // Filtering the selected client out empties the aside.
  bridge.on("get_client_detail", detailFor);
  await openDetail(page, 8);
  await page.fill("#informative-search", "norte");
  await page.locator("#informative-detail .client-detail-empty").waitFor();
  assert.equal(await page.locator("#informative-detail").textContent(), "◎Selecciona un contribuyenteConsulta sus obligaciones informativas del periodo.");

  await page.fill("#informative-search", "");
  await openDetail(page, 7);
  await page.click("#informative-detail .informative-edit-button");
  await page.locator("#client-form-message", { hasText: "Puedes quitar informativas." }).waitFor();
  assert.equal(await page.locator("#client-form-title").textContent(), "Editar declaraciones informativas");
  assert.deepEqual(bridge.named("get_client_detail").at(-1).args, { url: BASE_URL, clientId: 7, year: 2026, month: 3 });
  assertClean();
});

test("the informative save asks the month, confirms, updates and moves the view to that month", async (t) => {
  const { page, bridge, assertClean } = await openInformatives(t, { setup: (b) => b.defer("update_informative_obligations") });
  const confirms = [];
  const answers = [];
  page.on("dialog", (dialog) => {
    confirms.push(dialog.message());
    return answers.shift() ? dialog.accept() : dialog.dismiss();
  });
  await openDetail(page, 7);
  await page.click("#informative-detail .informative-edit-button");
  await page.locator("#client-form-message", { hasText: "Puedes quitar informativas." }).waitFor();
  await page.uncheck('input[name="obligationCodes"][value="DIOT_MENSUAL"]');
  const sent = () => bridge.named("update_informative_obligations").length;

  // Cancelling the month question sends nothing.
  await page.click("#save-client-button");
  await page.locator("#obligation-period-dialog").waitFor();
  assert.deepEqual(
    await page.evaluate(() => [
      document.getElementById("obligation-period-title").textContent,
      document.getElementById("obligation-period-message").textContent,
      [...document.getElementById("obligation-period-year").options].map((o) => o.value),
      document.getElementById("obligation-period-month").value,
    ]),
    [
      "Desde qué mes aplicar el cambio",
      "El ejercicio se toma del panel principal. Solo se quitarán declaraciones informativas desde el mes indicado; las obligaciones generales no se modificarán.",
      ["2026"],
      "3",
    ],
  );
  await page.click("#cancel-obligation-period");
  await page.locator("#obligation-period-dialog").waitFor({ state: "hidden" });
  assert.equal(await page.locator("#new-client-panel").isVisible(), true);

  // Declining the confirmation sends nothing either.
  answers.push(false);
  await page.click("#save-client-button");
  await page.selectOption("#obligation-period-month", "5");
  await page.click("#confirm-obligation-period");
  await page.waitForFunction(() => !document.getElementById("obligation-period-dialog").open);
  await bridge.quiet(page);
  assert.deepEqual(confirms, [
    "Se quitarán las declaraciones informativas directas desmarcadas desde Mayo 2026. Las informativas derivadas de IEPS o ISR se controlan desde Contribuyentes; los periodos anteriores y las obligaciones generales se conservarán. ¿Deseas continuar?",
  ]);
  assert.equal(sent(), 0);
  assert.equal(await page.locator("#new-client-panel").isVisible(), true);

  // Refused by the server: the form stays open with the error.
  answers.push(true);
  await page.click("#save-client-button");
  await page.selectOption("#obligation-period-month", "5");
  await page.click("#confirm-obligation-period");
  const first = await bridge.waitForCall("update_informative_obligations", 1);
  assert.deepEqual(first.args, {
    url: BASE_URL,
    clientId: 7,
    input: { year: 2026, month: 5, obligationCodes: ["IEPS_INFORMATIVA_ANUAL"] },
  });
  assert.deepEqual(
    await page.evaluate(() => [
      // Busy: disabled, or aria-disabled where it keeps the focus.
      ((b) => b.disabled || b.getAttribute("aria-disabled") === "true")(document.getElementById("save-client-button")),
      document.getElementById("client-form-message").textContent,
      document.getElementById("client-form-message").dataset.state,
    ]),
    [true, "Actualizando declaraciones informativas…", "info"],
  );
  first.reject("La actualización de informativas respondió con HTTP 409 Conflict");
  await page.locator("#client-form-message", { hasText: "HTTP 409" }).waitFor();
  assert.equal(await page.locator("#client-form-message").getAttribute("data-state"), "error");
  assert.equal(await page.locator("#save-client-button").isDisabled(), false);
  assert.equal(await page.locator("#new-client-panel").isVisible(), true);
  assert.deepEqual(await selectedMonth(page), [["3", 0]], "the view stays where it was");

  answers.push(true);
  await page.click("#save-client-button");
  await page.selectOption("#obligation-period-month", "5");
  await page.click("#confirm-obligation-period");
  const lists = bridge.named("get_informative_clients").length;
  (await bridge.waitForCall("update_informative_obligations", 2)).resolve({ message: "Se quitaron 2 declaraciones informativas.", eliminadas: 2, periodos_conservados: 1 });
  await page.locator("#informative-data-message", { hasText: "Se quitaron 2 declaraciones informativas." }).waitFor();
  assert.equal(await page.locator("#new-client-panel").isHidden(), true);
  assert.equal(await page.locator("#view-contribuyentes").isHidden(), true);
  assert.deepEqual(await selectedMonth(page), [["5", 0]]);
  assert.deepEqual(bridge.named("get_informative_clients").slice(lists).map((c) => c.args), [{ url: BASE_URL, year: 2026, month: 5 }]);
  await page.waitForFunction(() => document.querySelector("#informative-detail h2")?.textContent.includes("Norte"));
  assert.deepEqual(bridge.named("get_client_detail").at(-1).args, { url: BASE_URL, clientId: 7, year: 2026, month: 5 });
  assertClean();
});

test("with overlapping answers the month and the client chosen last are the ones shown", async (t) => {
  const { page, bridge, assertClean } = await openInformatives(t);
  await page.locator("tr[data-informative-client-id]").first().waitFor();
  bridge.defer("get_informative_clients");
  bridge.defer("get_client_detail");

  await page.click('[data-informative-month="4"]');
  const april = await bridge.waitForCall("get_informative_clients", 2);
  await page.click('[data-informative-month="5"]');
  const may = await bridge.waitForCall("get_informative_clients", 3);
  may.resolve(monthReply({ month: 5 }));
  await page.waitForFunction(() => document.querySelectorAll("tr[data-informative-client-id]").length === 3);
  april.resolve(monthReply({ month: 4 }));
  await bridge.quiet(page);
  assert.deepEqual(await selectedMonth(page), [["5", 0]]);
  assert.deepEqual(await rows(page), MARCH_ROWS);

  await page.click('tr[data-informative-client-id="7"]');
  const slow = await bridge.waitForCall("get_client_detail", 1);
  await page.click('tr[data-informative-client-id="8"]');
  const fast = await bridge.waitForCall("get_client_detail", 2);
  fast.resolve(detailFor(fast.args));
  await page.locator("#informative-detail h2", { hasText: "Beta" }).waitFor();
  slow.resolve(detailFor(slow.args));
  await bridge.quiet(page);
  assert.equal(await page.locator("#informative-detail h2").textContent(), "Beta");
  assert.deepEqual(
    await page.locator("tr.is-selected").evaluateAll((trs) => trs.map((tr) => tr.dataset.informativeClientId)),
    ["8"],
  );
  assertClean();
});

function settled(page) {
  return page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
}

function selectedRows(page) {
  return page.locator("#informative-clients-body tr.is-selected").evaluateAll((trs) => trs.map((tr) => tr.dataset.informativeClientId));
}

test("a detail or a status toggle answered after the user moved on draws nothing and selects nothing", async (t) => {
  const { page, bridge, assertClean } = await openInformatives(t);
  await page.locator("tr[data-informative-client-id]").first().waitFor();

  // A detail asked for in March, answered after the user moved to April.
  const details = bridge.hold("get_client_detail");
  const lists = bridge.hold("get_informative_clients");
  await page.click('tr[data-informative-client-id="7"]');
  const march = await details.next();
  await page.click('[data-informative-month="4"]');
  const april = await lists.next();
  march.answer(detailFor(march.args));
  await settled(page);
  assert.equal(await page.locator("#informative-detail .client-detail-empty").count(), 1, "March's detail is not drawn in April");
  april.answer(monthReply(april.args));
  const aprilDetail = await details.next();
  assert.deepEqual(aprilDetail.args, { url: BASE_URL, clientId: 7, year: 2026, month: 4 });
  aprilDetail.answer(detailFor(aprilDetail.args));
  await page.locator("#informative-detail h2").waitFor();
  bridge.on("get_informative_clients", monthReply);
  bridge.on("get_client_detail", detailFor);

  // A toggle of client 7 answered after the user chose client 9.
  const toggles = bridge.hold("update_declaration_status");
  await page.click('[data-informative-month="3"]');
  await page.locator('tr[data-informative-client-id="8"]').waitFor();
  await page.locator("#informative-detail .detail-obligation-status-button").waitFor();
  await page.click("#informative-detail .detail-obligation-status-button");
  const toggle = await toggles.next();
  await openDetail(page, 8);
  await page.locator("#informative-detail h2", { hasText: "Beta" }).waitFor();
  const reloads = bridge.named("get_informative_clients").length;
  toggle.answer({ id: 300, status: "presentada", message: "ok" });
  await bridge.waitForCall("get_informative_clients", reloads + 1);
  await settled(page);
  assert.equal(await page.locator("#informative-detail h2").textContent(), "Beta");
  assert.deepEqual(await selectedRows(page), ["8"]);
  assert.equal(await page.locator("#informative-detail-action-message").textContent(), "Las informativas directas se pueden quitar aquí; las derivadas de IEPS se controlan con IEPS Mensual.");
  assertClean();
});

test("the informative save touches only its own form, and selects the edited client only while the new month lists it", async (t) => {
  const { page, bridge, assertClean } = await openInformatives(t, {
    setup(b) {
      // June lists only Beta.
      b.on("get_informative_clients", (args) => (args.month === 6 ? infoReply({ month: 6, active: [infoClient(8, "Beta")] }) : monthReply(args)));
    },
  });
  page.on("dialog", (dialog) => dialog.accept());
  const saves = bridge.hold("update_informative_obligations");
  const formState = () =>
    page.evaluate(() => [
      !document.getElementById("new-client-panel").hidden,
      document.getElementById("client-form-title").textContent,
      document.getElementById("client-form-message").textContent,
    ]);
  const saveFromMonth = async (month) => {
    await page.click("#save-client-button");
    await page.selectOption("#obligation-period-month", String(month));
    await page.click("#confirm-obligation-period");
    return saves.next();
  };
  for (const release of [(held) => held.fail("La actualización de informativas respondió con HTTP 409 Conflict"), (held) => held.answer({ message: "Sin cambios." })]) {
    await openDetail(page, 7);
    await page.click("#informative-detail .informative-edit-button");
    await page.locator("#client-form-message", { hasText: "Puedes quitar informativas." }).waitFor();
    const held = await saveFromMonth(3);
    // The user closes the form and opens the edit of another client.
    await page.keyboard.press("Escape");
    await page.locator("#new-client-panel").waitFor({ state: "hidden" });
    await openDetail(page, 8);
    await page.locator("#informative-detail h2", { hasText: "Beta" }).waitFor();
    await page.click("#informative-detail .informative-edit-button");
    await page.locator("#client-form-message", { hasText: "Puedes quitar informativas." }).waitFor();
    release(held);
    await settled(page);
    assert.deepEqual(await formState(), [
      true,
      "Editar declaraciones informativas",
      "Puedes quitar informativas. Para registrar una nueva utiliza Contribuyentes.",
    ]);
    await page.keyboard.press("Escape");
    await page.locator("#new-client-panel").waitFor({ state: "hidden" });
  }

  // Saved from June, which no longer lists the edited client.
  await openDetail(page, 7);
  await page.click("#informative-detail .informative-edit-button");
  await page.locator("#client-form-message", { hasText: "Puedes quitar informativas." }).waitFor();
  const june = await saveFromMonth(6);
  june.answer({ message: "Se quitaron 1 declaraciones informativas." });
  await page.locator("#informative-data-message", { hasText: "Se quitaron 1 declaraciones informativas." }).waitFor();
  await settled(page);
  assert.deepEqual(await selectedMonth(page), [["6", 0]]);
  assert.equal(await page.locator("#informative-detail .client-detail-empty").count(), 1);
  assert.deepEqual(await selectedRows(page), []);
  assertClean();
});

test("an informative save answered after its form was closed keeps the month the user went to", async (t) => {
  const { page, bridge, assertClean } = await openInformatives(t);
  page.on("dialog", (dialog) => dialog.accept());
  const saves = bridge.hold("update_informative_obligations");
  await openDetail(page, 7);
  await page.click("#informative-detail .informative-edit-button");
  await page.locator("#client-form-message", { hasText: "Puedes quitar informativas." }).waitFor();
  await page.click("#save-client-button");
  await page.selectOption("#obligation-period-month", "5");
  await page.click("#confirm-obligation-period");
  const held = await saves.next();
  await page.keyboard.press("Escape");
  await page.locator("#new-client-panel").waitFor({ state: "hidden" });
  await page.click('[data-informative-month="4"]');
  // April does not list Beta.
  await page.locator('tr[data-informative-client-id="8"]').waitFor({ state: "detached" });
  const lists = bridge.named("get_informative_clients").length;
  held.answer({ message: "Se quitaron 2 declaraciones informativas." });
  // The data changed: the month shown is loaded again, and the save reports there.
  await page.locator("#informative-data-message", { hasText: "Se quitaron 2 declaraciones informativas." }).waitFor();
  assert.deepEqual(await selectedMonth(page), [["4", 0]]);
  assert.deepEqual(bridge.named("get_informative_clients").slice(lists).map((call) => call.args.month), [4]);
  assertClean();
});

test("the month buttons go by keyboard: the arrows to the month beside, Home and End to January and December", async (t) => {
  const { page, bridge, assertClean } = await openInformatives(t);
  await page.locator('[data-informative-month="3"][aria-selected="true"]').waitFor();
  await page.focus("#informative-search");
  await page.keyboard.press("Shift+Tab");
  const before = bridge.named("get_informative_clients").length;
  for (const [key, month] of [["ArrowLeft", 2], ["End", 12], ["ArrowRight", 1], ["Home", 1], ["ArrowRight", 2]]) {
    await page.keyboard.press(key);
    await page.locator(`[data-informative-month="${month}"][aria-selected="true"]`).waitFor();
    assert.deepEqual(await selectedMonth(page), [[String(month), 0]], key);
    assert.equal(await page.evaluate(() => document.activeElement?.dataset.informativeMonth), String(month), `${key}: the focus is on the chosen month`);
  }
  await bridge.waitForCall("get_informative_clients", before + 4);
  assert.deepEqual(bridge.named("get_informative_clients").slice(before).map((call) => call.args.month), [2, 12, 1, 2]);
  assertClean();
});

test("a long list at 800×600 is one Tab stop: Tab from the filters enters at its first row, the arrows go down it, and from a row opened with Enter a few Tab presses reach the detail's controls", async (t) => {
  const many = Array.from({ length: 3000 }, (_, i) => infoClient(i + 1, `Cliente ${i + 1}`));
  const { page, assertClean } = await openClients(t, {
    view: "informativas",
    viewport: { width: 800, height: 600 },
    setup(b) {
      b.on("get_informative_clients", (args) => infoReply({ month: args.month, active: many.slice(0, 2500), inactive: many.slice(2500) }));
      b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }), informative: [DIOT] }));
    },
  });
  await page.locator("tr[data-informative-client-id]").first().waitFor();
  const focused = () =>
    page.evaluate(() => {
      const element = document.activeElement;
      return element?.dataset.informativeClientId ?? element?.dataset.credential ?? (element?.getAttribute("aria-label") || element?.id || element?.tagName);
    });
  await page.evaluate(() => scrollTo(0, 60_000));
  await page.focus("#hide-presented-informative");
  const path = [];
  for (const key of ["Tab", "ArrowDown", "ArrowDown", "Enter"]) {
    await page.keyboard.press(key);
    path.push(await focused());
  }
  assert.deepEqual(path, ["1", "2", "3", "3"]);
  await page.locator("#informative-detail h2", { hasText: "Cliente 3" }).waitFor();
  const detail = [];
  for (let i = 0; i < 6 && detail.at(-1) !== "Editar informativas"; i++) {
    await page.keyboard.press("Tab");
    detail.push(await focused());
  }
  assert.deepEqual(detail, ["ciec", "fiel", "Editar informativas"]);
  assertClean();
});

test("a long list at 800×600: the row clicked shows its informative detail on screen", async (t) => {
  const many = Array.from({ length: 3000 }, (_, i) => infoClient(i + 1, `Cliente ${i + 1}`));
  const { page, assertClean } = await openClients(t, {
    view: "informativas",
    viewport: { width: 800, height: 600 },
    setup(b) {
      b.on("get_informative_clients", (args) => infoReply({ month: args.month, active: many.slice(0, 2500), inactive: many.slice(2500) }));
      b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }), informative: [DIOT] }));
    },
  });
  await page.click('tr[data-informative-client-id="3"]');
  await page.locator("#informative-detail h2", { hasText: "Cliente 3" }).waitFor();
  const box = await page.locator("#informative-detail h2").boundingBox();
  assert.ok(box.y >= 0 && box.y + box.height <= 600, `the detail's heading lies at ${box.y}`);
  assertClean();
});
