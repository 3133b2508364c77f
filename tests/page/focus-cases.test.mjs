// The keyboard focus after the actions the walk (focus-walk.test.mjs) does
// not reach or cannot tell apart: each case holds its request until the
// focus has been looked at, and then lets it answer. The focus stays on the
// control acted on (busy, it reads as unavailable) or comes back to it drawn
// anew; an action that opens another view focuses what it opened; never the
// document. Also the client detail's tasks as one Tab stop and the live
// regions that a reload of the same data leaves untouched.
import assert from "node:assert/strict";
import { test } from "node:test";
import { informativeReply, ivaFavorReply } from "../../bench/support/office.mjs";
import {
  callOperation,
  catalog,
  catalogObligation,
  clientRow,
  clientsReply,
  detailReply,
  identity,
  MONTH,
  obligation,
  openClients,
  regime,
  task,
  YEAR,
} from "./support/clients-fixture.mjs";
import { scanStatus } from "./support/probe-page.mjs";

// Where the focus is, as the user meets it: null on the document.
function focusOf(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body || element === document.documentElement || !element.isConnected) return null;
    const data = Object.entries(element.dataset)
      .filter(([name, value]) => !name.startsWith("focus") && value !== "")
      .map(([name, value]) => `${name}=${value}`)
      .join(" ");
    return `${element.id ? `#${element.id}` : element.tagName.toLowerCase()}${element.className ? `.${String(element.className).split(" ")[0]}` : ""}${data ? ` ${data}` : ""}`;
  });
}

// Waits until the focus is `wanted` (a text, or a test of it); fails with
// where it is.
async function focusIs(page, what, wanted) {
  const holds = typeof wanted === "function" ? wanted : (focus) => focus === wanted;
  const until = Date.now() + 10_000;
  let now;
  for (;;) {
    now = await focusOf(page);
    if (holds(now)) return now;
    if (Date.now() > until) assert.fail(`${what}: the focus is on ${now ?? "the document"}`);
    await page.waitForTimeout(20);
  }
}

// Whether the control reads as unavailable: disabled, or aria-disabled where
// it keeps the focus.
function unavailable(page, selector) {
  return page.locator(selector).evaluate((control) => control.disabled || control.getAttribute("aria-disabled") === "true");
}

const CLIENT = 7;

function clientDetail(overrides = {}) {
  return detailReply({
    client: identity({ id: CLIENT }),
    obligations: [obligation({ id: 100 }), obligation({ id: 101, name: "ISR mensual" })],
    tasks: [task(5), task(6, { status: "completada" }), task(8), task(9), task(10)],
    ...overrides,
  });
}

async function openDetail(t, { setup } = {}) {
  const opened = await openClients(t, {
    list: clientsReply({ active: [clientRow(CLIENT, "Comercial Norte"), clientRow(8, "Distribuidora Sur")] }),
    setup(b) {
      b.on("get_client_detail", () => clientDetail());
      b.answer("get_regimenes", catalog([regime("601", "General", { persona_fisica: false })]));
      b.answer("get_obligaciones", catalog([catalogObligation("IVA_MENSUAL", "IVA mensual")]));
      setup?.(b);
    },
  });
  await opened.page.click(`tr[data-client-id="${CLIENT}"]`);
  await opened.page.locator("#client-detail h2").waitFor();
  return opened;
}

test("Guardar cambios in the client's edit form keeps the focus while it waits, and gives it back to the detail's edit button drawn anew", async (t) => {
  let held;
  const { page } = await openDetail(t, { setup: (b) => (held = b.hold("update_client")) });
  await page.focus("#edit-client-button");
  await page.keyboard.press("Enter");
  await page.locator("#client-name").waitFor({ state: "visible" });
  await page.locator('#client-regime-options input[value="601"]').waitFor();
  await page.focus("#save-client-button");
  await page.keyboard.press("Enter");
  const update = await held.next();
  await focusIs(page, "while the save waits", "#save-client-button.button-primary");
  assert.equal(await unavailable(page, "#save-client-button"), true);
  update.answer({ message: "ok" });
  await page.locator("#new-client-panel").waitFor({ state: "hidden" });
  await focusIs(page, "after the save drew the detail anew", (focus) => focus?.startsWith("#edit-client-button"));
});

