// The Principal view in the page: counters, calendar, agenda, task list,
// month and exercise navigation, and answers that arrive too late.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BASE_URL, callOperation, clientsReply, openClients, task } from "./support/clients-fixture.mjs";
import { revealRow, shownRows } from "./support/long-list.mjs";

function entry(date, kind, status, clientId, clientName, description = "") {
  return { date, client_id: clientId, client_name: clientName, kind, description, status, client_status: "" };
}

function dashboard(fields = {}) {
  return {
    protocol_version: 1,
    data_status: "ready",
    year: 2026,
    month: 3,
    month_name: "Marzo",
    metrics: { presented: null, pending: null, fiel_expiring: null },
    calendar: [],
    pending: [],
    ...fields,
  };
}

function exercises(available, currentYear = 2026) {
  return { protocol_version: 1, data_status: "ready", current_year: currentYear, available, options: [] };
}

const MARCH = dashboard({
  metrics: { presented: 0, pending: 3, fiel_expiring: null },
  calendar: [
    entry("2026-03-10", "obligacion", "pendiente", "1", "Zapata <b>SA</b>"),
    entry("2026-03-10", "obligacion", "presentada", "1", "Zapata <b>SA</b>"),
    entry("2026-03-10", "obligacion", "presentada", "2", "Ámbar"),
    entry("2026-03-10", "fiel", "por_vencer", "4", "Águila"),
    entry("2026-03-10", "pendiente", "pendiente", "6", "Norte", "Llamar <i>hoy</i>"),
    entry("2026-03-17", "obligacion", "pendiente", "3", "Beta"),
    entry("2026-03-17", "obligacion", "pendiente", "3", "Beta"),
  ],
  pending: [
    { id: "5", client_id: "6", client_name: "Norte", description: "Del tablero", scheduled_date: null, status: "pendiente", kind: "tarea" },
  ],
});

const OPEN_TASKS = [
  task(5, { clientId: 6, clientName: "Norte", scheduledDate: "2026-03-02" }),
  task(9, { clientName: null, description: "Revisar <script>" }),
  task(11, { status: "completada" }),
];

function openPrincipal(t, setup) {
  return openClients(t, {
    view: "principal",
    setup(bridge) {
      bridge.answer("get_dashboard", MARCH);
      bridge.answer("get_pending_tasks", OPEN_TASKS);
      setup?.(bridge);
    },
  });
}

// The cells of the calendar grid, week by week.
function calendarCells(page) {
  return page.locator('#calendar-grid > [role="row"] > *').evaluateAll((cells) =>
    cells.map((cell) => ({
      className: cell.className,
      date: cell.dataset.date ?? null,
      label: cell.getAttribute("aria-label"),
      hidden: cell.getAttribute("aria-hidden"),
      role: cell.getAttribute("role"),
      text: [...cell.children].map((c) => c.textContent),
    })),
  );
}

function texts(page, selector) {
  return page.locator(selector).evaluateAll((items) => items.map((item) => item.textContent.trim()));
}

async function agenda(page) {
  return {
    title: await page.locator("#dashboard-day-title").textContent(),
    count: await page.locator("#agenda-count").textContent(),
    items: await page.locator("#dashboard-day-details .dashboard-due-item").evaluateAll((items) =>
      items.map((item) => [item.className, item.dataset.clientId ?? null, ...[...item.children].map((c) => c.textContent)]),
    ),
    empty: await texts(page, "#dashboard-day-details .dashboard-empty > *"),
  };
}

function counters(page) {
  return page.evaluate(() =>
    ["metric-presented", "metric-pending", "metric-fiel", "calendar-count"].map((id) => document.getElementById(id).textContent),
  );
}

function taskRows(page) {
  return page.locator("#dashboard-task-list .dashboard-task-row").evaluateAll((rows) =>
    rows.map((row) => {
      const box = row.querySelector(".pending-task-toggle");
      return [box.dataset.pendingTaskId, box.getAttribute("aria-label"), box.checked, ...[...row.querySelector(".dashboard-task-text").children].map((c) => c.textContent)];
    }),
  );
}

async function waitForDashboard(page) {
  await page.locator("#calendar-grid .has-events").first().waitFor();
}

