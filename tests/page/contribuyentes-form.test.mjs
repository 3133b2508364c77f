// The client form in its three modes: texts, catalogs, RFC and RESICO rules,
// the record sent on save, delete, and closing.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  BASE_URL,
  callOperation,
  catalog,
  catalogObligation,
  clientRow,
  clientsReply,
  detailReply,
  identity,
  obligation,
  openClients,
  regime,
  assertStandInCalls,
  standInCalls,
} from "./support/clients-fixture.mjs";

const REGIMES = [
  regime("601", "General", { nombre_coloquial: "General de Ley", persona_fisica: false }),
  regime("612", "Act. empresariales", { periodicidades: ["mensual", "bimestral"], persona_moral: false }),
  regime("626", "RESICO", { nombre_coloquial: "Régimen Simplificado de Confianza" }),
  regime("605", "Sueldos", { periodicidades: ["anual"], persona_moral: false }),
  regime("621", "Incorporación", { periodicidades: ["bimestral"], persona_moral: false }),
];

const OBLIGATIONS = [
  catalogObligation("ISR_RETENCIONES", "Retenciones ISR", { es_universal: true }),
  catalogObligation("IVA_MENSUAL", "IVA mensual"),
  catalogObligation("SISTEMA_X", "Asignada <i>X</i>", { seleccionable: false }),
  catalogObligation("DIOT_MENSUAL", "DIOT"),
  catalogObligation("CONTABILIDAD_ELECTRONICA", "Contabilidad electrónica", { seleccionable: false }),
  catalogObligation("IEPS_INFORMATIVA_ANUAL", "IEPS anual", { seleccionable: false }),
  catalogObligation("ISR_P_F_DECLARACION_ANUAL", "Anual PF", { seleccionable: false }),
];

function answerCatalogs(bridge) {
  bridge.answer("get_regimenes", catalog(REGIMES));
  bridge.answer("get_obligaciones", catalog(OBLIGATIONS));
}

async function formView(page) {
  return page.evaluate(() => {
    const text = (id) => document.getElementById(id).textContent;
    const hidden = (id) => document.getElementById(id).hidden;
    return {
      eyebrow: text("client-form-eyebrow"),
      title: text("client-form-title"),
      save: text("save-client-button"),
      deleteHidden: hidden("delete-client-button"),
      activeHidden: hidden("client-active-control"),
      regimesHidden: hidden("client-regime-selection"),
      obligationsHeading: `${text("client-obligation-heading")} / ${text("client-obligation-note")}`,
      scope: document.getElementById("client-form").dataset.formScope,
      readOnlyName: document.getElementById("client-name").readOnly,
      personTypeDisabled: document.getElementById("client-person-type").disabled,
    };
  });
}

async function message(page) {
  return page.locator("#client-form-message").evaluate((el) => [el.textContent, el.dataset.state]);
}

async function waitForMessage(page, text) {
  await page.locator("#client-form-message", { hasText: text }).waitFor();
}

function regimeLabels(page) {
  return page.locator("#client-regime-options .choice-option").evaluateAll((items) =>
    items.map((item) => {
      const box = item.querySelector("input");
      const select = item.querySelector("select");
      return [box.value, box.checked, select ? `${select.value}${select.disabled ? " (off)" : ""}` : null];
    }),
  );
}

function obligationOptions(page) {
  return page.locator("#client-obligation-options .choice-option").evaluateAll((items) =>
    items.map((item) => {
      const box = item.querySelector("input");
      return [box.value, box.checked, box.disabled, item.querySelector("small").textContent];
    }),
  );
}

async function rfcCheck(page, typed) {
  await page.fill("#client-rfc", "");
  await page.locator("#client-rfc").pressSequentially(typed);
  return page.locator("#client-rfc").evaluate((el) => [el.value, el.validity.valid, el.title]);
}

const FISICA_TITLE = "RFC de persona física: 4 letras, 6 números y 3 caracteres alfanuméricos (13 caracteres).";
const MORAL_TITLE = "RFC de persona moral: 3 letras, 6 números y 3 caracteres alfanuméricos (12 caracteres).";

