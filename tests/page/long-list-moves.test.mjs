// A long list moves only where the user moves it: the page shifts the view
// by itself only to keep the row read in place when what lies above it
// changes. The desktop engine keeps no row in place by itself (it has no
// scroll anchoring), so neither does the page here.
import assert from "node:assert/strict";
import { test } from "node:test";
import { callOperation, clientRow, clientsReply, openClients, task } from "./support/clients-fixture.mjs";
import { waitUntil } from "./support/harness.mjs";
import { frames, scrollListTo } from "./support/long-list.mjs";
import { NO_ANCHORING, rowRead, scrollsEnded } from "./support/user-moves.mjs";

const SMALL = { width: 800, height: 600 };

// Every fifth task's text takes two lines: rows differ in height.
const tasks = (count, first, fields = {}) =>
  Array.from({ length: count }, (_, i) =>
    task(first + i, { description: `Tarea ${first + i}${i % 5 === 0 ? " con una descripción larga que ocupa dos renglones en la lista" : ""}`, ...fields }),
  );

test("Pendientes: open tasks read to their end, the archived ones shown below: scrolled back up a pixel or a few at a time, the page moves by just that much and never down to an end it had before", async (t) => {
  const open = tasks(4000, 1);
  const archived = tasks(3000, 10_001, { status: "completada", archived: true });
  const { page, assertClean } = await openClients(t, {
    view: "pendientes",
    viewport: SMALL,
    setup: (b) => b.on("get_pending_tasks", (args) => (args.archived ? archived : open)),
  });
  await page.addStyleTag({ content: NO_ANCHORING });
  const list = "#pending-active-list";
  await page.locator(`${list} .pending-task-row`).first().waitFor();
  // Read to the end by wheel turns from some screens above it: the end
  // moves on as the last rows turn out taller than counted.
  await scrollListTo(page, list, "end");
  await page.mouse.move(400, 300);
  await page.mouse.wheel(0, -6000);
  await frames(page, 3);
  const left = () => page.evaluate(() => document.scrollingElement.scrollHeight - innerHeight - scrollY);
  const room = () => page.evaluate(() => document.scrollingElement.scrollHeight - innerHeight);
  const rows = ".pending-task-row";
  // Where the page ended before rows drawn since made it longer. Each turn
  // takes the task read up by the turn at most: passing where the page once
  // ended, the view goes on with the wheel, not down to the end.
  const formerEnds = [];
  for (let turn = 0; turn < 100 && (await left()) > 1; turn++) {
    const end = await room();
    const [from, before] = [await page.evaluate(() => scrollY), await rowRead(page, rows, "data-pending-task-row")];
    await page.mouse.wheel(0, 300);
    await frames(page, 3);
    await scrollsEnded(page);
    const after = await rowRead(page, rows, "data-pending-task-row", before.key);
    assert.ok(before.top - after.top < 301, `a wheel turn of 300 down from ${from} (the end at ${end}): task ${before.key} went up from ${before.top} to ${after.top}`);
    if ((await room()) > end + 1) formerEnds.push(end);
  }
  assert.ok((await left()) <= 1, `100 wheel turns of 300 did not reach the end: ${await left()} px left`);
  assert.ok(formerEnds.length > 0, "the fixture's last rows turn out taller than counted: the end moved on");
  await page.click("#toggle-pending-archived");
  await page.locator("#pending-archived-list .pending-task-row").first().waitFor();
  await frames(page, 3);
  await page.mouse.move(400, 300);
  // Back up to each end the page once had, by one wheel turn each: the
  // view rests there.
  for (const end of formerEnds.slice(-4).reverse()) {
    const before = await rowRead(page, rows, "data-pending-task-row");
    const from = await page.evaluate(() => scrollY);
    const delta = Math.round(end - from);
    if (delta === 0) continue;
    await page.mouse.wheel(0, delta);
    await waitUntil(page, `the wheel turn of ${delta} from ${from} to the end the page once had (${end})`, (to) => Math.abs(scrollY - to) < 1, end);
    await page.waitForTimeout(800);
    await frames(page, 2);
    const after = await rowRead(page, rows, "data-pending-task-row", before.key);
    assert.ok(Math.abs(after.top - before.top + delta) < 1, `a wheel turn of ${delta} to an end the page once had (${end}): task ${before.key} moved from ${before.top} to ${after.top}`);
  }
  for (const [steps, delta] of [[150, -1], [100, -3], [60, -12]]) {
    let before = await rowRead(page, rows, "data-pending-task-row");
    for (let step = 0; step < steps; step++) {
      const from = await page.evaluate(() => scrollY);
      await page.mouse.wheel(0, delta);
      // A busy machine may take a few frames to scroll by the wheel's step.
      await waitUntil(page, `the wheel step of ${delta} from ${from}`, (at) => scrollY !== at, from);
      await frames(page, 2);
      const after = await rowRead(page, rows, "data-pending-task-row", before.key);
      assert.ok(Math.abs(after.top - before.top + delta) < 1, `a wheel step of ${delta}: task ${before.key} moved from ${before.top} to ${after.top}`);
      before = after.top > 0 ? after : await rowRead(page, rows, "data-pending-task-row");
    }
  }
  assertClean();
});