test("the month's counters, calendar, agenda of today and task list, all as text", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t);
  await waitForDashboard(page);
  assert.deepEqual((await bridge.waitForCall("get_dashboard")).args, { url: BASE_URL, year: 2026, month: 3 });
  assert.deepEqual(bridge.named("get_pending_tasks")[0].args, { url: BASE_URL, archived: false });

  assert.equal(await page.locator("#dashboard-year").textContent(), "2026");
  assert.equal(await page.locator("#calendar-title").textContent(), "Marzo 2026");
  assert.deepEqual(await counters(page), ["0", "3", "Sin datos", "2"]);

  const cells = await calendarCells(page);
  assert.equal(cells.length, 6 + 31, "1 March 2026 is a Sunday: six blank cells first");
  assert.deepEqual(cells[0], { className: "calendar-day is-empty", date: null, label: null, hidden: "true", role: null, text: [] });
  assert.deepEqual(cells[6], {
    className: "calendar-day", date: "2026-03-01", label: "1 de Marzo de 2026, sin vencimientos", hidden: null, role: "gridcell", text: ["1"],
  });
  assert.deepEqual(cells[6 + 9], {
    className: "calendar-day is-today has-events has-fiel is-selected",
    date: "2026-03-10",
    label: "10 de Marzo de 2026, 4 vencimiento(s)",
    hidden: null,
    role: "gridcell",
    text: ["10", "4"],
  });
  assert.deepEqual(cells[6 + 16].label, "17 de Marzo de 2026, 1 vencimiento(s)", "one client twice counts once");
  assert.deepEqual(cells.at(-1).date, "2026-03-31", "no cells after the last day");
  assert.deepEqual(
    await page.locator("#calendar-grid").evaluate((grid) => [grid.getAttribute("role"), [...grid.children].map((week) => [week.getAttribute("role"), week.children.length])]),
    ["grid", [["row", 7], ["row", 7], ["row", 7], ["row", 7], ["row", 7], ["row", 2]]],
    "a grid of weeks, Monday first",
  );

  assert.deepEqual(await agenda(page), {
    title: "10 de marzo de 2026",
    count: "4",
    items: [
      ["dashboard-due-item", "1", "Zapata <b>SA</b>", "Pendiente"],
      ["dashboard-due-item", "2", "Ámbar", "Presentada"],
      ["dashboard-due-item", "4", "Águila", "FIEL por vencer"],
      ["dashboard-due-item dashboard-task-day-item", null, "Norte", "Pendiente", "Llamar <i>hoy</i>"],
    ],
    empty: [],
  });

  assert.equal(await page.locator("#task-count").textContent(), "2");
  assert.deepEqual(await taskRows(page), [
    ["5", "Marcar como completada: Tarea 5", false, "Norte", "Tarea 5", "02 de marzo de 2026"],
    ["9", "Marcar como completada: Revisar <script>", false, "Tarea general", "Revisar <script>", "Sin fecha"],
  ]);
  assert.equal(await page.locator("#view-principal b, #view-principal i, #view-principal script").count(), 0, "names are text, never markup");
  assert.equal(await page.locator("#previous-month").isDisabled(), false);
  assert.equal(await page.locator("#next-month").isDisabled(), false);
  assertClean();
});

test("a day click shows that day; an empty day says so; a reply not ready fills only counters and calendar", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t);
  await waitForDashboard(page);

  await page.click('[data-date="2026-03-17"]');
  assert.deepEqual(await agenda(page), {
    title: "17 de marzo de 2026",
    count: "1",
    items: [["dashboard-due-item", "3", "Beta", "Pendiente"]],
    empty: [],
  });
  assert.deepEqual(await page.locator("#calendar-grid .is-selected").evaluateAll((c) => c.map((x) => x.dataset.date)), ["2026-03-17"]);

  await page.click('[data-date="2026-03-02"]');
  assert.deepEqual(await agenda(page), {
    title: "02 de marzo de 2026",
    count: "0",
    items: [],
    empty: ["Sin tareas ni vencimientos este día", "02 de marzo de 2026 no tiene asuntos pendientes."],
  });

  bridge.answer("get_dashboard", { ...MARCH, data_status: "sin_datos", month: 4, month_name: "Abril", calendar: [entry("2026-04-06", "obligacion", "pendiente", "3", "Beta")] });
  await page.click("#next-month");
  await page.locator('[data-date="2026-04-06"].has-events').waitFor();
  assert.deepEqual(await counters(page), ["0", "3", "Sin datos", "Sin datos"]);
  assert.deepEqual(await agenda(page), {
    title: "Día seleccionado",
    count: "Sin datos",
    items: [],
    empty: ["Aún no hay datos cargados", "Genera obligaciones para consultar vencimientos."],
  });
  assertClean();
});

