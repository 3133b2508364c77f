// The keyboard focus after an action, a redraw or a reload: on the control
// acted on, else its row, else the nearest row of the same list; never on
// the document. Lists and grids of choices are one Tab stop, tell a screen
// reader their size and place, and a detail that answers after the user
// moved on leaves the page where the user took it.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  clientRow,
  clientsReply,
  declarationFile,
  detailReply,
  identity,
  obligation,
  openClients,
  task,
  callOperation,
} from "./support/clients-fixture.mjs";
import { WAIT_LIMIT_MS, waitUntil } from "./support/harness.mjs";
import { CLERK, emailConfiguration, openConfiguration } from "./support/config-cuentas-fixture.mjs";
import { showView } from "./support/probe-page.mjs";
import { scrollsEnded } from "./support/user-moves.mjs";

// Where the focus is, as the user meets it.
function focused(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    if (!element || element === document.body || element === document.documentElement) return { onDocument: true };
    return {
      onDocument: false,
      tag: element.tagName.toLowerCase(),
      className: element.className,
      task: element.closest("[data-pending-task-row]")?.dataset.pendingTaskRow ?? null,
      declaration: element.closest("[data-declaration-id]")?.dataset.declarationId ?? element.closest(".detail-obligation-list > *")?.querySelector("[data-declaration-id]")?.dataset.declarationId ?? null,
      client: element.closest("[data-client-id]")?.dataset.clientId ?? null,
      date: element.dataset.date ?? null,
      filing: element.dataset.ivaSourceFiling ?? null,
      list: element.closest("[id]")?.id ?? null,
    };
  });
}

// Waits until `check(focus)` holds for the focus, as long as the harness
// waits for any condition; fails with where it is.
async function focusBecomes(page, what, check, timeout = WAIT_LIMIT_MS) {
  const until = Date.now() + timeout;
  let now;
  for (;;) {
    now = await focused(page);
    if (check(now)) return now;
    if (Date.now() > until) assert.fail(`${what}: the focus is at ${JSON.stringify(now)}`);
    await page.waitForTimeout(20);
  }
}

function tabStops(page, selector) {
  return page.locator(selector).evaluateAll((elements) => elements.filter((element) => element.tabIndex >= 0 && !element.disabled).length);
}

test("Pendientes: Space on a task's box and Enter on Archivar keep the focus on the box, its row, or the nearest row while waiting and after the reload", async (t) => {
  let open = Array.from({ length: 40 }, (_, i) =>
    task(i + 1, { description: `Tarea ${i + 1}`, status: i + 1 === 35 ? "completada" : "pendiente", scheduledDate: "2026-03-20" }),
  );
  let statusHeld;
  let archiveHeld;
  const { page, bridge } = await openClients(t, {
    view: "pendientes",
    list: clientsReply(),
    setup(b) {
      b.on("get_pending_tasks", (args) => (args.archived ? [] : open));
      statusHeld = b.hold("update_pending_task_status");
      archiveHeld = b.hold("archive_pending_task");
    },
  });
  const box = page.locator('#pending-active-list .pending-task-toggle[data-pending-task-id="30"]');
  await box.focus();
  await page.keyboard.press("Space");
  const change = await statusHeld.next();
  assert.equal(change.args.completed, true);
  await focusBecomes(page, "while the change waits", (f) => !f.onDocument && f.task === "30");
  const reloads = bridge.named("get_pending_tasks").length;
  open = open.map((entry) => (entry.id === 30 ? { ...entry, status: "completada" } : entry));
  change.answer({ message: "ok" });
  await bridge.waitForCall("get_pending_tasks", reloads + 1);
  await page.locator('#pending-active-list .pending-task-toggle[data-pending-task-id="30"]:checked').waitFor();
  await focusBecomes(page, "after the reload", (f) => f.task === "30" && f.className.includes("pending-task-toggle"));
  await page.keyboard.press("ArrowDown");
  // Completed, the task went to the group of completed ones: the next row there.
  await focusBecomes(page, "the arrows still go row by row", (f) => f.task !== null && f.task !== "30" && f.list === "pending-active-list");

  await page.locator('#pending-active-list .pending-task-archive[data-pending-task-id="35"]').focus();
  await page.keyboard.press("Enter");
  const archived = await archiveHeld.next();
  await focusBecomes(page, "while Archivar waits", (f) => !f.onDocument && f.task === "35");
  open = open.filter((entry) => entry.id !== 35);
  archived.answer({ message: "ok" });
  await page.locator('#pending-active-list [data-pending-task-row="35"]').waitFor({ state: "detached" });
  const after = await focusBecomes(page, "after the archived task left the list", (f) => !f.onDocument && f.task !== null);
  assert.equal(after.list, "pending-active-list");
  // The completed group held tasks 30 and 35: the row left above is the nearest.
  assert.equal(after.task, "30");
});

