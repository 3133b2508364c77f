// The Pendientes view in the page: its load and lists, the client
// suggestions of the form, saving a task, and the task actions here.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BASE_URL, callOperation, clientRow, clientsReply, openClients, task } from "./support/clients-fixture.mjs";

const OPEN = [
  task(1, { description: "Llamar <b>hoy</b>", clientId: 3, clientName: "Norte", scheduledDate: "2026-03-20" }),
  task(2, { status: "completada" }),
  task(3, { scheduled_date: "2026-04-01", client_name: "Sur" }),
];
const ARCHIVED = [task(4, { status: "completada", archived: true, description: "Vieja" })];

const CLIENTS = clientsReply({
  active: [
    ...Array.from({ length: 9 }, (_, i) => clientRow(20 + i, `Cliente ${String(i + 1).padStart(2, "0")}`, { rfc: `RFC0${i}` })),
    clientRow(3, "Ámbar Textil", { rfc: "ATE010101AA1" }),
  ],
  inactive: [clientRow(9, "Cliente 00 Viejo", { active: false })],
});

function answerTasks(bridge, open = OPEN, archived = ARCHIVED) {
  bridge.on("get_pending_tasks", (args) => (args.archived ? archived : open));
}

function openPendientes(t, setup) {
  return openClients(t, {
    view: "pendientes",
    list: CLIENTS,
    setup(bridge) {
      answerTasks(bridge);
      setup?.(bridge);
    },
  });
}

// The open list as read: group labels and task ids in order.
function activeList(page) {
  return page.locator("#pending-active-list > *").evaluateAll((items) =>
    items.map((item) => (item.classList.contains("pending-task-row") ? Number(item.querySelector(".pending-task-toggle").dataset.pendingTaskId) : item.textContent)),
  );
}

function archiveSwitch(page) {
  return page.evaluate(() => {
    const button = document.getElementById("toggle-pending-archived");
    return [button.textContent, button.getAttribute("aria-expanded"), button.disabled, document.getElementById("pending-archived-list").hidden];
  });
}

function counts(page) {
  return page.evaluate(() => ["pending-active-count", "pending-archived-count"].map((id) => document.getElementById(id).textContent));
}

function message(page) {
  return page.locator("#pending-task-form-message").evaluate((line) => [line.hidden ? null : line.textContent, line.dataset.state]);
}

function suggestions(page) {
  return page.locator("#pending-client-suggestions .pending-client-suggestion").evaluateAll((options) =>
    options.map((option) => [option.id, option.getAttribute("role"), option.getAttribute("aria-selected"), option.className, ...[...option.children].map((c) => c.textContent)]),
  );
}

function combo(page) {
  return page.evaluate(() => {
    const field = document.getElementById("pending-task-client");
    return {
      expanded: field.getAttribute("aria-expanded"),
      active: field.getAttribute("aria-activedescendant"),
      listHidden: document.getElementById("pending-client-suggestions").hidden,
      clientId: document.getElementById("pending-task-client-id").value,
    };
  });
}