test("month navigation stays in the exercise, and a late answer for a month left behind is dropped", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t);
  await waitForDashboard(page);

  bridge.defer("get_dashboard");
  await page.click("#next-month");
  const april = await bridge.waitForCall("get_dashboard", 2);
  assert.deepEqual(april.args, { url: BASE_URL, year: 2026, month: 4 });
  assert.equal(await page.locator("#calendar-title").textContent(), "Abril 2026");
  assert.equal(await page.locator("#calendar-grid .has-events").count(), 0, "the old month's counts are gone");
  assert.equal((await agenda(page)).empty[0], "Aún no hay datos cargados");
  await page.click("#next-month");
  const may = await bridge.waitForCall("get_dashboard", 3);
  assert.equal(may.args.month, 5);

  // April answers while May is still awaited: it must not draw into May.
  april.resolve(dashboard({ month: 4, month_name: "Abril", calendar: [entry("2026-04-06", "obligacion", "pendiente", "8", "Abril SA")] }));
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  assert.equal(await page.locator("#calendar-title").textContent(), "Mayo 2026");
  assert.equal(await page.locator("#calendar-grid .has-events").count(), 0);
  assert.equal((await agenda(page)).title, "Día seleccionado");
  may.resolve(dashboard({ month: 5, month_name: "Mayo", calendar: [entry("2026-05-20", "obligacion", "pendiente", "7", "Mayo SA")] }));
  await page.locator('[data-date="2026-05-20"].has-events').waitFor();
  assert.deepEqual(await agenda(page), {
    title: "20 de mayo de 2026",
    count: "1",
    items: [["dashboard-due-item", "7", "Mayo SA", "Pendiente"]],
    empty: [],
  });

  bridge.on("get_dashboard", (args) => dashboard({ month: args.month }));
  for (let i = 0; i < 4; i++) await page.click("#previous-month");
  await page.locator("#calendar-title", { hasText: "Enero 2026" }).waitFor();
  assert.equal(await page.locator("#previous-month").isDisabled(), true);
  const calls = bridge.named("get_dashboard").length;
  await page.evaluate(() => {
    const button = document.getElementById("previous-month");
    button.disabled = false;
    button.click();
  });
  assert.equal(await page.locator("#calendar-title").textContent(), "Enero 2026");
  assert.equal(bridge.named("get_dashboard").length, calls, "nothing before January");
  assert.equal((await calendarCells(page)).filter((c) => c.hidden).length, 3, "1 January 2026 is a Thursday");
  for (let i = 0; i < 11; i++) await page.click("#next-month");
  await page.locator("#calendar-title", { hasText: "Diciembre 2026" }).waitFor();
  assert.equal(await page.locator("#next-month").isDisabled(), true);
  assertClean();
});

test("an agenda item opens its client in Contribuyentes for the dashboard's month", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t, (b) => {
    b.on("get_dashboard", (args) =>
      args.month === 4 ? dashboard({ month: 4, calendar: [entry("2026-04-06", "obligacion", "pendiente", "12", "Abril SA")] }) : MARCH,
    );
    b.on("get_clients", (args) => clientsReply({ month: args.month }));
    b.defer("get_client_detail");
  });
  await waitForDashboard(page);
  await page.click("#next-month");
  await page.locator('#dashboard-day-details [data-client-id="12"]').click();
  await page.locator("#view-contribuyentes").waitFor({ state: "visible" });
  assert.deepEqual((await bridge.waitForCall("get_client_detail")).args, { url: BASE_URL, clientId: 12, year: 2026, month: 4 });
  assert.deepEqual((await bridge.waitForCall("get_clients")).args, { url: BASE_URL, year: 2026, month: 4 });
  assert.equal(await page.locator('[data-client-month="4"]').getAttribute("aria-selected"), "true");
  assert.equal(await page.locator('[data-dashboard-view="contribuyentes"]').getAttribute("aria-current"), "page");
  assertClean();
});