test("the client detail's status toggle keeps the focus through its wait and the detail drawn anew", async (t) => {
  let status = "pendiente";
  const obligations = () =>
    Array.from({ length: 30 }, (_, i) => obligation({ id: 100 + i, name: `Obligación ${i}`, status: i === 15 ? status : "pendiente" }));
  let held;
  const { page } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      b.on("get_client_detail", () => detailReply({ client: identity({ id: 7 }), obligations: obligations() }));
      held = b.hold("update_declaration_status");
    },
  });
  await page.click('tr[data-client-id="7"]');
  const toggle = page.locator('.detail-obligation-status-button[data-declaration-id="115"]');
  await toggle.focus();
  await page.keyboard.press("Enter");
  const call = await held.next();
  await focusBecomes(page, "while the change waits", (f) => !f.onDocument && f.declaration === "115");
  status = "presentada";
  call.answer({ id: 115, status: "presentada", message: "ok" });
  await page.locator("#client-detail-action-message", { hasText: "Declaración marcada" }).waitFor();
  await focusBecomes(page, "after the detail was drawn anew", (f) => f.declaration === "115" && f.className.includes("detail-obligation-status-button"));
});

test("a reload that removes the focused row gives the focus to the nearest row of the same list", async (t) => {
  let active = Array.from({ length: 60 }, (_, i) => clientRow(i + 1, `Cliente ${String(i + 1).padStart(2, "0")}`));
  const { page, bridge } = await openClients(t, {
    setup(b) {
      b.on("get_clients", () => clientsReply({ active }));
    },
  });
  await page.locator('tr[data-client-id="31"]').focus();
  active = active.filter((client) => client.id !== 31);
  await callOperation(page, "loadClients");
  await page.locator('tr[data-client-id="31"]').waitFor({ state: "detached" });
  const now = await focusBecomes(page, "after the reload", (f) => !f.onDocument);
  assert.equal(now.list, "active-clients-body");
  assert.ok(["30", "32"].includes(now.client), `a neighbour of the removed row has the focus, not ${now.client}`);
  assert.ok(bridge.named("get_clients").length >= 2);
});