test("Pendientes: widened to where the archived tasks (a list drawn whole) go from below the open ones to beside them, the archived task read stays where it is on screen; narrowed again, the open task read stays", async (t) => {
  const open = tasks(3000, 1);
  const archived = tasks(40, 10_001, { status: "completada", archived: true });
  const { page, assertClean } = await openClients(t, {
    view: "pendientes",
    viewport: SMALL,
    setup: (b) => b.on("get_pending_tasks", (args) => (args.archived ? archived : open)),
  });
  await page.addStyleTag({ content: NO_ANCHORING });
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  await page.click("#toggle-pending-archived");
  await page.locator("#pending-archived-list .pending-task-row").first().waitFor();
  // At the end of the page, by the scroll bar: the archived tasks show.
  await page.evaluate(() => scrollTo(0, document.scrollingElement.scrollHeight));
  await scrollsEnded(page);
  const rows = ".pending-task-row";
  const key = "data-pending-task-row";
  for (const [width, list] of [[1040, "archived"], [800, "open"]]) {
    const before = await rowRead(page, rows, key);
    assert.equal(Number(before.key) > 10_000, list === "archived", `at ${width}: the row read (${before.key}) is an ${list} task`);
    await page.setViewportSize({ width, height: SMALL.height });
    await page.waitForFunction((w) => innerWidth === w, width);
    // Kept in the frame that lays the rows out anew: waited for, as a busy
    // machine may lay them out frames later.
    const moved = async () => `${list} task ${before.key} back at ${before.top} at ${width} px (it is at ${(await rowRead(page, rows, key, before.key)).top})`;
    await waitUntil(page, moved, ([selector, name, wanted, top]) => {
      const row = [...document.querySelectorAll(selector)].find((r) => r.getAttribute(name) === wanted);
      return row && Math.abs(row.getBoundingClientRect().top - top) < 1;
    }, [rows, key, before.key, before.top]);
  }
  assertClean();
});