test("the FIEL counter lists the certificates about to expire, or says there are none", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t, (b) => {
    b.answer("get_dashboard", { ...MARCH, metrics: { presented: 1, pending: 2, fiel_expiring: 0 } });
    b.defer("get_client_detail");
  });
  await waitForDashboard(page);
  assert.equal(await page.locator("#metric-fiel").textContent(), "0");
  await page.click("#metric-fiel-card");
  assert.deepEqual(await agenda(page), {
    title: "FIELs por vencer",
    count: "0",
    items: [],
    empty: ["Sin FIELs por vencer", "No hay contribuyentes con vencimiento dentro de los próximos 30 días."],
  });
  await page.click('[data-date="2026-03-17"]');
  assert.equal((await agenda(page)).title, "17 de marzo de 2026", "a day click returns to the day agenda");

  // Should the record ever carry the list, the page reads it.
  bridge.answer("get_dashboard", {
    ...MARCH,
    fiel_expiring_clients: [
      { clientId: 31, clientName: "Firma <u>Uno</u>", expirationDate: "2026-04-02" },
      { clientId: 32, clientName: "Firma Dos", expirationDate: "sin fecha" },
    ],
  });
  await callOperation(page, "loadDashboard");
  await page.click("#metric-fiel-card");
  assert.deepEqual(await agenda(page), {
    title: "FIELs por vencer",
    count: "2",
    items: [
      ["dashboard-due-item dashboard-fiel-item", "31", "Firma <u>Uno</u>", "02 de abril de 2026"],
      ["dashboard-due-item dashboard-fiel-item", "32", "Firma Dos", "sin fecha"],
    ],
    empty: [],
  });
  await callOperation(page, "loadDashboard");
  assert.equal((await agenda(page)).title, "FIELs por vencer", "a reload keeps the FIEL list");
  await page.click('#dashboard-day-details [data-client-id="31"]');
  assert.equal((await bridge.waitForCall("get_client_detail")).args.clientId, 31);
  assertClean();
});

test("the task list: loading, empty, completing a task and a failed completion", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t, (b) => {
    b.defer("get_pending_tasks");
    b.defer("get_dashboard");
  });
  const tasksCall = await bridge.waitForCall("get_pending_tasks");
  const dashboardCall = await bridge.waitForCall("get_dashboard");
  assert.equal(await page.locator("#task-count").textContent(), "…");
  assert.deepEqual(await texts(page, "#dashboard-task-list .dashboard-empty > *"), ["Cargando pendientes…", "Consultando las tareas de este usuario."]);

  tasksCall.resolve([]);
  await page.locator("#task-count", { hasText: "0" }).waitFor();
  assert.deepEqual(await texts(page, "#dashboard-task-list .dashboard-empty > *"), ["✓", "Sin pendientes", "No hay tareas pendientes por realizar."]);

  bridge.answer("get_pending_tasks", OPEN_TASKS);
  dashboardCall.resolve(MARCH);
  await page.locator("#task-count", { hasText: "1" }).waitFor();
  assert.deepEqual((await taskRows(page)).map((row) => row.slice(0, 5)), [["5", "Marcar como completada: Del tablero", false, "Norte", "Del tablero"]]);

  bridge.answer("get_dashboard", MARCH);
  bridge.defer("update_pending_task_status");
  await page.check('#dashboard-task-list [data-pending-task-id="5"]');
  const update = await bridge.waitForCall("update_pending_task_status");
  assert.deepEqual(update.args, { url: BASE_URL, taskId: 5, completed: true });
  assert.equal(await page.locator('#dashboard-task-list [data-pending-task-id="5"]').isDisabled(), true, "disabled while it runs");
  const loads = bridge.named("get_dashboard").length;
  update.resolve(task(5, { status: "completada" }));
  await page.locator("#toast", { hasText: "Pendiente completado." }).waitFor();
  await bridge.waitForCall("get_dashboard", loads + 1);
  await page.locator("#task-count", { hasText: "2" }).waitFor();

  bridge.fail("update_pending_task_status", "El estado del pendiente respondió con HTTP 409 Conflict");
  // A click, not check(): the box goes back before check() could see it ticked.
  await page.click('#dashboard-task-list [data-pending-task-id="9"]');
  await page.locator("#toast", { hasText: "El estado del pendiente respondió con HTTP 409 Conflict" }).waitFor();
  const box = page.locator('#dashboard-task-list [data-pending-task-id="9"]');
  assert.equal(await box.isChecked(), false, "the box shows the task's real state again");
  assert.equal(await box.isDisabled(), false);
  assert.equal(bridge.named("get_dashboard").length, loads + 1, "no reload after a failure");
  assertClean();
});