test("the load draws the open tasks in two groups, the archive behind its switch, and the Principal tasks", async (t) => {
  const { page, bridge, assertClean } = await openPendientes(t);
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  assert.deepEqual(
    bridge.named("get_pending_tasks").map((c) => c.args).filter((a) => a.archived),
    [{ url: BASE_URL, archived: true }],
  );
  assert.deepEqual((await bridge.waitForCall("get_clients")).args, { url: BASE_URL, year: 2026, month: 3 });
  assert.deepEqual(await activeList(page), ["Sin completar", 1, 3, "Completadas", 2]);
  assert.deepEqual(
    await page.locator("#pending-active-list .pending-task-row").evaluateAll((rows) =>
      rows.map((row) => [...row.querySelectorAll(".pending-task-client-name, .pending-task-description, .pending-task-date, button")].map((e) => e.textContent)),
    ),
    [
      ["Norte", "Llamar <b>hoy</b>", "20 de marzo de 2026"],
      ["Sur", "Tarea 3", "01 de abril de 2026"],
      ["Tarea general", "Tarea 2", "Sin fecha", "Archivar"],
    ],
  );
  assert.deepEqual(await counts(page), ["3", "1"]);
  assert.deepEqual(await archiveSwitch(page), ["Mostrar archivadas", "false", false, true]);

  await page.click("#toggle-pending-archived");
  assert.deepEqual(await archiveSwitch(page), ["Ocultar archivadas", "true", false, false]);
  assert.deepEqual(
    await page.locator("#pending-archived-list .pending-task-row").evaluateAll((rows) =>
      rows.map((row) => [row.querySelector(".pending-task-toggle").disabled, row.querySelector(".pending-task-description").textContent, [...row.querySelectorAll("button")].map((b) => b.className)]),
    ),
    [[true, "Vieja", ["icon-button pending-task-delete"]]],
  );

  // The switch survives leaving the view; with nothing archived it is disabled.
  answerTasks(bridge, [], []);
  await page.click('[data-dashboard-view="principal"]');
  await page.click('[data-dashboard-view="pendientes"]');
  await page.locator("#pending-active-list .pending-empty").waitFor();
  assert.deepEqual(await page.locator("#pending-active-list .pending-empty > *").allTextContents(), [
    "Sin pendientes activos",
    "Registra una tarea para comenzar el seguimiento.",
  ]);
  assert.deepEqual(await page.locator("#pending-archived-list .pending-empty > *").allTextContents(), [
    "Sin pendientes archivados",
    "Las tareas completadas pueden archivarse para retirarlas de la operación.",
  ]);
  assert.deepEqual(await counts(page), ["0", "0"]);
  assert.deepEqual(await archiveSwitch(page), ["Ocultar archivadas", "true", true, false]);
  assertClean();
});

test("a failed load says so in the form; failed tasks replace the open list, failed clients leave the lists drawn", async (t) => {
  const { page, bridge, assertClean } = await openPendientes(t);
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  const cases = [
    // [command that fails, its text, the open list after it]
    ["get_clients", "El endpoint de <b>contribuyentes</b> respondió con HTTP 500 Internal Server Error", ["Sin completar", 1, 3, "Completadas", 2]],
    ["get_pending_tasks", "Los <b>pendientes</b> respondieron con HTTP 500 Internal Server Error", ["No se pudieron cargar los pendientesLos <b>pendientes</b> respondieron con HTTP 500 Internal Server Error"]],
  ];
  for (const [command, failure, list] of cases) {
    bridge.fail(command, failure);
    assert.equal(await callOperation(page, "loadPendingTasks"), false, command);
    assert.deepEqual(await message(page), [failure, "error"], command);
    assert.deepEqual(await activeList(page), list, command);
    assert.equal(await page.locator("#pending-active-list b").count(), 0);
    assert.deepEqual(await counts(page), ["3", "1"]);
    assert.equal(await page.locator("#pending-archived-list .pending-task-row").count(), 1);

    bridge.answer("get_clients", CLIENTS);
    answerTasks(bridge);
    assert.equal(await callOperation(page, "loadPendingTasks"), true);
    assert.deepEqual(await message(page), [null, "info"]);
    assert.deepEqual(await activeList(page), ["Sin completar", 1, 3, "Completadas", 2]);
  }
  assertClean();
});