test("Eliminar contribuyente hands the focus to the client's row, and to its neighbour once the row leaves the list", async (t) => {
  let held;
  let listed = [clientRow(CLIENT, "Comercial Norte"), clientRow(8, "Distribuidora Sur")];
  const { page } = await openDetail(t, {
    setup(b) {
      held = b.hold("delete_client");
      b.on("get_clients", () => clientsReply({ active: listed }));
      b.on("get_client_detail", () => clientDetail());
    },
  });
  page.on("dialog", (dialog) => dialog.accept());
  await page.focus("#edit-client-button");
  await page.keyboard.press("Enter");
  await page.locator('#client-regime-options input[value="601"]').waitFor();
  await page.focus("#delete-client-button");
  await page.keyboard.press("Enter");
  const removal = await held.next();
  await focusIs(page, "while the removal waits", "#delete-client-button.danger-action");
  listed = [clientRow(8, "Distribuidora Sur")];
  removal.answer({ message: "Contribuyente eliminado." });
  await page.locator(`tr[data-client-id="${CLIENT}"]`).waitFor({ state: "detached" });
  await focusIs(page, "after the client left the list", (focus) => focus === "tr clientId=8" || focus?.startsWith("tr.is-selected clientId=8") || focus?.includes("clientId=8"));
});

test("Enviar correo: refused, the dialog stays open with the focus on its button; sent, the dialog closes and the detail's button has it back", async (t) => {
  let held;
  const { page, bridge } = await openDetail(t, {
    setup(b) {
      held = b.hold("send_email");
      b.answer("get_email_configuration", { provider: "otro", email: "despacho@ejemplo.com", signature: "", messageTemplate: "" });
    },
  });
  await page.focus("#send-email-button");
  await page.keyboard.press("Enter");
  await page.locator("#email-compose-dialog[open]").waitFor();
  await page.focus("#email-compose-submit");
  await page.keyboard.press("Enter");
  const refused = await held.next();
  await focusIs(page, "while the send waits", (focus) => focus?.startsWith("#email-compose-submit"));
  refused.fail("No se pudo enviar el correo (prueba).");
  await page.locator("#email-compose-error", { hasText: "No se pudo enviar" }).waitFor();
  await focusIs(page, "after the refusal, in the dialog still open", (focus) => focus?.startsWith("#email-compose-submit"));
  assert.equal(await unavailable(page, "#email-compose-submit"), false, "ready to send again");

  // A reload under the dialog draws the detail anew: the button that opened it is another.
  await callOperation(page, "loadClientDetail", CLIENT);
  await page.keyboard.press("Space");
  const sent = await held.next();
  sent.answer({ message: "Correo enviado." });
  await page.locator("#email-compose-dialog").waitFor({ state: "hidden" });
  await focusIs(page, "after the dialog closed", (focus) => focus?.startsWith("#send-email-button"));
  assert.ok(bridge.named("send_email").length === 2);
});

test("Escanear contribuyente and Actualizar obligaciones keep the focus on their button while they wait and after", async (t) => {
  let scan;
  let update;
  const { page } = await openDetail(t, {
    setup(b) {
      scan = b.hold("run_client_scan");
      update = b.hold("update_obligations");
      b.answer("get_scan_status", scanStatus());
    },
  });
  page.on("dialog", (dialog) => dialog.accept());
  await page.focus("#scan-client-button");
  await page.keyboard.press("Enter");
  const scanning = await scan.next();
  await focusIs(page, "while the scan starts", (focus) => focus?.startsWith("#scan-client-button"));
  scanning.answer(null);
  await page.locator("#client-detail-action-message", { hasText: "Escaneo iniciado" }).waitFor();
  await focusIs(page, "after the scan started", (focus) => focus?.startsWith("#scan-client-button"));

  await page.focus("#update-obligations-button");
  await page.keyboard.press("Enter");
  await page.locator("#obligation-period-dialog[open]").waitFor();
  await page.focus("#confirm-obligation-period");
  await page.keyboard.press("Enter");
  const updating = await update.next();
  await focusIs(page, "while the update waits", (focus) => focus?.startsWith("#update-obligations-button"));
  updating.answer({ message: "Obligaciones actualizadas." });
  await page.locator("#client-detail-action-message", { hasText: "Obligaciones actualizadas." }).waitFor();
  await focusIs(page, "after the update drew the detail anew", (focus) => focus?.startsWith("#update-obligations-button"));
});