test("a failed or outdated dashboard answer keeps the figures shown; the tasks are redrawn", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t);
  await waitForDashboard(page);
  const before = { counters: await counters(page), cells: await calendarCells(page), agenda: await agenda(page) };
  bridge.fail("get_dashboard", "El endpoint del dashboard respondió con HTTP 500 Internal Server Error");
  bridge.answer("get_pending_tasks", [...OPEN_TASKS, task(14, { description: "Nueva" })]);
  assert.equal(await callOperation(page, "loadDashboard"), false);
  await page.locator("#task-count", { hasText: "3" }).waitFor();
  assert.deepEqual({ counters: await counters(page), cells: await calendarCells(page), agenda: await agenda(page) }, before);
  assert.equal(await page.locator("text=HTTP 500").count(), 0, "no message");

  // Two loads of one month: the older answer, arriving last, draws nothing.
  bridge.defer("get_dashboard");
  const calls = bridge.named("get_dashboard").length;
  await page.evaluate(() => {
    window.__quelvarTest.call("loadDashboard");
    window.__quelvarTest.call("loadDashboard");
  });
  const older = await bridge.waitForCall("get_dashboard", calls + 1);
  const newer = await bridge.waitForCall("get_dashboard", calls + 2);
  newer.resolve({ ...MARCH, metrics: { presented: 9, pending: 9, fiel_expiring: 9 } });
  await page.locator("#metric-presented", { hasText: "9" }).waitFor();
  older.resolve({ ...MARCH, metrics: { presented: 1, pending: 1, fiel_expiring: 1 } });
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  assert.deepEqual(await counters(page), ["9", "9", "9", "2"]);
  assertClean();
});

test("a dashboard year that is not an available exercise moves to the current one; exercise buttons", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t, (b) => {
    b.answer("get_exercises", exercises([2025, 2023, 2025], 2025));
    b.defer("get_dashboard");
  });
  const first = await bridge.waitForCall("get_dashboard", 1);
  const second = await bridge.waitForCall("get_dashboard", 2);
  assert.deepEqual([first.args.year, second.args.year], [2026, 2025]);
  assert.equal(second.args.month, 3, "the month stays");
  second.resolve(dashboard({ year: 2025, calendar: [entry("2025-03-17", "obligacion", "pendiente", "1", "Del 2025")] }));
  await page.locator('[data-date="2025-03-17"].has-events').waitFor();
  first.resolve(dashboard({ year: 2026, calendar: [entry("2026-03-18", "obligacion", "pendiente", "2", "Del 2026")] }));
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  assert.equal(await page.locator("#calendar-title").textContent(), "Marzo 2025", "the late 2026 answer is dropped");
  assert.equal((await agenda(page)).items[0][2], "Del 2025");
  assert.equal(await page.locator("#dashboard-year").textContent(), "2025");
  const periods = await page.evaluate(() => {
    const s = window.__quelvarTest.state;
    return [s.dashboardPeriod, s.clientPeriod, s.informativePeriod].map((p) => p.year);
  });
  assert.deepEqual(periods, [2025, 2025, 2025]);
  assert.deepEqual(await callOperation(page, "exerciseList"), [2023, 2025]);
  assert.equal(await page.locator("#previous-exercise").isDisabled(), false);
  assert.equal(await page.locator("#next-exercise").isDisabled(), true);

  await page.click("#previous-exercise");
  const third = await bridge.waitForCall("get_dashboard", 3);
  assert.deepEqual(third.args, { url: BASE_URL, year: 2023, month: 3 });
  assert.equal(await page.locator("#dashboard-year").textContent(), "2023");
  assert.equal(await page.locator("#previous-exercise").isDisabled(), true);
  assert.equal(await page.locator("#next-exercise").isDisabled(), false);
  assert.equal((await agenda(page)).title, "Día seleccionado");
  assertClean();
});