test("the tasks show before the clients come, and each hidden view's list is drawn only when it is shown", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    view: "principal",
    list: CLIENTS,
    setup: (b) => answerTasks(b),
  });
  const principalTasks = () =>
    page.locator("#dashboard-task-list .pending-task-toggle").evaluateAll((boxes) => boxes.map((b) => b.dataset.pendingTaskId));
  await page.locator('#dashboard-task-list [data-pending-task-id="3"]').waitFor();
  assert.deepEqual(await principalTasks(), ["1", "3"]);

  answerTasks(bridge, [...OPEN, task(7, { description: "Nueva" })], []);
  const clients = bridge.hold("get_clients");
  await page.click('[data-dashboard-view="pendientes"]');
  const held = await clients.next();
  await page.locator('#pending-active-list [data-pending-task-id="7"]').waitFor();
  assert.deepEqual(await activeList(page), ["Sin completar", 1, 3, 7, "Completadas", 2]);
  assert.deepEqual(await principalTasks(), ["1", "3"], "the hidden view keeps what it drew");

  await page.click("#pending-task-client");
  await page.keyboard.type("ámbar textil");
  assert.deepEqual(await suggestions(page), [], "no suggestion before the clients come");
  assert.equal((await combo(page)).clientId, "");
  held.answer(CLIENTS);
  await page.waitForFunction(() => document.getElementById("pending-task-client-id").value === "3");
  await page.fill("#pending-task-client", "ámbar");
  assert.deepEqual((await suggestions(page)).map((s) => s[0]), ["pending-client-option-3"]);

  await page.click('[data-dashboard-view="principal"]');
  assert.deepEqual(await principalTasks(), ["1", "3", "7"], "drawn when shown");

  // The other way round: the dashboard's fetch changes the open tasks while
  // this view is hidden.
  answerTasks(bridge, [...OPEN, task(7, { description: "Nueva" }), task(8, { description: "Otra" })], []);
  assert.equal(await callOperation(page, "loadDashboard"), true);
  assert.deepEqual(await principalTasks(), ["1", "3", "7", "8"]);
  assert.deepEqual(await activeList(page), ["Sin completar", 1, 3, 7, "Completadas", 2], "the hidden view keeps what it drew");
  const fetches = bridge.hold("get_pending_tasks");
  await page.click('[data-dashboard-view="pendientes"]');
  assert.deepEqual(await activeList(page), ["Sin completar", 1, 3, 7, 8, "Completadas", 2], "drawn when shown, before its own load answers");
  for (let i = 0; i < 2; i++) (await fetches.next()).answer([]);
  assertClean();
});

test("client suggestions: eight in name order, keys, choosing, exact names and closing", async (t) => {
  const { page, bridge, context, assertClean } = await openPendientes(t);
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  await page.click("#pending-task-client");
  await page.keyboard.type("client");
  const shown = await suggestions(page);
  assert.equal(shown.length, 8);
  assert.deepEqual(shown[0], ["pending-client-option-9", "option", "false", "pending-client-suggestion", "Cliente 00 Viejo", " · Inactivo"]);
  assert.deepEqual(shown[1], ["pending-client-option-20", "option", "false", "pending-client-suggestion", "Cliente 01", "RFC00"]);
  assert.equal(shown[7][4], "Cliente 07");
  assert.deepEqual(await combo(page), { expanded: "true", active: null, listHidden: false, clientId: "" });

  await page.keyboard.press("ArrowUp");
  assert.deepEqual((await suggestions(page)).filter((s) => s[2] === "true").map((s) => [s[0], s[3]]), [
    ["pending-client-option-26", "pending-client-suggestion is-active"],
  ]);
  assert.equal((await combo(page)).active, "pending-client-option-26");
  await page.keyboard.press("ArrowDown");
  assert.equal((await combo(page)).active, "pending-client-option-9", "wraps to the first");
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("Enter");
  assert.equal(await page.inputValue("#pending-task-client"), "Cliente 01");
  assert.deepEqual(await combo(page), { expanded: "false", active: null, listHidden: true, clientId: "20" });
  assert.equal(bridge.named("create_pending_task").length, 0, "Enter on a suggestion sends nothing");
  assert.deepEqual(await message(page), [null, "info"]);

  await page.fill("#pending-task-client", "  ÁMBAR textil ");
  assert.equal((await combo(page)).clientId, "3", "an exact name with other capitals selects the client");
  await page.keyboard.press("Escape");
  assert.equal((await combo(page)).listHidden, true);
  await page.fill("#pending-task-client", "Ámbar Tex");
  assert.equal((await combo(page)).clientId, "", "a part of a name selects nothing");

  await page.fill("#pending-task-client", "viejo");
  await page.click("#pending-client-option-9");
  assert.equal(await page.evaluate(() => document.activeElement.id), "pending-task-client", "the field keeps the focus");
  assert.equal(await page.inputValue("#pending-task-client"), "Cliente 00 Viejo");
  assert.equal((await combo(page)).clientId, "9");

  // Leaving the field closes the list 120 ms later.
  await context.clock.pauseAt(new Date(2026, 2, 10, 12, 1));
  await page.fill("#pending-task-client", "cli");
  assert.equal((await combo(page)).listHidden, false);
  await page.click("#pending-task-description");
  await context.clock.runFor(119);
  assert.equal((await combo(page)).listHidden, false, "still open right after leaving");
  await context.clock.runFor(1);
  assert.deepEqual(await combo(page), { expanded: "false", active: null, listHidden: true, clientId: "" });
  await page.fill("#pending-task-client", "");
  assert.equal((await combo(page)).listHidden, true, "an empty field suggests nothing");
  assertClean();
});

