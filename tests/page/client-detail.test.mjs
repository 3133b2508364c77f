// The client detail: what it draws, its credential, task and status actions,
// the obligation actions, and answers that arrive out of order.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  BASE_URL,
  clientRow,
  clientsReply,
  declarationFile,
  detailReply,
  identity,
  obligation,
  openClients,
  assertStandInCalls,
  standInCalls,
  task as pendingTask,
} from "./support/clients-fixture.mjs";

const LIST = clientsReply({ active: [clientRow(7, "Comercial Norte"), clientRow(8, "Otro Cliente")] });

// A task of the client the detail shows.
function task(id, fields = {}) {
  return pendingTask(id, { createdAt: "2026-03-01T10:00:00Z", clientId: 7, clientName: "Comercial Norte", ...fields });
}

async function openDetail(page, id = 7) {
  await page.click(`tr[data-client-id="${id}"]`);
  await page.locator(`tr.is-selected[data-client-id="${id}"]`).waitFor();
  await page.locator("#client-detail h2").waitFor();
}

function line(page) {
  return page.locator("#client-detail-action-message").evaluate((el) => [el.textContent, el.dataset.state]);
}

function waitForLine(page, text) {
  return page.locator("#client-detail-action-message", { hasText: text }).waitFor();
}

test("the detail shows the client, its month's obligations and tasks, all as text", async (t) => {
  let client = identity({
    client_name: '<img src="x" onerror="window.__owned=1">Norte',
    fiel: "  ",
    fiel_date: "2023-02-01",
    curp: null,
    email: null,
    regimes: [
      { code: "601", name: "General de Ley", periodicity: "mensual" },
      { code: "626", name: "RESICO <626>", periodicity: "mensual" },
    ],
  });
  const obligations = [
    obligation({ id: 100, name: "IVA <mensual>", status: "pendiente", due_date: "2026-03-17" }),
    obligation({ id: 101, code: "ISR_X", name: "ISR provisional", generated: false, status: "sin_generar", due_date: null }),
    obligation({ id: null, code: "DIOT_X", name: "Sin declaración", status: "presentada" }),
    obligation({
      id: 103,
      code: "IMSS_SIPARE_MENSUAL",
      name: "SIPARE",
      status: "presentada",
      files: [declarationFile(1, { operation_number: "SUA-1", file_name: "<sua>.pdf" })],
    }),
    obligation({ id: 104, code: "DIOT_MENSUAL", name: "DIOT informativa", informative: true }),
    obligation({ id: 105, code: "ISN_ESTATAL_TRIMESTRAL", name: "ISN", periodicity: "trimestral", period: "2026-01", status: "pendiente", generated: true, due_date: "2026-04-17" }),
  ];
  const { page, bridge, context, assertClean } = await openClients(t, {
    list: LIST,
    setup: (b) => b.on("get_client_detail", () => detailReply({ client, obligations, tasks: [task(5, { description: "<b>Llamar</b>", scheduledDate: "2026-03-20" }), task(6, { status: "completada", clientName: null })] })),
  });
  await context.grantPermissions(["clipboard-read", "clipboard-write"]);
  await openDetail(page);

  assert.equal(await page.locator("#client-detail h2").textContent(), '<img src="x" onerror="window.__owned=1">Norte');
  assert.equal(await page.locator("#client-detail img, #client-detail b").count(), 0);
  assert.equal(await page.evaluate(() => window.__owned), undefined);
  assert.equal(await page.locator(".client-state").evaluate((el) => [el.className, el.textContent].join(" ")), "client-state is-active Activo");
  assert.equal(await page.locator(".client-fiel-line").textContent(), "FIEL vence 2023-02-01", "the FIEL date stands in for a missing expiry");
  assert.deepEqual(
    await page.locator(".client-identity dd").allTextContents(),
    ["CNO010101AB1", "—", "Sin registrar", "General de Ley, RESICO <626>"],
  );

  const rows = await page.locator("#client-detail-obligations .detail-obligation-row").evaluateAll((items) =>
    items.map((row) => ({
      name: row.querySelector("strong").textContent,
      below: row.querySelector(".detail-obligation-due, .declaration-evidence").textContent,
      period: row.querySelector(".detail-obligation-period").textContent,
      status: row.querySelector(".status").textContent,
      toggle: row.querySelector(".detail-obligation-status-button")
        ? [
            row.querySelector(".detail-obligation-status-button").dataset.declarationId,
            row.querySelector(".detail-obligation-status-button").dataset.declarationStatus,
            row.querySelector(".detail-obligation-status-button").getAttribute("aria-label"),
            row.querySelector(".detail-obligation-status-button").title,
          ]
        : null,
    })),
  );
  assert.deepEqual(rows, [
    { name: "IVA <mensual>", below: "Vence 17 mar 2026", period: "Febrero 2026", status: "Pendiente", toggle: ["100", "presentada", "Marcar como Presentada: IVA <mensual>", "Cambiar a Presentada"] },
    { name: "ISR provisional", below: "Vencimiento aún no generado", period: "Febrero 2026", status: "Sin generar", toggle: null },
    { name: "Sin declaración", below: "Vence 17 mar 2026", period: "Febrero 2026", status: "Presentada", toggle: null },
    { name: "SIPARE", below: "SUA-1", period: "Febrero 2026", status: "Presentada", toggle: ["103", "pendiente", "Marcar como Pendiente: SIPARE", "Cambiar a Pendiente"] },
    { name: "ISN", below: "Vence 17 abr 2026", period: "Trimestre 2026-01", status: "Pendiente", toggle: ["105", "presentada", "Marcar como Presentada: ISN", "Cambiar a Presentada"] },
  ]);
  assert.deepEqual(
    await page.locator(".declaration-evidence-link").evaluate((el) => [el.title, el.getAttribute("aria-label"), el.dataset.evidenceKey]),
    ["<sua>.pdf", "Acuse SIPARE, Folio SUA SUA-1: SIPARE", "IMSS_SIPARE_MENSUAL:2026-02:1"],
  );

  assert.deepEqual(
    await page.locator("#client-detail-tasks .pending-task-row").evaluateAll((items) =>
      items.map((row) => [
        row.className,
        row.querySelector(".pending-task-client-name").textContent,
        row.querySelector(".pending-task-description").textContent,
        row.querySelector(".pending-task-date").textContent,
        row.querySelector(".pending-task-check").title,
        row.querySelector(".pending-task-toggle").checked,
        row.querySelector(".pending-task-archive")?.textContent ?? null,
      ]),
    ),
    [
      ["pending-task-row", "Comercial Norte", "<b>Llamar</b>", "20 de marzo de 2026", "Marcar como completada", false, null],
      ["pending-task-row is-completed", "Tarea general", "Tarea 6", "Sin fecha", "Marcar como pendiente", true, "Archivar"],
    ],
  );

  // Credentials: copied, never shown; a missing one cannot be copied.
  assert.deepEqual(
    await page.locator(".credential-button").evaluateAll((buttons) => buttons.map((b) => [b.textContent, b.disabled, b.title, b.getAttribute("aria-label")])),
    [
      ["CIEC", false, "Copiar CIEC", "Copiar CIEC"],
      ["FIEL", true, "FIEL no registrada", "Copiar FIEL"],
    ],
  );
  assert.equal((await page.locator("#client-detail").textContent()).includes("ciec-secreta"), false);
  await page.click('.credential-button[data-credential="ciec"]');
  await waitForLine(page, "CIEC copiada al portapapeles.");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "ciec-secreta");
  assert.equal(await page.locator("#toast").textContent(), "CIEC copiada al portapapeles.");

  // The scan button follows the client's state; the FIEL line reads the expiry when there is one.
  assert.deepEqual(
    await page.locator("#scan-client-button").evaluate((b) => [b.disabled, b.hasAttribute("data-inactive-client"), b.title]),
    [false, false, "Reprocesa los PDF de este contribuyente sin recorrer las demás carpetas ni cambiar la vigilancia de carpetas."],
  );
  await page.click("#scan-client-button");
  await assertStandInCalls(page, 0, [["runClientScan", 7]]);
  client = identity({ active: false, fiel_expiration_date: "2027-06-30", fiel_date: "2023-06-30" });
  await openDetail(page, 8);
  await page.locator(".client-state.is-suspended", { hasText: "Inactivo" }).waitFor();
  assert.equal(await page.locator(".client-fiel-line").textContent(), "FIEL vence 2027-06-30");
  assert.deepEqual(
    await page.locator("#scan-client-button").evaluate((b) => [b.disabled, b.hasAttribute("data-inactive-client"), b.title]),
    [true, true, "Los contribuyentes inactivos no participan en el escaneo."],
  );
  client = identity({ fiel_date: null });
  await openDetail(page, 7);
  await page.locator(".client-fiel-line", { hasText: "Sin registrar" }).waitFor();
  assert.equal(bridge.named("get_client_detail").every((c) => typeof c.args.clientId === "number"), true);
  assertClean();
});