test("exercises: the latest year when the current one is not listed, the client list follows, a failure", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t, (b) => {
    b.defer("get_exercises");
    b.on("get_clients", (args) => clientsReply({ year: args.year, month: args.month }));
  });
  const reply = await bridge.waitForCall("get_exercises");
  await page.click('[data-dashboard-view="contribuyentes"]');
  await bridge.waitForCall("get_clients", 1);
  reply.resolve(exercises([2022, 2024], 2030));
  assert.deepEqual((await bridge.waitForCall("get_clients", 2)).args, { url: BASE_URL, year: 2024, month: 3 });
  assert.equal((await bridge.waitForCall("get_dashboard", 2)).args.year, 2024);
  await page.locator("#client-exercise-label", { hasText: "2024" }).waitFor();

  bridge.fail("get_exercises", "El catálogo de ejercicios respondió con HTTP 503 Service Unavailable");
  assert.equal(await callOperation(page, "loadExercises"), false);
  assert.deepEqual(await callOperation(page, "exerciseList"), [2024], "the dashboard year alone");
  assert.deepEqual(await callOperation(page, "exerciseOptions"), []);
  assert.equal(await page.locator("#previous-exercise").isDisabled(), true);
  assert.equal(await page.locator("#next-exercise").isDisabled(), true);
  assertClean();
});

test("after a month or exercise change the figures read \"Sin datos\" until the new month's arrive, also when its load fails", async (t) => {
  const { page, bridge, assertClean } = await openPrincipal(t, (b) => b.answer("get_exercises", exercises([2025, 2026])));
  await waitForDashboard(page);
  await page.locator("#previous-exercise:not([disabled]):not([aria-disabled='true'])").waitFor();
  assert.deepEqual(await counters(page), ["0", "3", "Sin datos", "2"]);
  const steps = [
    // [control, the load's outcome]
    ["#next-month", "held"],
    ["#previous-month", "failed"],
    ["#previous-exercise", "failed"],
  ];
  for (const [control, outcome] of steps) {
    bridge.answer("get_dashboard", MARCH);
    await callOperation(page, "loadDashboard");
    assert.deepEqual(await counters(page), ["0", "3", "Sin datos", "2"], `${control}: the figures before`);
    const held = bridge.hold("get_dashboard");
    await page.click(control);
    const call = await held.next();
    assert.deepEqual(await counters(page), ["Sin datos", "Sin datos", "Sin datos", "Sin datos"], `${control}: while it loads`);
    if (outcome === "failed") {
      call.fail("El endpoint del dashboard respondió con HTTP 500 Internal Server Error");
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
      assert.deepEqual(await counters(page), ["Sin datos", "Sin datos", "Sin datos", "Sin datos"], `${control}: after the failure`);
    } else {
      call.answer(dashboard({ month: call.args.month, metrics: { presented: 4, pending: 0, fiel_expiring: 1 } }));
      await page.locator("#metric-presented", { hasText: "4" }).waitFor();
      assert.deepEqual(await counters(page), ["4", "0", "1", "0"]);
    }
  }
  assertClean();
});

test("a completed task leaves the list even when the dashboard reload after it fails", async (t) => {
  const later = task(12, { description: "Después" });
  const { page, bridge, assertClean } = await openPrincipal(t, (b) => b.answer("get_pending_tasks", [...OPEN_TASKS, later]));
  await waitForDashboard(page);
  const completed = (...ids) => [...OPEN_TASKS, later].map((x) => (ids.includes(x.id) ? { ...x, status: "completada" } : x));
  const cases = [
    // [task, the open tasks the reload answers (null: it fails too)]
    ["5", completed(5)],
    ["9", null],
    // Archived elsewhere meanwhile: the reload no longer lists it at all.
    ["12", completed(5, 9).filter((x) => x.id !== 12)],
  ];
  for (const [id, reloadTasks] of cases) {
    bridge.answer("update_pending_task_status", task(Number(id), { status: "completada" }));
    bridge.fail("get_dashboard", "El endpoint del dashboard respondió con HTTP 500 Internal Server Error");
    if (reloadTasks) bridge.answer("get_pending_tasks", reloadTasks);
    else bridge.fail("get_pending_tasks", "Los pendientes respondieron con HTTP 500 Internal Server Error");
    const loads = bridge.named("get_dashboard").length;
    await page.click(`#dashboard-task-list [data-pending-task-id="${id}"]`);
    await bridge.waitForCall("get_dashboard", loads + 1);
    await page.locator(`#dashboard-task-list [data-pending-task-id="${id}"]`).waitFor({ state: "detached" });
  }
  assert.equal(await page.locator("#task-count").textContent(), "0");
  assertClean();
});