test("a new client: catalogs, RFC rules, periodicities, RESICO and the record sent", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    setup(b) {
      answerCatalogs(b);
      b.answer("create_client", { protocol_version: 1, data_status: "ready", client: clientRow(40, "Nueva") });
    },
  });
  await page.click("#new-client-button");
  await waitForMessage(page, "Los catálogos son de solo consulta; aquí solo se asignan al contribuyente.");
  assert.deepEqual(await formView(page), {
    eyebrow: "Alta de padrón",
    title: "Nuevo contribuyente",
    save: "Guardar contribuyente",
    deleteHidden: true,
    activeHidden: true,
    regimesHidden: false,
    obligationsHeading: "Obligaciones / Universales y por régimen",
    scope: "general",
    readOnlyName: false,
    personTypeDisabled: false,
  });
  assert.deepEqual(await page.evaluate(() => [document.body.classList.contains("modal-open"), document.getElementById("view-contribuyentes").classList.contains("modal-open")]), [true, true]);
  assert.deepEqual(bridge.named("get_obligaciones")[0].args, { url: BASE_URL, regimenes: [], seleccionadas: [] });
  assert.deepEqual(await regimeLabels(page), [
    ["612", false, "mensual (off)"],
    ["626", false, null],
    ["605", false, null],
    ["621", false, null],
  ]);
  assert.equal(
    await page.locator("#client-regime-options .choice-option").nth(1).locator(".choice-text").innerText(),
    "Régimen Simplificado de Confianza\n626 · RESICO",
  );
  assert.deepEqual(await obligationOptions(page), [
    ["ISR_RETENCIONES", false, false, "Universal"],
    ["IVA_MENSUAL", false, false, "Según régimen · mensual"],
    ["DIOT_MENSUAL", false, false, "Según régimen · mensual"],
  ]);

  // RFC: upper-cased as typed; Ñ and & belong to the alphabet of its letters.
  assert.deepEqual(await rfcCheck(page, "ñ&ab010101a1b"), ["Ñ&AB010101A1B", true, FISICA_TITLE]);
  assert.deepEqual(await rfcCheck(page, "ab01010101a1b"), ["AB01010101A1B", false, FISICA_TITLE]);
  await page.selectOption("#client-person-type", "moral");
  assert.deepEqual(await rfcCheck(page, "ñ&a010101a1b"), ["Ñ&A010101A1B", true, MORAL_TITLE]);
  assert.deepEqual(await page.locator("#client-rfc").evaluate((el) => [el.minLength, el.maxLength]), [12, 12]);
  assert.deepEqual((await regimeLabels(page)).map(([code]) => code), ["601", "626"]);
  await page.selectOption("#client-person-type", "fisica");
  assert.deepEqual(await rfcCheck(page, "ñ&ab010101a1b"), ["Ñ&AB010101A1B", true, FISICA_TITLE]);

  await page.fill("#client-name", "  Nueva <Empresa>  ");
  await page.fill("#client-email", "nueva@ejemplo.com");
  await page.fill("#client-fiel-date", "2027-05-01");
  await page.check('input[name="regimenCodes"][value="612"]');
  await page.selectOption('select[data-regime-periodicity="612"]', "bimestral");
  await page.check('input[name="regimenCodes"][value="605"]');
  await page.check('input[name="regimenCodes"][value="626"]');
  await bridge.waitForCall("get_obligaciones", 4);
  await page.locator("#client-resico-annual-control:not([hidden])").waitFor();
  await page.check("#client-resico-annual");
  assert.equal(await page.locator("#client-resico-annual-label").textContent(), "Calcular");

  // Unchecking 626 turns the annual switch off; checking it again offers it off.
  await page.uncheck('input[name="regimenCodes"][value="626"]');
  await page.locator("#client-resico-annual-control").waitFor({ state: "hidden" });
  assert.deepEqual(await page.locator("#client-resico-annual").evaluate((el) => [el.checked, el.disabled]), [false, true]);
  await page.check('input[name="regimenCodes"][value="626"]');
  await page.locator("#client-resico-annual-control:not([hidden])").waitFor();
  assert.equal(await page.locator("#client-resico-annual-label").textContent(), "No calcular");
  await page.check("#client-resico-annual");
  await page.check('input[name="obligationCodes"][value="IVA_MENSUAL"]');
  const last = bridge.named("get_obligaciones").at(-1);
  assert.deepEqual(last.args, { url: BASE_URL, regimenes: ["612", "626", "605"], seleccionadas: [] });

  const callsBefore = (await standInCalls(page)).length;
  await page.click("#save-client-button");
  const created = await bridge.waitForCall("create_client");
  assert.deepEqual(created.args, {
    url: BASE_URL,
    input: {
      clientName: "Nueva <Empresa>",
      rfc: "Ñ&AB010101A1B",
      personType: "fisica",
      curp: null,
      email: "nueva@ejemplo.com",
      ciec: null,
      fiel: null,
      fielDate: "2027-05-01",
      active: true,
      calcularAnualResico: true,
      regimeSelections: [
        { code: "612", periodicity: "bimestral" },
        { code: "626", periodicity: "mensual" },
        { code: "605", periodicity: "anual" },
      ],
      obligationCodes: ["IVA_MENSUAL"],
    },
  });
  await page.locator("#clients-data-message", { hasText: "Contribuyente guardado correctamente." }).waitFor();
  assert.equal(await page.locator("#new-client-panel").isHidden(), true);
  assert.equal(await page.evaluate(() => document.body.classList.contains("modal-open")), false);
  assert.equal(bridge.named("get_clients").length, 2);
  await assertStandInCalls(page, callsBefore, [["loadDashboard"], ["loadInformatives"]]);
  assertClean();
});