test("a detail's task: Space and Archivar keep the focus on the task's controls through the wait and the detail drawn anew", async (t) => {
  let status;
  let archive;
  const { page } = await openDetail(t, {
    setup(b) {
      status = b.hold("update_pending_task_status");
      archive = b.hold("archive_pending_task");
    },
  });
  const box = '#client-detail-tasks .pending-task-toggle[data-pending-task-id="5"]';
  await page.focus(box);
  await page.keyboard.press("Space");
  const change = await status.next();
  await focusIs(page, "while the change waits", "input.pending-task-toggle pendingTaskId=5");
  change.answer(null);
  await focusIs(page, "after the detail was drawn anew", "input.pending-task-toggle pendingTaskId=5");

  const button = '#client-detail-tasks .pending-task-archive[data-pending-task-id="6"]';
  await page.focus(button);
  await page.keyboard.press("Enter");
  const archived = await archive.next();
  await focusIs(page, "while Archivar waits", "button.secondary-action pendingTaskId=6");
  archived.answer(null);
  await focusIs(page, "after Archivar", (focus) => focus?.includes("pendingTaskId=6"));
});

test("the client detail's tasks are one Tab stop, the arrows go from task to task", async (t) => {
  const { page } = await openDetail(t);
  const stops = await page.locator("#client-detail-tasks").evaluate(
    (list) => [...list.querySelectorAll("a[href], button, input, select, textarea, [tabindex]")].filter((element) => element.tabIndex >= 0 && !element.disabled).length,
  );
  assert.equal(stops, 1, "the first task's box and nothing else of the list");
  await page.focus('#client-detail-tasks .pending-task-toggle[data-pending-task-id="5"]');
  await page.keyboard.press("ArrowDown");
  await focusIs(page, "ArrowDown", "input.pending-task-toggle pendingTaskId=6");
  await page.keyboard.press("Tab");
  await focusIs(page, "Tab within the task's row", "button.secondary-action pendingTaskId=6");
  await page.keyboard.press("Tab");
  await focusIs(page, "Tab out of the list", (focus) => focus?.startsWith("#send-email-button"));
});

test("a reload while the focus is on a detail's button leaves the focus on that button, drawn anew or not", async (t) => {
  const { page } = await openDetail(t);
  for (const button of ["#edit-client-button", "#send-email-button", "#generate-obligations-button"]) {
    await page.focus(button);
    await callOperation(page, "loadClientDetail", CLIENT);
    await focusIs(page, `a reload with the focus on ${button}`, (focus) => focus?.startsWith(button));
  }
});

// The Informativas view on client 2, its detail drawn; detailTag() is added
// to the client's name on each answer.
async function openInformativeDetail(t, { setup, detailTag = () => "" } = {}) {
  const opened = await openClients(t, {
    view: "informativas",
    setup(b) {
      b.answer("get_informative_clients", informativeReply({ year: YEAR, month: MONTH, count: 3 }));
      b.on("get_client_detail", () =>
        detailReply({
          client: identity({ id: 2, client_name: `Contribuyente 2${detailTag()}` }),
          informative: [obligation({ id: 300, code: "DIOT", name: "DIOT", informative: true })],
        }),
      );
      b.answer("get_obligaciones", catalog([catalogObligation("DIOT", "DIOT", { seleccionable: true })]));
      setup?.(b);
    },
  });
  await opened.page.click('tr[data-informative-client-id="2"]');
  await opened.page.locator("#informative-detail .informative-edit-button").waitFor();
  return opened;
}

// Counts the changes made to the region with that id from now on.
function countRewrites(page, id) {
  return page.evaluate((regionId) => {
    window.__rewrites = 0;
    new MutationObserver((records) => (window.__rewrites += records.length)).observe(document.getElementById(regionId), {
      subtree: true,
      childList: true,
      characterData: true,
    });
  }, id);
}

test("Informativas: a reload that brings the same data leaves the detail, a live region, untouched, and the focus on its edit button", async (t) => {
  const { page, bridge } = await openInformativeDetail(t);
  await countRewrites(page, "informative-detail");
  await page.focus("#informative-detail .informative-edit-button");
  await callOperation(page, "loadInformatives");
  await bridge.waitForCall("get_client_detail", 2);
  await bridge.quiet(page);
  assert.equal(await page.evaluate(() => window.__rewrites), 0, "the same detail leaves the region untouched");
  await focusIs(page, "after the reload", "button.icon-button");
});