test("the calendar is a grid of one Tab stop: the arrows go by day and week, Home and End to the week's ends, the Page keys by month within the exercise; Enter and Space pick, and the focus stays on the day picked", async (t) => {
  const { page, bridge } = await openClients(t, { view: "principal" });
  await page.locator("#calendar-grid [data-date]").first().waitFor();
  assert.equal(await tabStops(page, "#calendar-grid [data-date]"), 1, "one day alone is in the Tab order");
  await page.locator('#calendar-grid [data-date="2026-03-10"]').focus();
  await page.keyboard.press("ArrowRight");
  await focusBecomes(page, "ArrowRight", (f) => f.date === "2026-03-11");
  await page.keyboard.press("ArrowDown");
  await focusBecomes(page, "ArrowDown", (f) => f.date === "2026-03-18");
  await page.keyboard.press("Enter");
  await page.locator('#calendar-grid .is-selected[data-date="2026-03-18"]').waitFor();
  await focusBecomes(page, "after Enter picked the day", (f) => f.date === "2026-03-18");
  await page.keyboard.press("ArrowLeft");
  await page.keyboard.press("Space");
  await page.locator('#calendar-grid .is-selected[data-date="2026-03-17"]').waitFor();
  await focusBecomes(page, "after Space picked the day", (f) => f.date === "2026-03-17");
  // March 2026 begins on a Sunday: its weeks run Monday 2 to Sunday 8, …, Monday 30 to Tuesday 31.
  await page.keyboard.press("End");
  await focusBecomes(page, "End: the week's Sunday", (f) => f.date === "2026-03-22");
  await page.keyboard.press("Home");
  await focusBecomes(page, "Home: the week's Monday", (f) => f.date === "2026-03-16");
  for (const [key, date] of [["ArrowUp", "2026-03-09"], ["ArrowUp", "2026-03-02"], ["ArrowUp", "2026-03-02"], ["ArrowLeft", "2026-03-01"], ["ArrowLeft", "2026-03-01"], ["Home", "2026-03-01"], ["End", "2026-03-01"]]) {
    await page.keyboard.press(key);
    await focusBecomes(page, `${key} at the month's first week`, (f) => f.date === date);
  }
  await page.locator('#calendar-grid [data-date="2026-03-30"]').focus();
  for (const [key, date] of [["End", "2026-03-31"], ["ArrowDown", "2026-03-31"], ["ArrowRight", "2026-03-31"], ["Home", "2026-03-30"]]) {
    await page.keyboard.press(key);
    await focusBecomes(page, `${key} at the month's last week`, (f) => f.date === date);
  }
  assert.equal(await tabStops(page, "#calendar-grid [data-date]"), 1);
  await page.keyboard.press("Tab");
  await focusBecomes(page, "Tab leaves the calendar", (f) => !f.onDocument && f.date === null);
  await page.keyboard.press("Shift+Tab");
  await focusBecomes(page, "Shift+Tab comes back to the day left", (f) => f.date === "2026-03-30");
  // The Page keys go to the month before and after, as the month buttons
  // do, onto the same day there, or the month's last.
  await page.keyboard.press("PageUp");
  await focusBecomes(page, "PageUp", (f) => f.date === "2026-02-28");
  assert.equal(await page.locator("#calendar-title").textContent(), "Febrero 2026");
  assert.deepEqual(bridge.named("get_dashboard").at(-1).args.month, 2, "the month's dashboard is asked for");
  await page.keyboard.press("PageDown");
  await page.keyboard.press("PageDown");
  await focusBecomes(page, "PageDown twice", (f) => f.date === "2026-04-28");
  assert.equal(await tabStops(page, "#calendar-grid [data-date]"), 1);
  const aria = await page.locator("#calendar-grid").evaluate((grid) => ({
    role: grid.getAttribute("role"),
    label: grid.getAttribute("aria-label"),
    rows: [...grid.children].map((row) => row.getAttribute("role")),
    cells: [...new Set([...grid.querySelectorAll("[data-date]")].map((day) => day.getAttribute("role")))],
  }));
  assert.deepEqual(aria, { role: "grid", label: "Calendario de vencimientos", rows: ["row", "row", "row", "row", "row"], cells: ["gridcell"] });
  await page.locator('#calendar-grid [data-date="2026-04-28"]').click();
  await page.locator('#calendar-grid .is-selected[data-date="2026-04-28"]').waitFor();
  assert.deepEqual(
    await page.locator("#calendar-grid [data-date]").evaluateAll((days) => days.filter((day) => day.getAttribute("aria-selected") === "true").map((day) => day.dataset.date)),
    ["2026-04-28"],
    "the picked day alone is marked selected",
  );
  // In January and December the Page keys go nowhere, as the month buttons.
  for (const key of ["PageDown", "PageDown", "PageDown", "PageDown", "PageDown", "PageDown", "PageDown", "PageDown", "PageDown"]) await page.keyboard.press(key);
  await focusBecomes(page, "PageDown to December and past it", (f) => f.date === "2026-12-28");
  assert.equal(await page.locator("#calendar-title").textContent(), "Diciembre 2026");
});

function ivaReply(periods) {
  const filings = Array.from({ length: periods }, (_, i) => ({
    id: 200 + i, clientId: 2, exercise: 2024 + Math.floor(i / 12), month: (i % 12) + 1, period: "", declarationType: "normal",
    presentationDate: null, operationNumber: null, periodicity: null, selected: true, selectedManually: false, sourceBalance: null,
    previousPeriodCredit: null, fileName: null,
  }));
  return {
    contributors: [{ id: 2, name: "Comercial Norte", rfc: null, active: true, reviewed: true, currentBalanceCents: 1000 }],
    declarations: filings,
    balances: filings.map((f) => ({ clientId: 2, filingId: f.id, exercise: f.exercise, month: f.month, declaredCents: 1000, remainingCents: 500, movements: [] })),
  };
}