test("switching the person type clears the regimes but keeps the checked obligations; no regime, no save", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, { setup: answerCatalogs });
  await page.click("#new-client-button");
  await waitForMessage(page, "Los catálogos son de solo consulta");
  await page.check('input[name="regimenCodes"][value="612"]');
  await bridge.waitForCall("get_obligaciones", 2);
  await page.locator('#client-obligation-help', { hasText: "relacionadas con los regímenes seleccionados" }).waitFor();
  await page.check('input[name="obligationCodes"][value="IVA_MENSUAL"]');
  await page.selectOption("#client-person-type", "moral");
  const refreshed = await bridge.waitForCall("get_obligaciones", 3);
  assert.deepEqual(refreshed.args, { url: BASE_URL, regimenes: [], seleccionadas: ["IVA_MENSUAL"] });
  assert.deepEqual(await regimeLabels(page), [
    ["601", false, null],
    ["626", false, null],
  ]);
  await page.locator('#client-obligation-help', { hasText: "Se muestran las obligaciones universales. Selecciona" }).waitFor();

  await page.fill("#client-name", "Sin régimen");
  await page.fill("#client-rfc", "ABC010101AB1");
  await page.click("#save-client-button");
  assert.deepEqual(await message(page), ["Selecciona al menos un régimen fiscal.", "error"]);

  // The browser's own checks stop a wrong RFC before anything is sent.
  await page.check('input[name="regimenCodes"][value="601"]');
  await page.fill("#client-rfc", "A1C010101AB1");
  await page.click("#save-client-button");
  assert.equal(await page.locator("#client-rfc").evaluate((el) => el.validity.patternMismatch), true);

  // A failed catalog refresh shows its text in place of the list.
  bridge.fail("get_obligaciones", "El catálogo de obligaciones respondió con HTTP 503 Service Unavailable");
  await page.uncheck('input[name="regimenCodes"][value="601"]');
  await page.locator("#client-obligation-options .selection-message", { hasText: "HTTP 503" }).waitFor();
  assert.equal(bridge.named("create_client").length, 0);
  assertClean();
});

const EDITED = identity({
  id: 7,
  person_type: "fisica",
  rfc: "NOCA010101AB1",
  curp: "NOCA010101HDFRRL09",
  fiel_date: "2027-01-31",
  active: false,
  calcular_anual_resico: true,
  regimes: [
    { code: "612", name: "Act. empresariales", periodicity: "bimestral" },
    { code: "621", name: "Incorporación", periodicity: "mensual" },
  ],
});

test("editing a client: filled from its detail, stored periodicities, system obligations, and the id kept", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      answerCatalogs(b);
      b.answer("get_client_detail", { ...detailReply({ client: EDITED, obligations: [obligation({ code: "IVA_MENSUAL" })] }), assigned_obligations: ["SISTEMA_X", "IVA_MENSUAL"] });
      b.defer("update_client");
    },
  });
  await page.click('tr[data-client-id="7"]');
  await page.click("#edit-client-button");
  await waitForMessage(page, "Modifica los datos necesarios y guarda los cambios.");
  assert.deepEqual(await formView(page), {
    eyebrow: "Edición del padrón",
    title: "Editar contribuyente",
    save: "Guardar cambios",
    deleteHidden: false,
    activeHidden: false,
    regimesHidden: false,
    obligationsHeading: "Obligaciones / Universales y por régimen",
    scope: "general",
    readOnlyName: false,
    personTypeDisabled: false,
  });
  assert.deepEqual(
    await page.evaluate(() =>
      ["client-name", "client-rfc", "client-curp", "client-email", "client-fiel-date", "client-person-type", "client-active-label"].map((id) => {
        const el = document.getElementById(id);
        return el.value ?? el.textContent;
      }),
    ),
    ["Comercial Norte", "NOCA010101AB1", "NOCA010101HDFRRL09", "norte@ejemplo.com", "2027-01-31", "fisica", "Inactivo"],
  );
  assert.deepEqual(bridge.named("get_client_detail").at(-1).args, { url: BASE_URL, clientId: 7, year: 2026, month: 3 });
  assert.deepEqual(bridge.named("get_obligaciones").at(-1).args, {
    url: BASE_URL,
    regimenes: ["612", "621"],
    seleccionadas: ["SISTEMA_X", "IVA_MENSUAL"],
  });
  assert.deepEqual(await regimeLabels(page), [
    ["612", true, "bimestral"],
    ["626", false, null],
    ["605", false, null],
    ["621", true, null],
  ]);
  assert.deepEqual(await obligationOptions(page), [
    ["ISR_RETENCIONES", false, false, "Universal"],
    ["IVA_MENSUAL", true, false, "Según régimen · mensual"],
    ["SISTEMA_X", true, true, "Asignada por el sistema"],
    ["DIOT_MENSUAL", false, false, "Según régimen · mensual"],
  ]);
  assert.equal(await page.locator("#client-obligation-options i").count(), 0, "catalog names are text");
  assert.equal(await page.locator("#client-resico-annual-control").isHidden(), true, "no 626: the stored RESICO flag goes out off");

  await page.click("#save-client-button");
  const update = await bridge.waitForCall("update_client");
  assert.deepEqual(update.args, {
    url: BASE_URL,
    clientId: 7,
    input: {
      clientName: "Comercial Norte",
      rfc: "NOCA010101AB1",
      personType: "fisica",
      curp: "NOCA010101HDFRRL09",
      email: "norte@ejemplo.com",
      ciec: "ciec-secreta",
      fiel: "fiel-secreta",
      fielDate: "2027-01-31",
      active: false,
      calcularAnualResico: false,
      regimeSelections: [
        { code: "612", periodicity: "bimestral" },
        { code: "621", periodicity: "mensual" },
      ],
      obligationCodes: ["IVA_MENSUAL", "SISTEMA_X"],
    },
  });
  assert.equal(await page.locator("#save-client-button").isDisabled(), true);
  // The new list no longer holds the client (it leaves the filter), so only
  // the edited id kept across the closing can bring its detail back.
  bridge.answer("get_clients", clientsReply({ active: [clientRow(8, "Otro")] }));
  const detailsBefore = bridge.named("get_client_detail").length;
  update.resolve({ protocol_version: 1, data_status: "ready", client: clientRow(7, "Comercial Norte") });
  await page.locator("#clients-data-message", { hasText: "Contribuyente actualizado correctamente." }).waitFor();
  assert.deepEqual((await bridge.waitForCall("get_client_detail", detailsBefore + 1)).args, {
    url: BASE_URL,
    clientId: 7,
    year: 2026,
    month: 3,
  });
  await page.locator("#client-detail h2", { hasText: "Comercial Norte" }).waitFor();
  assert.equal(await page.locator("#save-client-button").isDisabled(), false);
  assertClean();
});