test("Informativas: the edit saved through the period dialog and the question keeps the focus on Guardar, then gives it to the edit button of the detail drawn anew", async (t) => {
  let held;
  let tag = "";
  const { page } = await openInformativeDetail(t, { setup: (b) => (held = b.hold("update_informative_obligations")), detailTag: () => tag });
  page.on("dialog", (dialog) => dialog.accept());
  tag = " (editado)";
  await page.focus("#informative-detail .informative-edit-button");
  await page.keyboard.press("Enter");
  await page.locator("#save-client-button").waitFor({ state: "visible" });
  await page.focus("#save-client-button");
  await page.keyboard.press("Enter");
  await page.locator("#obligation-period-dialog[open]").waitFor();
  await page.focus("#confirm-obligation-period");
  await page.keyboard.press("Enter");
  const update = await held.next();
  await focusIs(page, "while the update waits", (focus) => focus?.startsWith("#save-client-button"));
  update.answer({ message: "Informativas actualizadas." });
  await page.locator("#new-client-panel").waitFor({ state: "hidden" });
  await page.locator("#informative-detail h2", { hasText: "(editado)" }).waitFor();
  await focusIs(page, "after the form closed and the detail was drawn anew", "button.icon-button");
});

async function openIvaBalance(t, { setup } = {}) {
  const opened = await openClients(t, {
    view: "iva-favor",
    setup(b) {
      b.answer("get_iva_favor", ivaFavorReply({ contributors: 2, filings: 12, year: YEAR }));
      setup?.(b);
    },
  });
  await opened.page.locator("#iva-manual-movement-form").waitFor();
  return opened;
}

test("IVA: a reload that brings the same data leaves the period's detail, a live region, untouched", async (t) => {
  const { page, bridge } = await openIvaBalance(t);
  await countRewrites(page, "iva-period-detail");
  await callOperation(page, "loadIvaFavor");
  await bridge.quiet(page);
  assert.equal(await page.evaluate(() => window.__rewrites), 0, "the same balance leaves the detail untouched");
});

test("IVA: Disminuir saldo with no amount and Enter in Importe keep the focus through the check, the wait and the reload", async (t) => {
  let movement;
  const { page } = await openIvaBalance(t, { setup: (b) => (movement = b.hold("add_iva_favor_manual_movement")) });
  const submit = "#iva-manual-movement-form button[type=submit]";
  await page.focus(submit);
  await page.keyboard.press("Enter");
  await page.locator("#iva-manual-status", { hasText: "Captura un importe válido" }).waitFor();
  await focusIs(page, "Disminuir saldo with no amount", "button.button-primary");

  await page.fill("#iva-manual-movement-form [name=concept]", "Ajuste");
  await page.fill("#iva-manual-movement-form [name=amount]", "5");
  await page.focus("#iva-manual-movement-form [name=amount]");
  await page.keyboard.press("Enter");
  const decrease = await movement.next();
  await focusIs(page, "while the decrease waits", "input");
  assert.equal(await page.evaluate(() => document.activeElement.name), "amount");
  decrease.answer(null);
  await page.locator("#toast", { hasText: "Disminución manual registrada" }).waitFor();
  await focusIs(page, "after the decrease and the reload", "input");
  assert.equal(await page.evaluate(() => document.activeElement.name), "amount");
});

test("IVA: Down on a list of valid declarations keeps the focus on that list through the wait and the panel drawn anew", async (t) => {
  let selection;
  const { page } = await openIvaBalance(t, { setup: (b) => (selection = b.hold("select_iva_favor_declaration")) });
  const list = "#iva-declaration-selections select:not([disabled])";
  await page.locator("#iva-declaration-selections").evaluate((panel) => (panel.closest("details").open = true));
  await page.locator(list).first().waitFor();
  const period = await page.locator(list).first().getAttribute("data-iva-filing-period");
  await page.focus(`#iva-declaration-selections select[data-iva-filing-period="${period}"]`);
  await page.keyboard.press("ArrowDown");
  const chosen = await selection.next();
  await focusIs(page, "while the choice waits", `select ivaFilingPeriod=${period}`);
  chosen.answer(null);
  await page.locator("#iva-selection-status", { hasText: "Selección guardada" }).waitFor();
  await focusIs(page, "after the choice drew the panel anew", `select ivaFilingPeriod=${period}`);
});