test("saving a task: local checks, the record sent, the emptied form and the reloads; a failure keeps the form", async (t) => {
  const { page, bridge, assertClean } = await openPendientes(t);
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();

  await page.fill("#pending-task-description", "   ");
  await page.click("#pending-task-submit");
  assert.deepEqual(await message(page), ["Escribe la descripción del pendiente.", "error"]);
  assert.equal(await page.evaluate(() => document.activeElement.id), "pending-task-description");

  await page.fill("#pending-task-description", "Pedir estados");
  await page.fill("#pending-task-client", "Nadie");
  await page.click("#pending-task-submit");
  assert.deepEqual(await message(page), ["Selecciona un contribuyente de las sugerencias.", "error"]);
  assert.equal(await page.evaluate(() => document.activeElement.id), "pending-task-client");
  assert.equal(bridge.named("create_pending_task").length, 0);

  await page.fill("#pending-task-client", "ámbar textil");
  await page.fill("#pending-task-description", "  Pedir estados <b>de cuenta</b> ");
  await page.fill("#pending-task-date", "2026-03-20");
  bridge.defer("create_pending_task");
  await page.click("#pending-task-submit");
  const create = await bridge.waitForCall("create_pending_task");
  assert.deepEqual(create.args, {
    url: BASE_URL,
    input: { description: "Pedir estados <b>de cuenta</b>", scheduledDate: "2026-03-20", clientId: 3 },
  });
  assert.equal(await page.locator("#pending-task-submit").isDisabled(), true, "disabled while it runs");
  const before = { tasks: bridge.named("get_pending_tasks").length, dashboards: bridge.named("get_dashboard").length };
  create.resolve(task(30));
  await page.locator("#pending-task-form-message", { hasText: "Pendiente registrado correctamente." }).waitFor();
  assert.equal(await page.locator("#pending-task-submit").isDisabled(), false);
  assert.deepEqual(
    await page.evaluate(() => ["pending-task-client", "pending-task-client-id", "pending-task-description", "pending-task-date"].map((id) => document.getElementById(id).value)),
    ["", "", "", ""],
  );
  await bridge.waitForCall("get_dashboard", before.dashboards + 1);
  await bridge.waitForCall("get_pending_tasks", before.tasks + 3);

  bridge.fail("create_pending_task", "El pendiente respondió con HTTP 422 Unprocessable Entity");
  await page.fill("#pending-task-description", "Sin cliente");
  await page.click("#pending-task-submit");
  await page.locator("#pending-task-form-message", { hasText: "HTTP 422" }).waitFor();
  assert.deepEqual(bridge.named("create_pending_task").at(-1).args.input, { description: "Sin cliente", scheduledDate: null, clientId: null });
  assert.deepEqual(await message(page), ["El pendiente respondió con HTTP 422 Unprocessable Entity", "error"]);
  assert.equal(await page.inputValue("#pending-task-description"), "Sin cliente");
  assert.equal(await page.locator("#pending-task-submit").isDisabled(), false);
  assertClean();
});