test("a failed save keeps the form; deleting asks first and reports the backend's message", async (t) => {
  const dialogs = [];
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      answerCatalogs(b);
      b.answer("get_client_detail", detailReply({ client: identity({ id: 7, client_name: "Comercial Norte", person_type: "moral" }) }));
      b.fail("update_client", "Ya existe un contribuyente con ese RFC.");
      b.answer("delete_client", { id: 7, declaraciones_eliminadas: 3, obligaciones_asignadas_eliminadas: 2, regimenes_eliminados: 1, message: "Se eliminó <Comercial Norte>." });
    },
  });
  page.on("dialog", (dialog) => {
    dialogs.push(dialog.message());
    dialogs.length === 1 ? dialog.dismiss() : dialog.accept();
  });
  await page.click('tr[data-client-id="7"]');
  await page.click("#edit-client-button");
  await waitForMessage(page, "Modifica los datos necesarios");
  await page.click("#save-client-button");
  await waitForMessage(page, "Ya existe un contribuyente con ese RFC.");
  assert.deepEqual(await message(page), ["Ya existe un contribuyente con ese RFC.", "error"]);
  assert.equal(await page.locator("#new-client-panel").isVisible(), true);
  assert.equal(await page.locator("#save-client-button").isDisabled(), false);
  // A refusal without text still says that the save failed.
  bridge.fail("update_client", "");
  await page.click("#save-client-button");
  await waitForMessage(page, "el servidor no indicó el motivo");
  assert.deepEqual(await message(page), ["La operación no se pudo completar y el servidor no indicó el motivo.", "error"]);

  await page.fill("#client-name", "  ");
  await page.click("#delete-client-button");
  assert.equal(bridge.named("delete_client").length, 0, "declined: nothing is sent");
  await page.fill("#client-name", " Comercial Norte ");
  await page.click("#delete-client-button");
  assert.deepEqual((await bridge.waitForCall("delete_client")).args, { url: BASE_URL, clientId: 7 });
  assert.deepEqual(dialogs, [
    "Se eliminará este contribuyente, sus obligaciones asignadas y todas sus obligaciones calculadas. Esta acción no se puede deshacer. ¿Deseas continuar?",
    "Se eliminará Comercial Norte, sus obligaciones asignadas y todas sus obligaciones calculadas. Esta acción no se puede deshacer. ¿Deseas continuar?",
  ]);
  await page.locator("#clients-data-message", { hasText: "Se eliminó <Comercial Norte>." }).waitFor();
  assert.equal(await page.locator("#new-client-panel").isHidden(), true);
  assert.equal(await page.locator("#client-detail strong").first().textContent(), "Selecciona un contribuyente");
  assertClean();
});