test("the IVA periods are one Tab stop: the arrows move, Enter picks, and the focus stays on the period picked", async (t) => {
  const { page } = await openClients(t, {
    view: "iva-favor",
    setup(b) {
      b.answer("get_iva_favor", ivaReply(24));
    },
  });
  await page.click('[data-iva-client-id="2"]');
  await page.locator("#iva-period-list [data-iva-source-filing]").first().waitFor();
  assert.equal(await tabStops(page, "#iva-period-list [data-iva-source-filing]"), 1, "one period alone is in the Tab order");
  const first = await page.locator("#iva-period-list [data-iva-source-filing]").first().getAttribute("data-iva-source-filing");
  await page.locator(`#iva-period-list [data-iva-source-filing="${first}"]`).focus();
  await page.keyboard.press("ArrowDown");
  await page.keyboard.press("ArrowDown");
  const third = await page.locator("#iva-period-list [data-iva-source-filing]").nth(2).getAttribute("data-iva-source-filing");
  await focusBecomes(page, "ArrowDown twice", (f) => f.filing === third);
  await page.keyboard.press("Enter");
  await page.locator(`#iva-period-list .is-selected[data-iva-source-filing="${third}"]`).waitFor();
  await focusBecomes(page, "after Enter picked the period", (f) => f.filing === third);
  // Toggle buttons in a group: the picked one pressed, the others not.
  assert.deepEqual(
    await page.locator("#iva-period-list").evaluate((group) => ({
      role: group.getAttribute("role"),
      label: group.getAttribute("aria-label"),
      buttons: [...group.querySelectorAll("[data-iva-source-filing]")].map((b) => [b.tagName, b.getAttribute("role"), b.getAttribute("aria-pressed"), b.hasAttribute("aria-selected")]),
    })),
    {
      role: "group",
      label: "Periodos con saldo a favor",
      buttons: Array.from({ length: 24 }, (_, i) => ["BUTTON", null, String(i === 2), false]),
    },
  );
  assert.equal(await tabStops(page, "#iva-period-list [data-iva-source-filing]"), 1);
  await page.keyboard.press("End");
  const last = await page.locator("#iva-period-list [data-iva-source-filing]").last().getAttribute("data-iva-source-filing");
  await focusBecomes(page, "End", (f) => f.filing === last);
});

// The scroll positions of the page and of every box that scrolls.
function scrolls(page) {
  return page.evaluate(() =>
    [document.scrollingElement, ...document.querySelectorAll("*")]
      .filter((element) => element.scrollHeight > element.clientHeight + 1)
      .map((element) => [element.id || element.className || element.tagName, Math.round(element.scrollTop)]),
  );
}

test("a client detail that answers after the user pressed ArrowDown five times leaves the page where it was and the focused row in sight", async (t) => {
  const active = Array.from({ length: 60 }, (_, i) => clientRow(i + 1, `Cliente ${String(i + 1).padStart(2, "0")}`));
  let details;
  const { page } = await openClients(t, {
    viewport: { width: 800, height: 600 },
    list: clientsReply({ active }),
    setup(b) {
      details = b.hold("get_client_detail");
    },
  });
  const row = page.locator('tr[data-client-id="20"]');
  await row.focus();
  await row.evaluate((element) => element.scrollIntoView({ block: "center" }));
  await page.keyboard.press("Enter");
  const pending = await details.next();
  for (let i = 0; i < 5; i++) await page.keyboard.press("ArrowDown");
  await focusBecomes(page, "five rows down", (f) => f.client === "25");
  const before = await scrolls(page);
  pending.answer(detailReply({ client: identity({ id: 20 }), obligations: [obligation({ id: 1 })] }));
  await page.locator("#client-detail h2").waitFor();
  await page.locator('tr.is-selected[data-client-id="20"]').waitFor();
  assert.deepEqual(await scrolls(page), before, "nothing scrolled by itself");
  const inSight = await page.evaluate(() => {
    const edges = document.activeElement.getBoundingClientRect();
    return edges.top >= 0 && edges.bottom <= innerHeight;
  });
  assert.equal(inSight, true, "the focused row is in sight");
  assert.equal((await focused(page)).client, "25");
});