test("task actions in the detail send numeric ids and reload the detail, the list and the dashboard", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup(b) {
      b.answer("get_client_detail", detailReply({ tasks: [task(5), task(6, { status: "completada" })] }));
      b.defer("update_pending_task_status");
      b.answer("archive_pending_task", task(6, { archived: true }));
    },
  });
  await openDetail(page);
  const before = { detail: bridge.named("get_client_detail").length, list: bridge.named("get_clients").length };
  const calls = (await standInCalls(page)).length;
  await page.check('.pending-task-toggle[data-pending-task-id="5"]');
  const update = await bridge.waitForCall("update_pending_task_status");
  assert.deepEqual(update.args, { url: BASE_URL, taskId: 5, completed: true });
  assert.equal(await page.locator('.pending-task-toggle[data-pending-task-id="5"]').isDisabled(), true, "disabled while it runs");
  update.resolve(task(5, { status: "completada" }));
  await page.locator("#toast", { hasText: "Pendiente completado." }).waitFor();
  await bridge.waitForCall("get_client_detail", before.detail + 1);
  await bridge.waitForCall("get_clients", before.list + 1);
  await assertStandInCalls(page, calls, [["loadDashboard"]]);

  await page.locator(".pending-task-archive").click();
  assert.deepEqual((await bridge.waitForCall("archive_pending_task")).args, { url: BASE_URL, taskId: 6 });
  await page.locator("#toast", { hasText: "Pendiente archivado." }).waitFor();
  assertClean();
});