test("the informative edit opens over another view, lists only informative codes and closes back", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    view: "principal",
    setup(b) {
      answerCatalogs(b);
      b.answer(
        "get_client_detail",
        detailReply({
          client: identity({ id: 7 }),
          informative: [obligation({ code: "DIOT_MENSUAL", informative: true }), obligation({ code: "IEPS_INFORMATIVA_ANUAL", informative: true })],
        }),
      );
    },
  });
  await page.evaluate(() => {
    window.__quelvarTest.state.informativePeriod = { year: 2025, month: 11 };
  });
  await callOperation(page, "openInformativeEditForm", 7);
  await waitForMessage(page, "Puedes quitar informativas. Para registrar una nueva utiliza Contribuyentes.");
  assert.equal(await page.locator("#view-contribuyentes").isVisible(), true, "the panel's view is shown under it");
  assert.deepEqual(await formView(page), {
    eyebrow: "Edición de declaraciones informativas",
    title: "Editar declaraciones informativas",
    save: "Guardar informativas",
    deleteHidden: true,
    activeHidden: true,
    regimesHidden: true,
    obligationsHeading: "Declaraciones informativas / Solo quitar directas desde este módulo",
    scope: "informative",
    readOnlyName: true,
    personTypeDisabled: true,
  });
  assert.deepEqual(bridge.named("get_client_detail").at(-1).args, { url: BASE_URL, clientId: 7, year: 2025, month: 11 });
  assert.deepEqual(bridge.named("get_obligaciones").at(-1).args, {
    url: BASE_URL,
    regimenes: [],
    seleccionadas: ["DIOT_MENSUAL", "IEPS_INFORMATIVA_ANUAL"],
  });
  assert.deepEqual(await obligationOptions(page), [
    ["DIOT_MENSUAL", true, false, "Informativa · solo se puede quitar desde este módulo"],
    ["IEPS_INFORMATIVA_ANUAL", true, true, "Derivada de IEPS Mensual · se modifica en Contribuyentes"],
  ]);
  // The save in this scope is the informative one, which asks its month first.
  await page.click("#save-client-button");
  await page.locator("#obligation-period-dialog[open]").waitFor();
  await page.click("#cancel-obligation-period");
  await page.locator("#obligation-period-dialog").waitFor({ state: "hidden" });
  assert.equal(bridge.named("update_client").length + bridge.named("create_client").length, 0);

  await page.keyboard.press("Escape");
  await page.locator("#new-client-panel").waitFor({ state: "hidden" });
  assert.equal(await page.locator("#view-contribuyentes").isHidden(), true, "closing hides the view again");
  assert.deepEqual(await formView(page), {
    eyebrow: "Edición de declaraciones informativas",
    title: "Editar declaraciones informativas",
    save: "Guardar informativas",
    deleteHidden: true,
    activeHidden: true,
    regimesHidden: true,
    obligationsHeading: "Declaraciones informativas / Solo quitar directas desde este módulo",
    scope: "general",
    readOnlyName: false,
    personTypeDisabled: false,
  });
  assertClean();
});

// Lets the page run what an answer released just now set going.
function settle(page) {
  return page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
}

test("only the newest obligation catalog draws, and before the first one is drawn the opening's codes are the selected ones", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      b.answer("get_regimenes", catalog(REGIMES));
      b.answer("get_client_detail", { ...detailReply({ client: EDITED }), assigned_obligations: ["SISTEMA_X", "IVA_MENSUAL"] });
      b.answer("update_client", { protocol_version: 1, data_status: "ready", client: clientRow(7, "Comercial Norte") });
      b.answer("create_client", { protocol_version: 1, data_status: "ready", client: clientRow(40, "Nueva") });
    },
  });
  const catalogs = bridge.hold("get_obligaciones");
  const withResico = catalog([...OBLIGATIONS, catalogObligation("ISR_RESICO", "ISR RESICO")]);

  // Editing: a regime ticked while the opening's catalog is on its way; the
  // refresh answers last and is the one drawn, with the client's obligations.
  await page.click('tr[data-client-id="7"]');
  await page.click("#edit-client-button");
  const opening = await catalogs.next();
  await page.check('input[name="regimenCodes"][value="626"]');
  const refresh = await catalogs.next();
  assert.deepEqual(refresh.args, { url: BASE_URL, regimenes: ["612", "626", "621"], seleccionadas: ["SISTEMA_X", "IVA_MENSUAL"] });
  opening.answer(catalog(OBLIGATIONS));
  await waitForMessage(page, "Modifica los datos necesarios y guarda los cambios.");
  refresh.answer(withResico);
  await page.locator('input[name="obligationCodes"][value="ISR_RESICO"]').waitFor();
  await page.click("#save-client-button");
  const updated = await bridge.waitForCall("update_client");
  assert.deepEqual(updated.args.input.obligationCodes, ["IVA_MENSUAL", "SISTEMA_X"]);
  await page.locator("#clients-data-message", { hasText: "Contribuyente actualizado correctamente." }).waitFor();

  // A new client: the opening's own late answer does not replace the list
  // drawn since, nor drop the obligation ticked there.
  await page.click("#new-client-button");
  const newOpening = await catalogs.next();
  await page.check('input[name="regimenCodes"][value="612"]');
  const newRefresh = await catalogs.next();
  assert.deepEqual(newRefresh.args, { url: BASE_URL, regimenes: ["612"], seleccionadas: [] });
  newRefresh.answer(withResico);
  await page.check('input[name="obligationCodes"][value="IVA_MENSUAL"]');
  newOpening.answer(catalog(OBLIGATIONS));
  await waitForMessage(page, "Los catálogos son de solo consulta; aquí solo se asignan al contribuyente.");
  assert.deepEqual(
    (await obligationOptions(page)).map(([code, checked]) => [code, checked]),
    [["ISR_RETENCIONES", false], ["IVA_MENSUAL", true], ["DIOT_MENSUAL", false], ["ISR_RESICO", false]],
  );
  await page.fill("#client-name", "Nueva");
  await page.fill("#client-rfc", "ABCD010101AB1");
  await page.click("#save-client-button");
  const created = await bridge.waitForCall("create_client");
  assert.deepEqual(created.args.input.obligationCodes, ["IVA_MENSUAL"]);
  assertClean();
});