test("a screen reader hears the one-Tab-stop lists as grids and listboxes with their size, each row's place and the chosen row; task boxes are named with their task; no live region holds a list", async (t) => {
  const active = Array.from({ length: 300 }, (_, i) => clientRow(i + 1, `Cliente ${String(i + 1).padStart(3, "0")}`));
  const { page } = await openClients(t, {
    list: clientsReply({ active }),
    setup(b) {
      b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId }) }));
      b.on("get_pending_tasks", (args) => (args.archived ? [] : [task(1, { description: "Llamar a Norte" }), task(2, { status: "completada", description: "Enviar acuse" })]));
    },
  });
  await page.click('tr[data-client-id="3"]');
  await page.locator('tr.is-selected[data-client-id="3"]').waitFor();
  const table = await page.locator("#active-clients-body").evaluate((body) => {
    const grid = body.closest("table");
    return {
      role: grid.getAttribute("role"),
      count: grid.getAttribute("aria-rowcount"),
      header: grid.querySelector("thead tr").getAttribute("aria-rowindex"),
      rows: [...body.querySelectorAll("tr[data-client-id]")].slice(0, 4).map((row) => [row.dataset.clientId, row.getAttribute("aria-rowindex"), row.getAttribute("aria-selected")]),
      cells: [...new Set([...body.querySelectorAll("tr[data-client-id] > *")].map((cell) => cell.getAttribute("role")))],
    };
  });
  assert.deepEqual(table, {
    role: "grid",
    count: "301",
    header: "1",
    rows: [["1", "2", "false"], ["2", "3", "false"], ["3", "4", "true"], ["4", "5", "false"]],
    cells: ["gridcell"],
  });
  assert.ok((await page.locator("#active-clients-body tr").count()) < 300, "the list is drawn a window at a time");
  for (const id of ["client-detail", "dashboard-day-details"]) {
    assert.equal(await page.locator(`#${id}`).getAttribute("aria-live"), null, `#${id} is no live region`);
  }
  await showView(page, "pendientes");
  await page.locator('.pending-task-toggle[data-pending-task-id="2"]').waitFor({ state: "attached" });
  const names = await page.locator("#pending-active-list [data-pending-task-id]").evaluateAll((controls) => controls.map((c) => c.getAttribute("aria-label")));
  assert.deepEqual(names, ["Marcar como completada: Llamar a Norte", "Marcar como pendiente: Enviar acuse", "Archivar: Enviar acuse"]);
  const list = await page.locator("#pending-active-list").evaluate((box) => [box.getAttribute("role"), box.getAttribute("aria-rowcount")]);
  assert.equal(list[0], "grid");
});

test("Pendientes: a task marked at the top of what shows, then ArrowDown before the answer: the task goes to the completed group, and the tasks the user reads stay where they were", async (t) => {
  // A list drawn whole, and a long one drawn a window at a time.
  for (const count of [60, 400]) {
    let open = Array.from({ length: count }, (_, i) => task(i + 1, { description: `Tarea ${i + 1}`, scheduledDate: "2026-03-20" }));
    let statusHeld;
    const { page, bridge } = await openClients(t, {
      view: "pendientes",
      viewport: { width: 800, height: 600 },
      list: clientsReply(),
      setup(b) {
        b.on("get_pending_tasks", (args) => (args.archived ? [] : open));
        statusHeld = b.hold("update_pending_task_status");
      },
    });
    const row = (id) => `#pending-active-list [data-pending-task-row="${id}"]`;
    await page.locator(row(1)).waitFor();
    // Task 20 first in sight, a few pixels below the window's top (a long
    // list draws it once the page comes near it). The page may not reach
    // that far yet: the rows below it may still be on their way, and the
    // scroll then stops at the page's end; it goes on until the task is there.
    const toTask = async () => {
      await waitUntil(page, "task 20 first in sight, 4 px below the window's top", (selector) => {
        const task = document.querySelector(selector);
        const off = task ? task.getBoundingClientRect().top - 4 : 300;
        if (Math.abs(off) < 1) return true;
        scrollBy(0, off);
        return false;
      }, row(20));
    };
    await toTask();
    await scrollsEnded(page);
    await toTask();
    const tops = () => page.evaluate((ids) => ids.map((id) => document.querySelector(`#pending-active-list [data-pending-task-row="${id}"]`)?.getBoundingClientRect().top ?? null), [21, 22, 23]);
    const before = await tops();
    await page.locator(`${row(20)} .pending-task-toggle`).focus({ preventScroll: true });
    await page.keyboard.press("Space");
    const change = await statusHeld.next();
    await page.keyboard.press("ArrowDown");
    await focusBecomes(page, "the user moved on", (f) => f.task === "21");
    open = open.map((entry) => (entry.id === 20 ? { ...entry, status: "completada" } : entry));
    change.answer({ message: "ok" });
    // The answer, its reload and what they drew.
    await bridge.quiet(page);
    await scrollsEnded(page);
    // The page moves only by the height of the task gone from above them.
    const after = await tops();
    assert.ok(after.every((top, i) => top !== null && Math.abs(top - before[i]) < 1), `${count} tasks: the tasks read stay where they were (${before} → ${after})`);
    await focusBecomes(page, "the focus stays where the user took it", (f) => f.task === "21");
  }
});

