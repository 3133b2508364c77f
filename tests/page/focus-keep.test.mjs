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
  detailReply,
  identity,
  obligation,
  openClients,
  task,
  callOperation,
} from "./support/clients-fixture.mjs";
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

// Waits until `check(focus)` holds for the focus; fails with where it is.
async function focusBecomes(page, what, check, timeout = 5000) {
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

test("the calendar is one Tab stop: the arrows, Home and End go by day and week, Enter and Space pick, and the focus stays on the day picked", async (t) => {
  const { page } = await openClients(t, { view: "principal" });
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
  await page.keyboard.press("End");
  await focusBecomes(page, "End", (f) => f.date === "2026-03-31");
  await page.keyboard.press("Home");
  await focusBecomes(page, "Home", (f) => f.date === "2026-03-01");
  assert.equal(await tabStops(page, "#calendar-grid [data-date]"), 1);
  await page.keyboard.press("Tab");
  await focusBecomes(page, "Tab leaves the calendar", (f) => !f.onDocument && f.date === null);
  await page.keyboard.press("Shift+Tab");
  await focusBecomes(page, "Shift+Tab comes back to the day left", (f) => f.date === "2026-03-01");
  const aria = await page.locator("#calendar-grid").evaluate((grid) => ({
    role: grid.getAttribute("role"),
    day: [...grid.querySelectorAll("[data-date]")].slice(16, 17).map((d) => [d.getAttribute("role"), d.getAttribute("aria-selected"), d.getAttribute("aria-posinset"), d.getAttribute("aria-setsize")])[0],
  }));
  assert.deepEqual(aria, { role: "listbox", day: ["option", "true", "17", "31"] });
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
  assert.equal(await page.locator(`[data-iva-source-filing="${third}"]`).getAttribute("aria-selected"), "true");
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
    const toTask = () =>
      page.evaluate(async (selector) => {
        for (let tries = 0; tries < 200; tries++) {
          const task = document.querySelector(selector);
          const off = task ? task.getBoundingClientRect().top - 4 : 300;
          if (Math.abs(off) < 1) return;
          scrollBy(0, off);
          await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
        }
      }, row(20));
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