test("a save or delete that ends after its form was closed leaves the form opened since alone; the lists still reload", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      answerCatalogs(b);
      b.answer("get_client_detail", detailReply({ client: identity({ id: 7, client_name: "Comercial Norte", person_type: "moral" }) }));
    },
  });
  page.on("dialog", (dialog) => dialog.accept());
  const saved = { protocol_version: 1, data_status: "ready", client: clientRow(7, "Comercial Norte") };
  const deleted = { id: 7, declaraciones_eliminadas: 0, obligaciones_asignadas_eliminadas: 0, regimenes_eliminados: 0, message: "Se eliminó Comercial Norte." };
  const cases = [
    { command: "update_client", button: "#save-client-button", release: (held) => held.answer(saved), listLine: "Contribuyente actualizado correctamente." },
    { command: "update_client", button: "#save-client-button", release: (held) => held.fail("Ya existe un contribuyente con ese RFC.") },
    { command: "delete_client", button: "#delete-client-button", release: (held) => held.fail("No fue posible eliminar el contribuyente.") },
    { command: "delete_client", button: "#delete-client-button", release: (held) => held.answer(deleted), listLine: "Se eliminó Comercial Norte." },
  ];
  await page.click('tr[data-client-id="7"]');
  for (const { command, button, release, listLine } of cases) {
    const held = bridge.hold(command);
    await page.click("#edit-client-button");
    await waitForMessage(page, "Modifica los datos necesarios y guarda los cambios.");
    await page.click(button);
    const call = await held.next();
    await page.click("#cancel-client-button-bottom");
    await page.click("#new-client-button");
    await waitForMessage(page, "Los catálogos son de solo consulta; aquí solo se asignan al contribuyente.");
    await page.fill("#client-name", "Lo que el usuario escribe");
    const lists = bridge.named("get_clients").length;
    release(call);
    if (listLine) {
      await page.locator("#clients-data-message", { hasText: listLine }).waitFor();
      assert.equal(bridge.named("get_clients").length, lists + 1, `${command}: the list reloads`);
    } else {
      await settle(page);
    }
    assert.deepEqual(
      await page.evaluate(() => [
        !document.getElementById("new-client-panel").hidden,
        document.getElementById("client-form-title").textContent,
        document.getElementById("client-name").value,
        document.getElementById("save-client-button").disabled,
      ]),
      [true, "Nuevo contribuyente", "Lo que el usuario escribe", false],
      `${command}: the new form stays as the user left it`,
    );
    assert.deepEqual(await message(page), ["Los catálogos son de solo consulta; aquí solo se asignan al contribuyente.", "info"], command);
    await page.keyboard.press("Escape");
    await page.locator("#new-client-panel").waitFor({ state: "hidden" });
  }
  assertClean();
});

test("what the user types while the edited client's detail is on its way stays when the detail fills the form", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      answerCatalogs(b);
      b.answer("update_client", { protocol_version: 1, data_status: "ready", client: clientRow(7, "Comercial Norte Sur") });
    },
  });
  const held = bridge.hold("get_client_detail");
  await page.click('tr[data-client-id="7"]');
  const stored = { ...EDITED, active: true };
  (await held.next()).answer(detailReply({ client: stored }));
  await page.locator("#edit-client-button").waitFor();
  await page.click("#edit-client-button");
  const formLoad = await held.next();
  await page.fill("#client-name", "Comercial Norte Sur");
  await page.fill("#client-email", "nuevo@norte.mx");
  await page.uncheck("#client-active");
  formLoad.answer(detailReply({ client: stored }));
  await waitForMessage(page, "Modifica los datos necesarios y guarda los cambios.");
  assert.deepEqual(
    await page.evaluate(() =>
      ["client-name", "client-rfc", "client-curp", "client-email", "client-fiel-date", "client-person-type"].map((id) => document.getElementById(id).value),
    ),
    ["Comercial Norte Sur", "NOCA010101AB1", "NOCA010101HDFRRL09", "nuevo@norte.mx", "2027-01-31", "fisica"],
  );
  assert.equal(await page.isChecked("#client-active"), false, "the stored client is active; the user made it inactive");
  await page.click("#save-client-button");
  const sent = (await bridge.waitForCall("update_client")).args.input;
  assert.deepEqual([sent.clientName, sent.email, sent.active, sent.rfc], ["Comercial Norte Sur", "nuevo@norte.mx", false, "NOCA010101AB1"]);
  assertClean();
});