test("Configuración's tabs are one Tab stop: the arrows, Home and End choose the tab beside, first and last; each panel is labelled by its tab", async (t) => {
  const { page } = await openConfiguration(t, { tab: "datos-panel" });
  const tabs = '.configuration-tabs [role="tab"]';
  await page.locator(tabs).first().waitFor();
  assert.equal(await tabStops(page, tabs), 1, "one tab alone is in the Tab order");
  const chosen = () =>
    page.evaluate(() => ({
      focused: document.activeElement?.dataset.configurationTab ?? null,
      selected: [...document.querySelectorAll('.configuration-tabs [aria-selected="true"]')].map((tab) => tab.dataset.configurationTab),
      shown: [...document.querySelectorAll("article.configuration-panel")].filter((panel) => !panel.hidden).map((panel) => panel.id),
    }));
  await page.locator('[data-configuration-tab="datos-panel"]').focus();
  for (const [key, panel] of [
    ["ArrowRight", "correo-panel"],
    ["ArrowRight", "diseno-panel"],
    ["End", "sistema-panel"],
    ["ArrowRight", "datos-panel"],
    ["ArrowLeft", "sistema-panel"],
    ["Home", "datos-panel"],
  ]) {
    await page.keyboard.press(key);
    assert.deepEqual(await chosen(), { focused: panel, selected: [panel], shown: [panel] }, key);
    assert.equal(await tabStops(page, tabs), 1, `${key}: still one Tab stop`);
  }
  await page.keyboard.press("Tab");
  await focusBecomes(page, "Tab goes on into the panel", (f) => !f.onDocument);
  assert.equal(await page.evaluate(() => document.getElementById("datos-panel").contains(document.activeElement)), true, "Tab goes on into the panel");
  await page.keyboard.press("Shift+Tab");
  assert.equal((await chosen()).focused, "datos-panel", "Shift+Tab comes back to the chosen tab");
  const labels = await page.locator("article.configuration-panel").evaluateAll((panels) =>
    panels.map((panel) => [panel.id, document.getElementById(panel.getAttribute("aria-labelledby"))?.getAttribute("aria-controls")]),
  );
  assert.deepEqual(labels, ["datos", "correo", "diseno", "usuarios", "sistema"].map((key) => [`${key}-panel`, `${key}-panel`]));
});

test("a user's Tab stops skip the tabs an administrator alone sees, and the arrows too", async (t) => {
  const { page } = await openConfiguration(t, { user: CLERK });
  await page.locator('[data-configuration-tab="datos-panel"]').focus();
  const seen = [];
  for (const key of ["ArrowRight", "ArrowRight", "ArrowRight"]) {
    await page.keyboard.press(key);
    seen.push(await page.evaluate(() => document.activeElement?.dataset.configurationTab));
  }
  assert.deepEqual(seen, ["diseno-panel", "sistema-panel", "datos-panel"]);
});