test("Principal: the month and exercise steps that reach the exercise's ends keep the focus, unavailable", async (t) => {
  const { page } = await openClients(t, {
    view: "principal",
    setup(b) {
      b.answer("get_exercises", { protocol_version: 1, data_status: "ready", current_year: YEAR, available: [YEAR - 1, YEAR], options: [] });
    },
  });
  await page.locator("#previous-exercise:not([disabled])").waitFor();
  await page.focus("#previous-month");
  for (let month = MONTH; month > 1; month--) await page.keyboard.press("Enter");
  await focusIs(page, "Mes anterior into January", "#previous-month.calendar-step");
  assert.equal(await unavailable(page, "#previous-month"), true);
  await page.keyboard.press("Enter");
  assert.equal(await page.locator("#calendar-title").textContent(), `Enero ${YEAR}`, "unavailable, it does nothing");
  await page.keyboard.press("Tab");
  await focusIs(page, "Tab from it", (focus) => focus !== null && !focus.startsWith("#previous-month"));
  assert.equal(await page.locator("#previous-month").evaluate((b) => b.disabled), true, "disabled once let go");
  await page.focus("#next-month");
  for (let month = 1; month < 12; month++) await page.keyboard.press("Enter");
  await focusIs(page, "Mes siguiente into December", "#next-month.calendar-step");
  assert.equal(await page.locator("#calendar-title").textContent(), `Diciembre ${YEAR}`);

  await page.focus("#previous-exercise");
  await page.keyboard.press("Enter");
  await focusIs(page, "Ejercicio anterior onto the first exercise", "#previous-exercise.exercise-step");
  assert.equal(await unavailable(page, "#previous-exercise"), true);
  await page.focus("#next-exercise");
  await page.keyboard.press("Enter");
  await focusIs(page, "Ejercicio siguiente onto the last exercise", "#next-exercise.exercise-step");
  assert.equal(await unavailable(page, "#next-exercise"), true);
});

test("Pendientes: Agregar pendiente by Enter or by Space keeps the focus on its button while it waits and after", async (t) => {
  let held;
  const { page } = await openClients(t, {
    view: "pendientes",
    setup(b) {
      held = b.hold("create_pending_task");
      b.answer("get_pending_tasks", []);
    },
  });
  for (const key of ["Enter", "Space"]) {
    await page.fill("#pending-task-description", `Tarea por ${key}`);
    await page.focus("#pending-task-submit");
    await page.keyboard.press(key);
    const creation = await held.next();
    await focusIs(page, `${key}: while the task is saved`, "#pending-task-submit.button-primary");
    assert.equal(await unavailable(page, "#pending-task-submit"), true);
    creation.answer(task(40));
    await page.locator("#pending-task-form-message", { hasText: "Pendiente registrado" }).waitFor();
    await focusIs(page, `${key}: after the save`, "#pending-task-submit.button-primary");
    assert.equal(await unavailable(page, "#pending-task-submit"), false);
  }
});

test("Principal's agenda: Enter on a client opens Contribuyentes with the focus on the client's detail", async (t) => {
  const day = `${YEAR}-${String(MONTH).padStart(2, "0")}-17`;
  const { page } = await openClients(t, {
    view: "principal",
    setup(b) {
      b.answer("get_dashboard", {
        protocol_version: 1,
        data_status: "ready",
        year: YEAR,
        month: MONTH,
        month_name: "Marzo",
        metrics: { presented: 0, pending: 1, fiel_expiring: 0 },
        calendar: [{ date: day, client_id: String(CLIENT), client_name: "Comercial Norte", kind: "obligacion", description: "IVA", status: "pendiente", client_status: "activo" }],
        pending: [],
      });
      b.on("get_client_detail", () => clientDetail());
      b.answer("get_clients", clientsReply({ active: [clientRow(CLIENT, "Comercial Norte")] }));
    },
  });
  const item = `#dashboard-day-details [data-client-id="${CLIENT}"]`;
  await page.locator(item).waitFor();
  await page.focus(item);
  await page.keyboard.press("Enter");
  await page.locator("#view-contribuyentes").waitFor({ state: "visible" });
  await focusIs(page, "as Contribuyentes opens", (focus) => focus !== null);
  await page.locator("#client-detail h2").waitFor();
  await focusIs(page, "once the detail is drawn", (focus) => focus?.startsWith("#client-detail") || focus?.startsWith("h2"));
  await page.keyboard.press("Tab");
  await focusIs(page, "Tab goes on in the detail", (focus) => focus !== null && focus.includes("credential"));
});