test("the save sends no obligation list the form has not drawn: it waits for the list, and refuses after a failed load", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      b.answer("get_regimenes", catalog(REGIMES));
      b.answer("get_client_detail", {
        ...detailReply({ client: EDITED, informative: [obligation({ code: "DIOT_MENSUAL", informative: true })] }),
        assigned_obligations: ["IVA_MENSUAL"],
      });
    },
  });
  const catalogs = bridge.hold("get_obligaciones");
  const LOADING = "Espera a que se carguen las obligaciones antes de guardar.";
  const FAILED = "No se guardó: la lista de obligaciones no se pudo cargar. Vuelve a abrir el formulario para intentarlo de nuevo.";
  const openEdit = async () => {
    await page.click("#edit-client-button");
    return catalogs.next();
  };
  const openInformative = async () => {
    // Not waited for: the opening ends only once its held list has answered.
    await page.evaluate(() => void window.__quelvarTest.call("openInformativeEditForm", 7));
    return catalogs.next();
  };
  // A regime ticked once the opening's list is drawn asks for the list again.
  const drawnThenRefreshed = async (opening) => {
    opening.answer(catalog(OBLIGATIONS));
    await waitForMessage(page, "Modifica los datos necesarios y guarda los cambios.");
    await page.check('input[name="regimenCodes"][value="626"]');
    return catalogs.next();
  };
  const cases = [
    // [case, opening, what happens to the list before "Guardar", the refusal]
    ["opening's list on its way", openEdit, async () => {}, LOADING],
    ["opening's list failed", openEdit, async (opening) => opening.fail("El catálogo respondió con HTTP 500 Internal Server Error"), FAILED],
    ["refreshed list on its way", openEdit, drawnThenRefreshed, LOADING],
    [
      "refreshed list failed",
      openEdit,
      async (opening) => {
        (await drawnThenRefreshed(opening)).fail("El catálogo respondió con HTTP 502 Bad Gateway");
        await page.locator("#client-obligation-options .selection-message", { hasText: "HTTP 502" }).waitFor();
      },
      FAILED,
    ],
    ["informative list on its way", openInformative, async () => {}, LOADING],
    ["informative list failed", openInformative, async (opening) => opening.fail("El catálogo respondió con HTTP 500 Internal Server Error"), FAILED],
  ];
  await page.click('tr[data-client-id="7"]');
  await page.locator("#edit-client-button").waitFor();
  for (const [name, open, before, refusal] of cases) {
    const opening = await open();
    await before(opening);
    await page.click("#save-client-button");
    await waitForMessage(page, refusal);
    assert.deepEqual(await message(page), [refusal, "error"], name);
    assert.equal(await page.locator("#obligation-period-dialog[open]").count(), 0, `${name}: no month is asked`);
    assert.deepEqual(
      ["update_client", "create_client", "update_informative_obligations"].map((command) => bridge.named(command).length),
      [0, 0, 0],
      `${name}: nothing is sent`,
    );
    await page.keyboard.press("Escape");
    await page.locator("#new-client-panel").waitFor({ state: "hidden" });
  }
  assertClean();
});

test("with the client form open, the keyboard stays out of the side bar and the view behind", async (t) => {
  const { page, assertClean } = await openClients(t, {
    view: "informativas",
    setup(b) {
      answerCatalogs(b);
      b.answer("get_client_detail", detailReply({ client: identity({ id: 7 }), informative: [obligation({ code: "DIOT_MENSUAL", informative: true })] }));
    },
  });
  // Where the focus is: "form", "body" (outside the document's controls), or
  // the region it escaped to.
  const focusPlace = () =>
    page.evaluate(() => {
      const element = document.activeElement;
      if (!element || element === document.body) return "body";
      if (element.closest("#new-client-panel")) return "form";
      if (element.closest(".sidebar")) return "side bar";
      return element.closest("section.dashboard-view")?.id ?? element.id;
    });
  const openings = [
    ["informative edit over Decl. informativas", () => callOperation(page, "openInformativeEditForm", 7), "Puedes quitar informativas."],
    ["new client", () => page.click("#new-client-button"), "Los catálogos son de solo consulta"],
  ];
  for (const [name, open, ready] of openings) {
    if (name === "new client") await page.click('[data-dashboard-view="contribuyentes"]');
    await open();
    await waitForMessage(page, ready);
    for (const [start, key] of [["#cancel-client-button", "Shift+Tab"], ["#save-client-button", "Tab"]]) {
      await page.focus(start);
      const places = [];
      for (let i = 0; i < 3; i++) {
        await page.keyboard.press(key);
        places.push(await focusPlace());
      }
      assert.deepEqual(places.filter((place) => place !== "form" && place !== "body"), [], `${name}, ${key}: ${places.join(", ")}`);
    }
    await page.keyboard.press("Escape");
    await page.locator("#new-client-panel").waitFor({ state: "hidden" });
    assert.equal(await page.locator(".sidebar").evaluate((bar) => bar.inert), false, `${name}: the side bar works again`);
  }
  assertClean();
});