test("the controls of an obligation row name their obligation, in the client detail and the informative detail", async (t) => {
  const files = [declarationFile(1, { operation_number: "A1" }), declarationFile(2, { declaration_type: "complementaria", operation_number: "B2" })];
  const obligations = [
    obligation({ id: 100, name: "IVA mensual", files }),
    obligation({ id: 101, name: "ISR provisional", status: "presentada" }),
    obligation({ id: 300, code: "DIOT_MENSUAL", name: "DIOT", informative: true, files: [declarationFile(3, { operation_number: "C3" })] }),
  ];
  const { page } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      b.on("get_client_detail", () => detailReply({ client: identity({ id: 7 }), obligations, informative: obligations.filter((o) => o.informative) }));
      b.answer("get_informative_clients", { protocol_version: 1, data_status: "ready", year: 2026, month: 3, active: [{ id: 7, client_name: "Comercial Norte", rfc: null, status: "pendiente", obligations: [{}] }], inactive: [] });
    },
  });
  const names = (list) =>
    page.locator(`${list} .detail-obligation-row`).evaluateAll((rows) =>
      rows.map((row) => [...row.querySelectorAll("button")].map((control) => control.getAttribute("aria-label"))),
    );
  await page.click('tr[data-client-id="7"]');
  await page.locator("#client-detail-obligations .detail-obligation-row").first().waitFor();
  assert.deepEqual(await names("#client-detail-obligations"), [
    ["Normal: IVA mensual", "Comp 1: IVA mensual", "Marcar como Presentada: IVA mensual"],
    ["Marcar como Pendiente: ISR provisional"],
  ]);
  await showView(page, "informativas");
  await page.click('tr[data-informative-client-id="7"]');
  await page.locator("#informative-detail .detail-obligation-row").first().waitFor();
  assert.deepEqual(await names("#informative-detail"), [["Normal: DIOT", "Marcar como Presentada: DIOT"]]);
});

test("a click on a row where it holds no control leaves the focus on the row's control, or the row, in every list of such rows", async (t) => {
  const tasks = [task(1, { description: "Llamar a Norte" }), task(2, { description: "Enviar acuse", status: "completada" })];
  const log = Array.from({ length: 3 }, (_, i) => ({
    clientName: `Cliente ${i + 1}`, sentAt: `2026-03-0${i + 1} 10:15`, declarationPeriod: "Febrero 2026", recipients: "a@norte.mx", subject: "Acuse",
    body: "Hola", attachmentNames: [], attachmentCount: 0,
  }));
  const { page } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      b.answer("get_pending_tasks", tasks);
      b.answer("get_email_configuration", emailConfiguration());
      b.answer("get_email_log", log);
      b.answer("get_dashboard", {
        protocol_version: 1, data_status: "ready", year: 2026, month: 3, month_name: "Marzo", metrics: { presented: 0, pending: 1, fiel_expiring: null },
        calendar: [{ date: "2026-03-10", client_id: "6", client_name: "Norte", kind: "pendiente", description: "Llamar hoy", status: "pendiente", client_status: "" }],
        pending: [],
      });
      b.on("get_client_detail", () => detailReply({ client: identity({ id: 7 }), obligations: [obligation({ id: 100, name: "IVA mensual" })] }));
    },
  });
  const cases = [
    ["a task's text in Pendientes", "pendientes", "#pending-active-list", '[data-pending-task-row="2"] .pending-task-description', (f) => f.task === "2"],
    ["a task of the day's agenda", "principal", "#dashboard-day-details", ".dashboard-task-day-item .dashboard-due-description", (f) => f.className.includes("dashboard-task-day-item")],
    ["an obligation's name in the client detail", "contribuyentes", "#client-detail-obligations", ".detail-obligation-main strong", (f) => f.declaration === "100"],
    ["an e-mail's heading in the log", "configuracion", "#email-log-list", '[data-email-log-entry="1"] .email-log-entry-heading', (f) => f.tag === "summary"],
  ];
  const faults = [];
  for (const [what, view, list, text, check] of cases) {
    await showView(page, view);
    if (view === "contribuyentes") {
      await page.click('tr[data-client-id="7"]');
      await page.locator("#client-detail-obligations .detail-obligation-row").waitFor();
    }
    if (view === "configuracion") await page.evaluate(() => window.__quelvarTest.call("selectConfigurationTab", "correo-panel"));
    const target = page.locator(`${list} ${text}`).first();
    await target.waitFor();
    // The focus moves with the click's own events: there is nothing to wait for.
    await target.click();
    const now = await focused(page);
    const inList = await page.locator(list).evaluate((box) => box.contains(document.activeElement));
    if (now.onDocument || !check(now) || !inList) faults.push(`${what}: the focus is at ${JSON.stringify(now)}`);
  }
  assert.deepEqual(faults, []);
});