test("the status toggle reports in the detail that owns it, success or failure", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup(b) {
      b.answer("get_client_detail", detailReply({ obligations: [obligation({ id: 100, status: "pendiente" })] }));
      b.defer("update_declaration_status");
    },
  });
  await openDetail(page);
  const calls = (await standInCalls(page)).length;
  await page.click(".detail-obligation-status-button");
  const first = await bridge.waitForCall("update_declaration_status");
  assert.deepEqual(first.args, { url: BASE_URL, declarationId: 100, status: "presentada" });
  assert.equal(await page.locator(".detail-obligation-status-button").isDisabled(), true);
  const lists = bridge.named("get_clients").length;
  first.resolve({ id: 100, status: "presentada", message: "ok" });
  await waitForLine(page, "Declaración marcada como Presentada.");
  assert.equal(bridge.named("get_clients").length, lists + 1);
  await assertStandInCalls(page, calls, [["loadDashboard"]], ["loadInformatives", "loadInformativeDetail"]);

  await page.click(".detail-obligation-status-button");
  const second = await bridge.waitForCall("update_declaration_status", 2);
  second.reject("El cambio de estado respondió con HTTP 409 Conflict");
  await waitForLine(page, "HTTP 409 Conflict");
  assert.deepEqual(await line(page), ["El cambio de estado respondió con HTTP 409 Conflict", "error"]);
  assert.equal(await page.locator(".detail-obligation-status-button").isDisabled(), false, "the button works again");

  assertClean();
});