test("End, then ArrowUp: the view goes up by the arrows and stays there, in the page (Pendientes) and in the tables' own box (Contribuyentes)", async (t) => {
  const cases = [
    { view: "pendientes", focus: "#view-pendientes .page-header h1", rows: ".pending-task-row", key: "data-pending-task-row" },
    { view: "contribuyentes", focus: "#active-clients-body tr[data-client-id]", rows: "tr[data-client-id]", key: "data-client-id" },
  ];
  for (const { view, focus, rows, key } of cases) {
    const clients = Array.from({ length: 3000 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}${i % 7 ? "" : " con una razón social larga que ocupa dos renglones"}`));
    const { page, assertClean } = await openClients(t, {
      view,
      viewport: SMALL,
      list: clientsReply({ active: clients, inactive: clients.slice(0, 200).map((c) => ({ ...c, id: c.id + 20_000, active: false })) }),
      setup: (b) => b.on("get_pending_tasks", (args) => (args.archived ? [] : tasks(4000, 1))),
    });
    await page.addStyleTag({ content: NO_ANCHORING });
    await page.locator(focus).first().waitFor();
    // The focus where the keys scroll what holds it, without a click on a row.
    await page.locator(focus).first().evaluate((element) => {
      if (!element.hasAttribute("tabindex")) element.tabIndex = -1;
      element.focus();
    });
    // The arrows as soon as the End key's scroll has ended.
    await page.keyboard.press("End");
    await scrollsEnded(page);
    for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowUp");
    await scrollsEnded(page);
    const read = await rowRead(page, rows, key);
    await page.waitForTimeout(800);
    await frames(page, 2);
    const later = await rowRead(page, rows, key, read.key);
    assert.ok(Math.abs(later.top - read.top) < 1, `${view}: row ${read.key} moved from ${read.top} to ${later.top} after the arrows`);
    assertClean();
  }
});

test("Pendientes: End, and the page's scroll bar pressed at its foot while End's scroll is on its way, then dragged up: End's scroll ends there, and the view stays far above the end", async (t) => {
  const { page, assertClean } = await openClients(t, {
    view: "pendientes",
    viewport: SMALL,
    scrollBars: true,
    setup: (b) => b.on("get_pending_tasks", (args) => (args.archived ? [] : tasks(3000, 1))),
  });
  await page.addStyleTag({ content: NO_ANCHORING });
  await page.locator("#pending-active-list .pending-task-row").first().waitFor();
  const [x, y] = await page.evaluate(() => [(document.documentElement.clientWidth + innerWidth) / 2, innerHeight - 25]);
  assert.ok(x < SMALL.width, "the page shows its scroll bar");
  // The pointer goes down at once after the key, where the thumb will end:
  // the engine's End scroll takes some frames, the thumb is still on its
  // way down from the top, and Chromium takes the press for a step towards
  // the pointer. On a busy machine the scroll may be over before the press
  // comes: then again, from the top.
  let pressed = null;
  for (let round = 0; round < 6 && !(pressed && pressed.room - pressed.top > SMALL.height); round++) {
    await page.evaluate(() => {
      scrollTo(0, 0);
      document.activeElement?.blur();
      // Where the view was when the pointer went down, and how far the end.
      addEventListener("pointerdown", () => (window.pressedAt = { top: scrollY, room: document.scrollingElement.scrollHeight - innerHeight }), { capture: true, once: true });
    });
    await scrollsEnded(page);
    await page.mouse.move(x, y);
    await page.keyboard.press("End");
    await page.mouse.down();
    for (let step = 1; step <= 8; step++) await page.mouse.move(x, y - 20 * step);
    await page.mouse.up();
    await scrollsEnded(page, 30);
    pressed = await page.evaluate(() => window.pressedAt);
  }
  assert.ok(pressed.room - pressed.top > SMALL.height, `the pointer went down with End's scroll on its way (${pressed.top} of ${pressed.room})`);
  const [top, room] = await page.evaluate(() => [scrollY, document.scrollingElement.scrollHeight - innerHeight]);
  assert.ok(room - top > 2 * SMALL.height, `the view went on to the end after the pointer took the scroll bar (${top} of ${room}; pressed at ${pressed.top})`);
  assertClean();
});

test("Ctrl+End from the first client, then ArrowUp as the tables' box comes to its end: the arrow brings that client back into sight, and the End key's scroll takes the box back to no end", async (t) => {
  const clients = Array.from({ length: 3000 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}${i % 7 ? "" : " con una razón social larga que ocupa dos renglones"}`));
  const { page, assertClean } = await openClients(t, { viewport: SMALL, list: clientsReply({ active: clients }) });
  await page.addStyleTag({ content: NO_ANCHORING });
  const first = page.locator('#active-clients-body tr[data-client-id="1"]');
  await first.waitFor();
  // The focus on the first row: the list keeps it drawn wherever the box
  // goes, so no stand-in above the rows drawn at the end takes up what they
  // measure, and the End key's scroll follows the end as it moves. Ctrl:
  // the key is the box's, not the list's.
  await first.focus();
  await page.keyboard.press("Control+End");
  await page.waitForFunction(
    () => {
      const box = document.querySelector(".client-tables");
      return box.scrollTop > box.clientHeight && box.scrollHeight - box.clientHeight - box.scrollTop <= 1;
    },
    null,
    { polling: "raf" },
  );
  for (let i = 0; i < 3; i++) await page.keyboard.press("ArrowUp");
  await scrollsEnded(page);
  const after = await first.evaluate((row) => {
    const [box, own] = [row.closest(".client-tables"), row.getBoundingClientRect()];
    const edges = box.getBoundingClientRect();
    return { shows: own.bottom > edges.top && own.top < edges.bottom, top: box.scrollTop, left: box.scrollHeight - box.clientHeight - box.scrollTop };
  });
  assert.ok(after.shows, `client 1 out of sight after the arrows: the box at ${after.top}, ${after.left} px from its end`);
  assertClean();
});

test("Contribuyentes: far down the inactive clients, a reload with an active client more above keeps the inactive row read where it is, though both tables scroll in one box", async (t) => {
  const active = Array.from({ length: 3000 }, (_, i) => clientRow(i + 1, `Cliente ${String(i + 1).padStart(5, "0")}`));
  const inactive = Array.from({ length: 3000 }, (_, i) => clientRow(20_001 + i, `Inactivo ${String(i + 1).padStart(5, "0")}`, { active: false }));
  let reply = clientsReply({ active, inactive });
  const { page, assertClean } = await openClients(t, { list: reply, viewport: SMALL, setup: (b) => b.on("get_clients", () => reply) });
  await page.addStyleTag({ content: NO_ANCHORING });
  const list = "#inactive-clients-body";
  await page.locator(`${list} tr[data-client-id]`).first().waitFor();
  await scrollListTo(page, list, "end");
  await page.mouse.move(400, 400);
  await page.mouse.wheel(0, -2500);
  await frames(page, 3);
  for (const [what, more] of [
    ["an active client more", [clientRow(9999, "Aaa Nuevo"), ...active]],
    ["an active client fewer", active.slice(1)],
  ]) {
    const before = await rowRead(page, `${list} tr[data-client-id]`, "data-client-id");
    reply = clientsReply({ active: more, inactive });
    await callOperation(page, "loadClients");
    await frames(page, 3);
    const after = await rowRead(page, `${list} tr[data-client-id]`, "data-client-id", before.key);
    assert.ok(Math.abs(after.top - before.top) < 1, `${what}: inactive client ${before.key} moved from ${before.top} to ${after.top}`);
  }
  assertClean();
});

test("Principal: a day of thousands of entries shown with the task list in sight below the agenda, picked in the calendar or brought by a reload with the calendar scrolled away: the agenda fills where the user looks, and the page stays where it was", async (t) => {
  const entries = (date, count) =>
    Array.from({ length: count }, (_, i) => ({
      date,
      client_id: String(i + 1),
      client_name: `Contribuyente ${i + 1}`,
      kind: "obligacion",
      description: `Declaración mensual ${i % 9}`,
      status: "pendiente",
      client_status: "",
    }));
  const dashboard = (calendar) => ({
    protocol_version: 1,
    data_status: "ready",
    year: 2026,
    month: 3,
    month_name: "Marzo",
    metrics: { presented: 0, pending: calendar.length, fiel_expiring: null },
    calendar,
    pending: [],
  });
  const cases = [
    {
      // Beside the agenda, the calendar clicked is in sight.
      how: "picked in the calendar",
      viewport: { width: 1280, height: 900 },
      prepare: async () => {},
      show: (page) => page.click('[data-date="2026-03-17"]'),
    },
    {
      // One column: the calendar lies above the agenda, out of sight, and
      // the only list in sight besides the agenda is the task list below.
      how: "brought by a reload",
      viewport: SMALL,
      async prepare(page) {
        await page.evaluate(() => {
          const agenda = document.querySelector(".agenda-panel").getBoundingClientRect().top;
          scrollTo(0, scrollY + agenda - 10);
        });
        await scrollsEnded(page);
        const placed = await page.evaluate(() => ({
          calendarAbove: document.getElementById("calendar-grid").getBoundingClientRect().bottom < 0,
          agendaTop: document.querySelector("#dashboard-day-details").getBoundingClientRect().top,
        }));
        assert.ok(placed.calendarAbove && placed.agendaTop >= 0, `the fixture scrolls the calendar away and shows the agenda: ${JSON.stringify(placed)}`);
      },
      async show(page, answer) {
        answer(dashboard([...entries("2026-03-10", 3000), ...entries("2026-03-17", 2)]));
        await callOperation(page, "loadDashboard");
      },
    },
  ];
  for (const { how, viewport, prepare, show } of cases) {
    let reply = dashboard([...entries("2026-03-10", 2), ...entries("2026-03-17", 3000)]);
    const { page, assertClean } = await openClients(t, {
      view: "principal",
      viewport,
      setup(b) {
        b.on("get_dashboard", () => reply);
        b.answer("get_pending_tasks", tasks(3000, 1));
      },
    });
    await page.addStyleTag({ content: NO_ANCHORING });
    await page.locator("#dashboard-task-list .dashboard-task-row").first().waitFor();
    await page.click('[data-date="2026-03-10"]');
    await frames(page, 3);
    await prepare(page);
    const before = await page.evaluate(() => ({
      scrollY,
      tasksInSight: document.querySelector("#dashboard-task-list .dashboard-task-row").getBoundingClientRect().top < innerHeight,
    }));
    assert.ok(before.tasksInSight, `${how}: the fixture shows the task list below the agenda`);
    await show(page, (next) => (reply = next));
    // The day's thousands counted, and drawn with the count.
    await page.waitForFunction(() => document.getElementById("agenda-count")?.textContent === "3000");
    await frames(page, 3);
    await scrollsEnded(page);
    const after = await page.evaluate(() => ({
      scrollY,
      firstInSight: (() => {
        const box = document.querySelector('#dashboard-day-details .dashboard-due-item[data-client-id="1"]')?.getBoundingClientRect();
        return Boolean(box) && box.top >= 0 && box.bottom <= innerHeight;
      })(),
    }));
    assert.deepEqual(after, { scrollY: before.scrollY, firstInSight: true }, how);
    assertClean();
  }
});