test("an older exercise answer neither undoes an exercise just enabled nor moves the shown exercise back", async (t) => {
  const options = [{ year: 2027, kind: "siguiente", requires_rescan: false }];
  const { page, bridge, assertClean } = await openPrincipal(t, (b) => b.answer("get_exercises", { ...exercises([2025, 2026]), options }));
  await waitForDashboard(page);
  page.on("dialog", (dialog) => dialog.accept());
  const held = bridge.hold("get_exercises");
  await page.click('[data-dashboard-view="configuracion"]');
  await page.click('[data-configuration-tab="sistema-panel"]');
  const older = await held.next();
  bridge.answer("enable_exercise", { ...exercises([2025, 2026, 2027]), message: "Ejercicio 2027 habilitado." });
  await page.click("#enable-exercise-button");
  await page.locator("#exercise-enabled-years", { hasText: "2027" }).waitFor();
  await page.click('[data-dashboard-view="principal"]');
  bridge.on("get_dashboard", (args) => dashboard({ year: args.year, month: args.month }));
  await page.click("#next-exercise");
  await page.locator("#calendar-title", { hasText: "Marzo 2027" }).waitFor();

  older.answer({ ...exercises([2025, 2026]), options });
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  assert.deepEqual(await callOperation(page, "exerciseList"), [2025, 2026, 2027]);
  assert.equal(await page.locator("#dashboard-year").textContent(), "2027");
  assert.equal(await page.locator("#calendar-title").textContent(), "Marzo 2027");
  assert.deepEqual(bridge.named("get_dashboard").map((c) => c.args.year).slice(-1), [2027], "no load of 2026 again");
  assertClean();
});

test("the counters' titles fit their cards in narrow windows", async (t) => {
  for (const viewport of [{ width: 1024, height: 768 }, { width: 800, height: 600 }]) {
    const { page, assertClean } = await openClients(t, { view: "principal", viewport });
    const overflowing = await page.locator(".metric-card").evaluateAll((cards) =>
      cards.filter((card) => card.scrollWidth > card.clientWidth).map((card) => card.querySelector(".metric-title").textContent),
    );
    assert.deepEqual(overflowing, [], `${viewport.width}×${viewport.height}`);
    assertClean();
  }
});

test("a due date of 3,000 clients keeps only the agenda rows near the screen; the last client is reached by scrolling and opens", async (t) => {
  const names = Array.from({ length: 3000 }, (_, i) => String(i + 1).padStart(4, "0"));
  const day = dashboard({
    calendar: [
      ...names.map((n) => entry("2026-03-17", "obligacion", "pendiente", String(Number(n)), `Cliente ${n}`)),
      entry("2026-03-17", "pendiente", "pendiente", "6", "Norte", "Llamar hoy"),
    ],
  });
  const { page, bridge, assertClean } = await openClients(t, {
    view: "principal",
    viewport: { width: 800, height: 600 },
    setup(b) {
      b.answer("get_dashboard", day);
      b.answer("get_pending_tasks", []);
      b.defer("get_client_detail");
    },
  });
  await page.locator("#agenda-count", { hasText: "3001" }).waitFor();
  const list = "#dashboard-day-details .dashboard-due-list";
  assert.ok((await shownRows(page, list, "data-client-id")).inDocument < 100);
  assert.equal(await revealRow(page, list, '[data-client-id="3000"]', { fromEnd: true }), true);
  assert.equal(await page.locator(`${list} .dashboard-task-day-item`).count(), 1, "the day's task comes after the clients");
  await page.click('#dashboard-day-details [data-client-id="3000"]');
  assert.equal((await bridge.waitForCall("get_client_detail")).args.clientId, 3000);
  assertClean();
});