test("a status toggle that ends after the user chose another client, or another view, reports nowhere and selects nothing", async (t) => {
  const names = { 7: "Comercial Norte", 8: "Otro Cliente" };
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup(b) {
      b.on("get_client_detail", (args) =>
        detailReply({ client: identity({ id: args.clientId, client_name: names[args.clientId] }), obligations: [obligation({ id: 100 + args.clientId })] }),
      );
    },
  });
  const toggles = bridge.hold("update_declaration_status");
  const settled = () => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  await openDetail(page, 7);
  const scanNote = await line(page);

  await page.click(".detail-obligation-status-button");
  const first = await toggles.next();
  await openDetail(page, 8);
  await page.locator("#client-detail h2", { hasText: "Otro Cliente" }).waitFor();
  const lists = bridge.named("get_clients").length;
  const details = bridge.named("get_client_detail").length;
  first.answer({ id: 107, status: "presentada", message: "ok" });
  // The list reload draws the selected client's detail again.
  await bridge.waitForCall("get_clients", lists + 1);
  await bridge.waitForCall("get_client_detail", details + 1);
  await settled();
  assert.equal(await page.locator("#client-detail h2").textContent(), "Otro Cliente");
  assert.deepEqual(await line(page), scanNote, "the other client's detail is left alone");

  // The user moved to Decl. informativas before the answer.
  await page.click(".detail-obligation-status-button");
  const second = await toggles.next();
  await page.click('[data-dashboard-view="informativas"]');
  await page.locator("#view-informativas").waitFor({ state: "visible" });
  second.answer({ id: 108, status: "presentada", message: "ok" });
  // Its own detail, hidden now, reports it once every reload is done.
  await page.waitForFunction(() => document.getElementById("client-detail-action-message")?.textContent === "Declaración marcada como Presentada.");
  assert.equal(await page.locator("#informative-detail .client-detail-empty").count(), 1, "no informative detail is opened");
  assertClean();
});

test("only the latest detail request draws, and a failed one leaves the aside as it was", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, { list: LIST, setup: (b) => b.defer("get_client_detail") });
  await page.click('tr[data-client-id="7"]');
  const slow = await bridge.waitForCall("get_client_detail", 1);
  await page.click('tr[data-client-id="8"]');
  const fast = await bridge.waitForCall("get_client_detail", 2);
  fast.resolve(detailReply({ client: identity({ id: 8, client_name: "Otro Cliente" }) }));
  await page.locator("#client-detail h2", { hasText: "Otro Cliente" }).waitFor();
  slow.resolve(detailReply({ client: identity({ id: 7, client_name: "Comercial Norte" }) }));
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  assert.equal(await page.locator("#client-detail h2").textContent(), "Otro Cliente");
  assert.deepEqual(await page.locator("tr.is-selected").evaluateAll((rows) => rows.map((r) => r.dataset.clientId)), ["8"]);

  await page.click('tr[data-client-id="7"]');
  (await bridge.waitForCall("get_client_detail", 3)).reject("El detalle del contribuyente respondió con HTTP 404 Not Found");
  await page.locator("#clients-data-message", { hasText: "HTTP 404 Not Found" }).waitFor();
  assert.equal(await page.locator("#client-detail h2").textContent(), "Otro Cliente");
  assertClean();
});