test("task actions here reload the lists, the dashboard and the client list", async (t) => {
  const { page, bridge, assertClean } = await openPendientes(t, (b) => {
    b.answer("archive_pending_task", task(2, { status: "completada", archived: true }));
    b.answer("update_pending_task_status", task(2));
  });
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  const before = ["get_pending_tasks", "get_clients", "get_dashboard"].map((name) => bridge.named(name).length);

  await page.click('#pending-active-list .pending-task-archive[data-pending-task-id="2"]');
  assert.deepEqual((await bridge.waitForCall("archive_pending_task")).args, { url: BASE_URL, taskId: 2 });
  await page.locator("#toast", { hasText: "Pendiente archivado." }).waitFor();
  await bridge.waitForCall("get_pending_tasks", before[0] + 3);
  await bridge.waitForCall("get_clients", before[1] + 2);
  await bridge.waitForCall("get_dashboard", before[2] + 1);

  await page.locator('#pending-active-list [data-pending-task-id="2"].pending-task-toggle').waitFor();
  // A click, not uncheck(): the reload that follows redraws the box from the
  // fake backend's lists, which still call the task completed, and uncheck()
  // would take that for a click that did not land and click again.
  await page.click('#pending-active-list [data-pending-task-id="2"].pending-task-toggle');
  assert.deepEqual((await bridge.waitForCall("update_pending_task_status")).args, { url: BASE_URL, taskId: 2, completed: false });
  await page.locator("#toast", { hasText: "Pendiente reabierto." }).waitFor();
  assertClean();
});

test("choosing a suggestion keeps its client; a name two clients share selects neither until one is chosen", async (t) => {
  const twins = clientsReply({
    active: [clientRow(3, "Ámbar Textil", { rfc: "ATE010101AA1" })],
    inactive: [clientRow(41, "Ámbar Textil", { rfc: "ATE020202BB2", active: false })],
  });
  const { page, bridge, assertClean } = await openClients(t, { view: "pendientes", list: twins, setup: (b) => answerTasks(b) });
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  bridge.answer("create_pending_task", task(30));

  await page.fill("#pending-task-description", "Pedir estados");
  await page.fill("#pending-task-client", "ámbar textil");
  assert.equal((await combo(page)).clientId, "", "a shared name resolves to no client");
  await page.click("#pending-task-submit");
  assert.deepEqual(await message(page), ["Selecciona un contribuyente de las sugerencias.", "error"]);
  assert.equal(bridge.named("create_pending_task").length, 0);

  const cases = [
    // [suggestion chosen, client id sent]
    ["#pending-client-option-3", 3],
    ["#pending-client-option-41", 41],
  ];
  for (const [option, clientId] of cases) {
    await page.fill("#pending-task-description", "Pedir estados");
    await page.fill("#pending-task-client", "ámbar");
    await page.click(option);
    assert.equal((await combo(page)).clientId, String(clientId));
    // A reload while the form is being filled keeps the choice.
    assert.equal(await callOperation(page, "loadPendingTasks"), true);
    assert.equal((await combo(page)).clientId, String(clientId));
    const sent = bridge.named("create_pending_task").length;
    await page.click("#pending-task-submit");
    assert.equal((await bridge.waitForCall("create_pending_task", sent + 1)).args.input.clientId, clientId);
    await page.locator("#pending-task-form-message", { hasText: "Pendiente registrado correctamente." }).waitFor();
  }
  assertClean();
});