test("opened while its view is still coming in, the form sits in the window's middle and its backdrop covers the whole window", async (t) => {
  const { page, assertClean } = await openClients(t, { view: "informativas", setup: answerCatalogs });
  // Both clicks in one task: the view's entrance is surely running when
  // the form is measured.
  const boxes = await page.evaluate(() => {
    document.querySelector('[data-dashboard-view="contribuyentes"]').click();
    document.getElementById("new-client-button").click();
    const box = (selector) => {
      const { left, top, right, bottom } = document.querySelector(selector).getBoundingClientRect();
      return { left, top, right, bottom };
    };
    return { window: { right: innerWidth, bottom: innerHeight }, panel: box("#new-client-panel"), backdrop: box(".client-form-backdrop") };
  });
  assert.deepEqual(boxes.backdrop, { left: 0, top: 0, right: boxes.window.right, bottom: boxes.window.bottom });
  const { panel } = boxes;
  assert.ok(Math.abs((panel.left + panel.right) / 2 - boxes.window.right / 2) <= 1, `the form's middle: ${JSON.stringify(boxes)}`);
  assert.ok(Math.abs((panel.top + panel.bottom) / 2 - boxes.window.bottom / 2) <= 1, `the form's middle: ${JSON.stringify(boxes)}`);
  await waitForMessage(page, "Los catálogos son de solo consulta");
  assertClean();
});

test("the form takes the focus to its first field on opening and gives it back to what opened it on closing", async (t) => {
  const { page, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      answerCatalogs(b);
      b.answer("get_client_detail", detailReply({ client: identity({ id: 7 }), informative: [obligation({ code: "DIOT_MENSUAL", informative: true })] }));
      b.answer("get_informative_clients", { protocol_version: 1, data_status: "ready", year: 2026, month: 3, active: [{ id: 7, client_name: "Comercial Norte", rfc: null, status: "pendiente", obligations: [] }], inactive: [] });
    },
  });
  const focused = () => page.evaluate(() => document.activeElement?.id || document.activeElement?.className || document.activeElement?.tagName);
  await page.click('tr[data-client-id="7"]');
  await page.locator("#edit-client-button").waitFor();
  const openings = [
    ["new client, by keyboard", "#new-client-button", () => page.keyboard.press("Enter"), () => page.keyboard.press("Escape"), "new-client-button"],
    ["edit", "#edit-client-button", () => page.keyboard.press("Enter"), () => page.click("#cancel-client-button-bottom"), "edit-client-button"],
    ["new client, by mouse", null, () => page.click("#new-client-button"), () => page.click("#cancel-client-button"), "new-client-button"],
  ];
  for (const [name, start, open, close, opener] of openings) {
    if (start) await page.focus(start);
    await open();
    await page.locator("#new-client-panel").waitFor();
    assert.equal(await focused(), "client-name", `${name}: the first field has the focus`);
    await close();
    await page.locator("#new-client-panel").waitFor({ state: "hidden" });
    assert.equal(await focused(), opener, `${name}: the focus is back where the form was opened`);
  }
  // The informative edit from the Informativas view: back to its own button.
  await page.click('[data-dashboard-view="informativas"]');
  await page.click('tr[data-informative-client-id="7"]');
  await page.locator(".informative-edit-button").focus();
  await page.keyboard.press("Enter");
  await page.locator("#new-client-panel").waitFor();
  assert.equal(await focused(), "client-name");
  await page.keyboard.press("Escape");
  await page.locator("#new-client-panel").waitFor({ state: "hidden" });
  assert.equal(await focused(), "icon-button informative-edit-button");
  assertClean();
});

test("the form's own checks speak Spanish, the RFC's with its rule, whatever the engine's language", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, { setup: answerCatalogs });
  await page.click("#new-client-button");
  await waitForMessage(page, "Los catálogos son de solo consulta");
  const notice = (id) => page.locator(`#${id}`).evaluate((field) => field.validationMessage);
  const shown = () => page.evaluate(() => [document.activeElement?.id, document.activeElement?.validationMessage]);
  await page.click("#save-client-button");
  assert.deepEqual(await shown(), ["client-name", "Completa este campo."]);
  assert.equal(await notice("client-rfc"), "Completa este campo.");

  await page.locator("#client-name").pressSequentially("Comercial Norte");
  assert.equal(await notice("client-name"), "", "typing clears the notice of a field set right");
  await page.locator("#client-rfc").pressSequentially("cno01");
  await page.click("#save-client-button");
  assert.deepEqual(await shown(), ["client-rfc", `Captura al menos 13 caracteres (ahora hay 5). ${FISICA_TITLE}`]);
  await page.fill("#client-rfc", "");
  await page.locator("#client-rfc").pressSequentially("1NO010101AB12");
  await page.click("#save-client-button");
  assert.deepEqual(await shown(), ["client-rfc", `El formato no es el solicitado. ${FISICA_TITLE}`]);
  await page.fill("#client-rfc", "CNOA010101AB1");
  await page.locator("#client-email").pressSequentially("norte");
  await page.click("#save-client-button");
  assert.deepEqual(await shown(), ["client-email", "Captura un correo electrónico válido, por ejemplo nombre@dominio.com."]);

  // A field the page fills in after a failed check is judged as it stands.
  await page.fill("#client-email", "");
  await page.fill("#client-name", "");
  await page.click("#save-client-button");
  assert.equal(await notice("client-name"), "Completa este campo.");
  await page.evaluate(() => {
    document.getElementById("client-name").value = "Comercial Norte";
  });
  await page.click("#save-client-button");
  await waitForMessage(page, "Selecciona al menos un régimen fiscal.");
  assert.equal(bridge.named("create_client").length, 0);
  assertClean();
});