test("generating and updating obligations ask the month, confirm, and move the page to that month", async (t) => {
  const confirms = [];
  let answerConfirm = false;
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup(b) {
      b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId }), month: args.month }));
      b.on("get_clients", (args) => clientsReply({ month: args.month, active: [clientRow(7, "Comercial Norte")] }));
      b.defer("generate_obligations");
      b.fail("update_obligations", "La operación respondió con HTTP 500 Internal Server Error");
    },
  });
  page.on("dialog", (dialog) => {
    confirms.push(dialog.message());
    answerConfirm ? dialog.accept() : dialog.dismiss();
  });
  await openDetail(page);

  await page.click("#generate-obligations-button");
  await page.locator("#obligation-period-dialog[open]").waitFor();
  assert.deepEqual(
    await page.evaluate(() => ({
      title: document.getElementById("obligation-period-title").textContent,
      message: document.getElementById("obligation-period-message").textContent,
      years: [...document.getElementById("obligation-period-year").options].map((o) => o.value),
      month: document.getElementById("obligation-period-month").value,
    })),
    {
      title: "Desde qué mes generar obligaciones",
      message:
        "Se eliminarán todos los vencimientos existentes del ejercicio seleccionado y se volverán a generar desde este mes hasta diciembre. Los meses anteriores quedarán sin obligaciones.",
      years: ["2026"],
      month: "3",
    },
  );
  await page.keyboard.press("Escape");
  await page.locator("#obligation-period-dialog").waitFor({ state: "hidden" });
  await page.click("#generate-obligations-button");
  await page.selectOption("#obligation-period-month", "5");
  await page.click("#confirm-obligation-period");
  await page.waitForFunction(() => !document.getElementById("obligation-period-dialog").open);
  assert.equal(bridge.named("generate_obligations").length, 0, "cancelled and declined: nothing sent");
  assert.deepEqual(confirms, [
    "Generar obligaciones desde Mayo 2026 eliminará todos los vencimientos existentes del ejercicio 2026, incluidos los anteriores a Mayo 2026 y los que estaban presentados. Después calculará de nuevo las obligaciones desde Mayo 2026 hasta diciembre; no habrá vencimientos anteriores al mes seleccionado. Los PDF originales se conservan, pero sus vínculos se quitan. Esta acción no inicia escaneo; si después necesitas volver a enlazarlos, inicia uno por separado. ¿Deseas continuar?",
  ]);

  answerConfirm = true;
  const calls = (await standInCalls(page)).length;
  await page.click("#generate-obligations-button");
  await page.selectOption("#obligation-period-month", "5");
  await page.click("#confirm-obligation-period");
  const generate = await bridge.waitForCall("generate_obligations");
  assert.deepEqual(generate.args, { url: BASE_URL, clientId: 7, year: 2026, month: 5 });
  await waitForLine(page, "Generando obligaciones y calculando vencimientos…");
  assert.deepEqual(
    // Busy: disabled, or aria-disabled where it keeps the focus.
    await page.evaluate(() =>
      ["generate-obligations-button", "update-obligations-button"].map((id) => {
        const button = document.getElementById(id);
        return button.disabled || button.getAttribute("aria-disabled") === "true";
      }),
    ),
    [true, true],
  );
  generate.resolve({ message: "Se generaron 12 obligaciones.", creadas: 12, existentes: 0, actualizadas: 0, preservadas: 0, eliminadas: 0, periodos: 10, total_calculadas: 12 });
  await waitForLine(page, "Se generaron 12 obligaciones. Esta acción no inició ningún escaneo.");
  assert.equal(await page.locator('[data-client-month][aria-selected="true"]').getAttribute("data-client-month"), "5");
  assert.equal(bridge.named("get_clients").at(-1).args.month, 5);
  assert.deepEqual(bridge.named("get_client_detail").at(-1).args, { url: BASE_URL, clientId: 7, year: 2026, month: 5 });
  await assertStandInCalls(page, calls, [["loadDashboard"], ["loadInformatives"], ["resetDashboardAgenda"]]);

  await page.click("#update-obligations-button");
  await page.locator("#obligation-period-title", { hasText: "Periodo para actualizar obligaciones" }).waitFor();
  assert.equal(await page.locator("#obligation-period-month").inputValue(), "5");
  await page.click("#confirm-obligation-period");
  await waitForLine(page, "HTTP 500");
  assert.equal(confirms.at(-1), "Actualizar obligaciones revisará los vencimientos desde Mayo 2026, conservará las declaraciones presentadas y ajustará únicamente lo necesario. ¿Deseas continuar?");
  assert.deepEqual(await line(page), ["La operación respondió con HTTP 500 Internal Server Error", "error"]);
  assert.deepEqual(
    // Busy: disabled, or aria-disabled where it keeps the focus.
    await page.evaluate(() =>
      ["generate-obligations-button", "update-obligations-button"].map((id) => {
        const button = document.getElementById(id);
        return button.disabled || button.getAttribute("aria-disabled") === "true";
      }),
    ),
    [false, false],
  );
  assertClean();
});

test("the period dialog answers one question at a time", async (t) => {
  const { page, assertClean } = await openClients(t, { list: LIST });
  const answers = page.evaluate(async () => {
    const ask = (month) => window.__quelvarTest.call("askObligationPeriod", 2026, month, "Título", "Mensaje");
    const first = ask(2);
    const second = ask(9);
    document.getElementById("cancel-obligation-period").click();
    const third = ask(4);
    document.getElementById("obligation-period-month").value = "6";
    document.getElementById("confirm-obligation-period").click();
    return [await first, await second, await third];
  });
  assert.deepEqual(await answers, [null, null, { year: 2026, month: 6 }]);
  assert.equal(await page.locator("#obligation-period-dialog").isHidden(), true);
  assertClean();
});