test("a failed completion or reopening sets the box back to the task's state", async (t) => {
  const { page, bridge, assertClean } = await openPendientes(t);
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  bridge.fail("update_pending_task_status", "El estado del pendiente respondió con HTTP 409 Conflict");
  const cases = [
    // [task, checked before]
    ["1", false],
    ["2", true],
  ];
  for (const [id, checked] of cases) {
    const box = page.locator(`#pending-active-list .pending-task-toggle[data-pending-task-id="${id}"]`);
    const loads = bridge.named("get_pending_tasks").length;
    await box.click();
    await page.locator("#toast", { hasText: "HTTP 409 Conflict" }).waitFor();
    await page.waitForFunction((selector) => !document.querySelector(selector).disabled, `#pending-active-list .pending-task-toggle[data-pending-task-id="${id}"]`);
    assert.equal(await box.isChecked(), checked, `task ${id}`);
    assert.equal(bridge.named("get_pending_tasks").length, loads, "no reload after a failure");
  }
  assertClean();
});

test("text typed while a task is being saved stays for the next task; only what was sent is emptied", async (t) => {
  const { page, bridge, assertClean } = await openPendientes(t);
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  const fields = () =>
    page.evaluate(() => ["pending-task-client", "pending-task-client-id", "pending-task-description", "pending-task-date"].map((id) => document.getElementById(id).value));
  const held = bridge.hold("create_pending_task");

  // Each case changes one field while the save is on its way.
  for (const [name, change, expected] of [
    ["description", () => page.fill("#pending-task-description", "Siguiente tarea"), ["", "", "Siguiente tarea", ""]],
    ["date", () => page.fill("#pending-task-date", "2026-04-02"), ["", "", "", "2026-04-02"]],
    ["client", () => page.fill("#pending-task-client", "cliente 01"), ["cliente 01", "20", "", ""]],
  ]) {
    await page.fill("#pending-task-client", "ámbar textil");
    await page.fill("#pending-task-description", "Pedir estados");
    await page.fill("#pending-task-date", "2026-03-20");
    await page.click("#pending-task-submit");
    const save = await held.next();
    assert.deepEqual(save.args.input, { description: "Pedir estados", scheduledDate: "2026-03-20", clientId: 3 }, name);
    await change();
    save.answer(task(30));
    await page.locator("#pending-task-form-message", { hasText: "Pendiente registrado correctamente." }).waitFor();
    assert.deepEqual(await fields(), expected, name);
    await page.fill("#pending-task-client", "");
    await page.fill("#pending-task-description", "");
    await page.fill("#pending-task-date", "");
  }
  assertClean();
});

test("after \"Agregar pendiente\" or \"Archivar\" the open list follows the newer fetch, which the dashboard made", async (t) => {
  const { page, bridge, assertClean } = await openPendientes(t, (b) => {
    b.answer("create_pending_task", task(7, { description: "Nueva" }));
    b.answer("archive_pending_task", task(2, { status: "completada", archived: true }));
  });
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  const settled = () => page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  const cases = [
    // [action, the open tasks after it, the list then shown]
    [
      async () => {
        await page.fill("#pending-task-description", "Nueva");
        await page.click("#pending-task-submit");
      },
      [...OPEN, task(7, { description: "Nueva" })],
      ["Sin completar", 1, 3, 7, "Completadas", 2],
    ],
    [
      () => page.click('#pending-active-list .pending-task-archive[data-pending-task-id="2"]'),
      [OPEN[0], OPEN[2], task(7, { description: "Nueva" })],
      ["Sin completar", 1, 3, 7],
    ],
  ];
  for (const [act, after, shown] of cases) {
    const fetches = bridge.hold("get_pending_tasks");
    await act();
    // This view's fetches leave first and answer first; the dashboard's,
    // begun after them, answers last.
    const own = [await fetches.next(), await fetches.next()];
    const dashboard = await fetches.next();
    assert.deepEqual([...own, dashboard].map((call) => call.args.archived), [false, true, false]);
    for (const call of own) call.answer(call.args.archived ? ARCHIVED : after);
    await settled();
    dashboard.answer(after);
    await settled();
    assert.deepEqual(await activeList(page), shown);
    assert.equal((await counts(page))[0], String(after.length));
  }
  assertClean();
});