test("a wheel turn over the detail moves the page first, then the detail", async (t) => {
  const many = Array.from({ length: 40 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}`));
  const obligations = Array.from({ length: 30 }, (_, i) => obligation({ id: 200 + i, name: `Obligación ${i + 1}` }));
  const { page, assertClean } = await openClients(t, {
    list: clientsReply({ active: many }),
    setup: (b) => b.answer("get_client_detail", detailReply({ client: identity({ id: 1 }), obligations })),
  });
  await openDetail(page, 1);
  const positions = () =>
    page.evaluate(() => ({
      page: document.scrollingElement.scrollTop,
      aside: document.getElementById("client-detail").scrollTop,
      limit: document.scrollingElement.scrollHeight - document.scrollingElement.clientHeight,
    }));
  // The compositor decides where a wheel turn goes from the last frame it
  // was given: before each turn the page's layout and scroll position must
  // have reached it, or the turn may scroll by itself without the page's
  // handler (as happened under load).
  const framed = () => page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
  await page.evaluate(() => document.scrollingElement.scrollTo(0, 0));
  await framed();
  const box = await page.locator("#client-detail").boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + 40);
  await framed();
  await page.mouse.wheel(0, 150);
  await page.waitForFunction(() => document.scrollingElement.scrollTop > 0);
  const moved = await positions();
  assert.equal(moved.page, 150);
  assert.equal(moved.aside, 0, "the page moved, not the detail");

  await page.evaluate(() => document.scrollingElement.scrollTo(0, document.scrollingElement.scrollHeight));
  await framed();
  const atLimit = await positions();
  assert.equal(atLimit.page, atLimit.limit);
  await page.mouse.wheel(0, 150);
  await page.waitForFunction(() => document.getElementById("client-detail").scrollTop > 0);
  assert.equal((await positions()).page, atLimit.limit);
  assertClean();
});

test("a generate keeps its outcome when its own list reload fails or leaves the client out; only another client chosen cancels it", async (t) => {
  const names = { 7: "Comercial Norte", 8: "Otro Cliente" };
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup(b) {
      b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: names[args.clientId] }), month: args.month }));
    },
  });
  page.on("dialog", (dialog) => dialog.accept());
  const settled = () => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  const shownMonth = () =>
    page.evaluate(() => [document.querySelector('[data-client-month][aria-selected="true"]')?.dataset.clientMonth, window.__quelvarTest.state.clientPeriod.month]);
  const generateFromMay = async () => {
    const held = bridge.hold("generate_obligations");
    await page.click("#generate-obligations-button");
    await page.selectOption("#obligation-period-month", "5");
    await page.click("#confirm-obligation-period");
    return held.next();
  };
  const OUTCOME = "Se generaron 12 obligaciones. Esta acción no inició ningún escaneo.";
  const reloads = [
    // [case, how the list answers the reload for May]
    ["the reload fails", (b) => b.fail("get_clients", "El endpoint de contribuyentes respondió con HTTP 500 Internal Server Error")],
    ["May does not list the client", (b) => b.answer("get_clients", clientsReply({ month: 5, active: [clientRow(8, "Otro Cliente")] }))],
  ];
  for (const [name, answerList] of reloads) {
    bridge.answer("get_clients", LIST);
    await page.click('[data-client-month="3"]');
    await openDetail(page, 7);
    const generate = await generateFromMay();
    answerList(bridge);
    generate.answer({ message: "Se generaron 12 obligaciones." });
    await waitForLine(page, OUTCOME);
    assert.equal(await page.locator("#client-detail h2").textContent(), "Comercial Norte", name);
    assert.deepEqual(await shownMonth(), ["5", 5], name);
  }

  // The user chose another client while it ran: the page stays with that
  // client and month, and nothing reports into its detail.
  bridge.answer("get_clients", LIST);
  await page.click('[data-client-month="3"]');
  await openDetail(page, 7);
  const generate = await generateFromMay();
  await openDetail(page, 8);
  await page.locator("#client-detail h2", { hasText: "Otro Cliente" }).waitFor();
  const scanNote = await line(page);
  const details = bridge.named("get_client_detail").length;
  generate.answer({ message: "Se generaron 12 obligaciones." });
  await settled();
  assert.deepEqual(await shownMonth(), ["3", 3]);
  assert.equal(await page.locator("#client-detail h2").textContent(), "Otro Cliente");
  assert.deepEqual(await line(page), scanNote);
  assert.deepEqual(
    bridge.named("get_client_detail").slice(details).map((call) => [call.args.clientId, call.args.month]),
    [[8, 3]],
    "the list reload draws the chosen client again, and only that one",
  );
  assertClean();
});
