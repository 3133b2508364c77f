// Long lists hold only the rows near the screen, at the program's own
// window size of 800×600 unless a case needs the wide layout: what shows is
// always drawn and stays put, the focus, the ticks and the actions in
// progress survive scrolling, and every row stays reachable.
import assert from "node:assert/strict";
import { test } from "node:test";
import { callOperation, clientRow, clientsReply, detailReply, identity, obligation, openClients, task } from "./support/clients-fixture.mjs";
import { openConfiguration, user } from "./support/config-cuentas-fixture.mjs";
import { waitUntil } from "./support/harness.mjs";
import { frames, revealRow, scrollList, scrollListTo, shownRows } from "./support/long-list.mjs";

const SMALL = { width: 800, height: 600 };
const LIST = "#active-clients-body";

// Every seventh name is long enough to take two lines: rows differ in height.
function clients(count, first = 1) {
  return Array.from({ length: count }, (_, i) =>
    clientRow(first + i, `Cliente ${first + i}${i % 7 === 0 ? " con una razón social larga que ocupa dos renglones" : ""}`),
  );
}

// The keys follow each other in the list's order, with none left out.
function assertRun(keys, all, where) {
  const start = all.indexOf(keys[0]);
  assert.ok(start >= 0 && keys.length > 0, `${where}: rows show`);
  assert.deepEqual(keys, all.slice(start, start + keys.length), `${where}: rows in order, none left out`);
}

test("a client table of 5,000 holds only the rows near the screen; wherever it is scrolled what shows is drawn, in order, and a wheel turn moves the rows by just that much", async (t) => {
  const active = clients(5000);
  const inactive = clients(300, 10_001).map((client) => ({ ...client, active: false }));
  const { page, assertClean } = await openClients(t, { list: clientsReply({ active, inactive }), viewport: SMALL });
  await page.locator(`${LIST} tr[data-client-id]`).first().waitFor();
  assert.equal(await page.locator("#active-client-count").textContent(), "5000");
  const ids = active.map((client) => String(client.id));

  for (const to of [0, 20_000, 110_000, 200_000]) {
    await scrollListTo(page, LIST, to);
    const shown = await shownRows(page, LIST, "data-client-id");
    assert.ok(shown.inDocument < 100, `at ${to}: ${shown.inDocument} rows in the document`);
    assert.equal(shown.standInShows, false, `at ${to}: a stand-in shows`);
    assertRun(shown.keys, ids, `at ${to}`);
  }

  // Up into rows never drawn: the rows in sight move with the wheel alone,
  // whatever heights the rows above them turn out to have.
  await page.mouse.move(400, 300);
  for (const delta of [-700, 300, -700, -700]) {
    const [id, before] = await page.evaluate(() => {
      const row = [...document.querySelectorAll('#active-clients-body tr[data-client-id]')].find((r) => r.getBoundingClientRect().top > 100);
      return [row.dataset.clientId, row.getBoundingClientRect().top];
    });
    await page.mouse.wheel(0, delta);
    await frames(page, 3);
    const after = await page.evaluate((key) => document.querySelector(`tr[data-client-id="${key}"]`).getBoundingClientRect().top, id);
    assert.ok(Math.abs(after - before + delta) < 1, `row ${id} moved ${after - before} for a wheel turn of ${delta}`);
    assert.equal((await shownRows(page, LIST, "data-client-id")).standInShows, false);
  }

  // The end of the page: the inactive table's last row, the active one's end above.
  await scrollListTo(page, LIST, "end");
  assert.deepEqual((await shownRows(page, "#inactive-clients-body", "data-client-id")).keys.at(-1), "10300");
  assert.equal(await revealRow(page, LIST, `tr[data-client-id="5000"]`, { fromEnd: true }), true);
  assertRun((await shownRows(page, LIST, "data-client-id")).keys, ids, "at the end");
  assertClean();
});

test("the focused row stays in the document however far the list scrolls: Enter still opens it, and the arrows walk on through rows drawn as they go", async (t) => {
  const active = clients(2000);
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active }),
    viewport: SMALL,
    setup: (b) => b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }) })),
  });
  await page.locator(`${LIST} tr[data-client-id]`).first().waitFor();
  await revealRow(page, LIST, 'tr[data-client-id="40"]');
  await page.click('tr[data-client-id="40"]');
  await bridge.waitForCall("get_client_detail");
  const focused = () => page.evaluate(() => [document.activeElement?.dataset.clientId ?? null, document.activeElement?.isConnected]);
  assert.deepEqual(await focused(), ["40", true]);

  await scrollListTo(page, LIST, 60_000);
  assert.deepEqual(await focused(), ["40", true]);
  assert.equal(await page.locator('tr[data-client-id="40"]').count(), 1);
  const calls = bridge.named("get_client_detail").length;
  await page.keyboard.press("Enter");
  assert.equal((await bridge.waitForCall("get_client_detail", calls + 1)).args.clientId, 40);

  // Back at its place the row shows once, among its neighbours.
  assert.equal(await revealRow(page, LIST, 'tr[data-client-id="40"]'), true);
  assertRun((await shownRows(page, LIST, "data-client-id")).keys, active.map((c) => String(c.id)), "back at row 40");

  // Arrow after arrow, as a person presses it: each lands on the next row, on screen.
  await page.focus('tr[data-client-id="40"]');
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press("ArrowDown");
    await frames(page, 1);
  }
  assert.deepEqual(await focused(), ["80", true]);
  assert.equal(
    await page.evaluate(() => {
      const edges = document.activeElement.getBoundingClientRect();
      return edges.top >= 0 && edges.bottom <= innerHeight;
    }),
    true,
  );
  assertClean();
});

test("the visible-clients boxes of 5,000 clients keep their columns wherever scrolled, a tick survives scrolling away, and a save sends every ticked client", async (t) => {
  const all = clients(5000).map((client, i) => ({ ...client, client_name: `Cliente ${String(i + 1).padStart(4, "0")}` }));
  const assigned = all.filter((_, i) => i % 3 === 0).map((client) => client.id);
  const { page, bridge, assertClean } = await openConfiguration(t, {
    tab: "usuarios-panel",
    viewport: { width: 1280, height: 800 },
    setup(b) {
      b.answer("get_users", [user(1, "ana", "administrador"), user(2, "luis", "usuario", assigned)]);
      b.answer("get_clients", clientsReply({ active: all }));
    },
  });
  const boxes = "#user-client-options";
  await page.locator("#users-list .user-list-item").first().waitFor();
  await page.click('[data-managed-user-id="2"]');
  await page.locator(`${boxes} .user-client-option`).first().waitFor();
  const order = all.map((client) => String(client.id));

  for (const to of [30_000, 60_000]) {
    await scrollListTo(page, boxes, to);
    const layout = await page.evaluate(() => {
      const items = [...document.querySelectorAll("#user-client-options > .user-client-choice")];
      const columns = [...new Set(items.map((item) => Math.round(item.getBoundingClientRect().left)))].sort((a, b) => a - b);
      return items.map((item) => [item.querySelector("input").dataset.managedClientId, columns.indexOf(Math.round(item.getBoundingClientRect().left)), columns.length]);
    });
    assert.ok(layout.length < 200, `${layout.length} boxes in the document`);
    const columns = layout[0][2];
    assert.ok(columns > 1, "the boxes stand in columns");
    for (const [id, column] of layout) assert.equal(column, order.indexOf(id) % columns, `box ${id} in its column`);
    const shown = await shownRows(page, boxes, "class");
    assert.equal(shown.standInShows, false);
  }

  // A box ticked in the middle, scrolled away from and back to.
  const [middle, at] = await page.evaluate(() => {
    const box = [...document.querySelectorAll("#user-client-options .user-client-option")].find((b) => !b.checked && b.getBoundingClientRect().top > 100);
    box.click();
    return [box.dataset.managedClientId, scrollY];
  });
  await scrollListTo(page, boxes, 0);
  await page.locator(`[data-managed-client-id="${middle}"]`).waitFor({ state: "detached" });
  await scrollListTo(page, boxes, at);
  assert.equal(await page.locator(`[data-managed-client-id="${middle}"]`).isChecked(), true);

  bridge.defer("set_user_clients");
  await page.click("#user-clients-submit");
  const save = await bridge.waitForCall("set_user_clients");
  assert.deepEqual(save.args.clientIds, order.filter((id) => assigned.includes(Number(id)) || id === middle).map(Number));
  assertClean();
});

test("an obligation's status change in progress far down a client detail of 2,000 survives scrolling the detail away and back", async (t) => {
  const obligations = Array.from({ length: 2000 }, (_, i) => obligation({ id: 100 + i, name: `Obligación ${i + 1}` }));
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    viewport: { width: 1280, height: 800 },
    setup(b) {
      b.answer("get_client_detail", detailReply({ obligations }));
      b.defer("update_declaration_status");
    },
  });
  const list = "#client-detail-obligations .detail-obligation-list";
  await page.click('tr[data-client-id="7"]');
  await page.locator(`${list} .detail-obligation-row`).first().waitFor();
  assert.ok((await page.locator(`${list} .detail-obligation-row`).count()) < 100);
  const last = '[data-declaration-id="2099"]';
  assert.equal(await revealRow(page, list, last, { fromEnd: true }), true, "the last obligation shows near the detail's end");
  await page.click(last);
  const change = await bridge.waitForCall("update_declaration_status");
  assert.equal(change.args.declarationId, 2099);
  // Waiting: disabled, or aria-disabled where it keeps the focus.
  const state = () => page.locator(last).evaluate((button) => button.disabled || button.getAttribute("aria-disabled") === "true");
  assert.equal(await state(), true);
  // Without the focus (which would keep it in the document) the row goes
  // when scrolled far away, and comes back as it was.
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, list, 0);
  await page.locator(last).waitFor({ state: "detached" });
  assert.equal(await revealRow(page, list, last, { fromEnd: true }), true);
  assert.equal(await state(), true, "the button still waits for its answer");
  assertClean();
});

test("a task checked far down the 5,000 open tasks stays checked and waiting while scrolled away and back, and its answer reloads the list", async (t) => {
  const open = Array.from({ length: 5000 }, (_, i) => task(i + 1));
  const { page, bridge, assertClean } = await openClients(t, {
    view: "pendientes",
    viewport: SMALL,
    setup(b) {
      b.on("get_pending_tasks", (args) => (args.archived ? [] : open));
      b.defer("update_pending_task_status");
    },
  });
  const list = "#pending-active-list";
  await page.locator(`${list} .pending-task-row`).first().waitFor();
  assert.equal(await page.locator("#pending-active-count").textContent(), "5000");
  const box = '.pending-task-toggle[data-pending-task-id="4990"]';
  assert.equal(await revealRow(page, list, box, { fromEnd: true }), true);
  await page.click(box);
  const change = await bridge.waitForCall("update_pending_task_status");
  assert.deepEqual([change.args.taskId, change.args.completed], [4990, true]);
  // Waiting: disabled, or aria-disabled where it keeps the focus.
  const state = () => page.locator(box).evaluate((input) => [input.checked, input.disabled || input.getAttribute("aria-disabled") === "true"]);
  assert.deepEqual(await state(), [true, true]);
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, list, 0);
  await page.locator(box).waitFor({ state: "detached" });
  assert.equal(await revealRow(page, list, box, { fromEnd: true }), true);
  assert.deepEqual(await state(), [true, true]);

  const loads = bridge.named("get_pending_tasks").length;
  change.resolve(null);
  await bridge.waitForCall("get_pending_tasks", loads + 1);
  assertClean();
});

// The first row in sight of the list `list` (rows: `rows`, told apart by
// the attribute `key` of the row or of an element in it), and how far it
// lies below the top of what shows, as [key, top] (run in the page).
function firstInSightInPage([listSelector, rowSelector, attribute]) {
  const container = document.querySelector(listSelector);
  let top = 0;
  for (let box = container; box && box !== document.body; box = box.parentElement) {
    if (getComputedStyle(box).overflowY === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
    top = Math.max(top, box.getBoundingClientRect().top + box.clientTop);
  }
  const row = [...container.querySelectorAll(rowSelector)].find((r) => r.getBoundingClientRect().bottom > top + 1);
  const id = row.getAttribute(attribute) ?? row.querySelector(`[${attribute}]`).getAttribute(attribute);
  return [id, row.getBoundingClientRect().top - top];
}

function firstInSight(page, list, rows, key) {
  return page.evaluate(firstInSightInPage, [list, rows, key]);
}

// The window made `width` wide, and laid out anew at that width: a busy
// machine may do so frames after the resize. The row read `before` ([key,
// top]) back in place is waited for; a wait past the harness's limit fails,
// saying where the first row in sight is.
async function resizeAround(page, width, height, [list, rows, key], before) {
  await page.setViewportSize({ width, height });
  await page.waitForFunction((w) => innerWidth === w, width);
  const [id, top] = before;
  const back = `(() => { const [now, at] = (${firstInSightInPage})(${JSON.stringify([list, rows, key])}); return now === ${JSON.stringify(id)} && Math.abs(at - ${top}) < 1; })()`;
  const seen = async () => `row ${id} first in sight at ${top} at ${width} px (the first is ${JSON.stringify(await firstInSight(page, list, rows, key))})`;
  await waitUntil(page, seen, back);
}

test("a log query that fails after a long month shows the error alone: no scroll or resize brings the month's entries back", async (t) => {
  const entries = Array.from({ length: 3000 }, (_, i) => ({
    clientName: `Cliente ${i + 1}`, sentAt: "2026-03-02 10:00", declarationPeriod: "Febrero 2026", recipients: "a@ejemplo.com",
    subject: `Declaración ${i + 1}`, body: "", attachmentNames: [], attachmentCount: 0,
  }));
  let failing = false;
  const { page, assertClean } = await openConfiguration(t, {
    tab: "correo-panel",
    viewport: SMALL,
    setup: (b) =>
      b.on("get_email_log", () => {
        if (failing) throw "La bitácora respondió con HTTP 500 Internal Server Error";
        return entries;
      }),
  });
  const list = "#email-log-list";
  await page.locator(`${list} .email-log-entry`).first().waitFor();
  await scrollListTo(page, list, 150_000);
  assert.ok((await page.locator(`${list} .email-log-entry`).count()) > 0);
  failing = true;
  await page.click("#email-log-refresh");
  await page.locator("#email-log-status", { hasText: "HTTP 500" }).waitFor();
  const entriesShown = () => page.locator(`${list} .email-log-entry`).count();
  assert.equal(await entriesShown(), 0);
  await scrollList(page, list, { by: -300 });
  await page.setViewportSize({ width: 760, height: 560 });
  await frames(page, 3);
  await page.setViewportSize(SMALL);
  await page.mouse.wheel(0, -200);
  await frames(page, 3);
  assert.equal(await entriesShown(), 0, "the month's entries came back");
  assert.equal(await page.locator(list).evaluate((el) => el.children.length), 0);
  assertClean();
});

test("a client list read again with a client more or fewer above keeps the row read where it is on screen", async (t) => {
  const active = clients(3000);
  let reply = clientsReply({ active });
  const { page, assertClean } = await openClients(t, { list: clientsReply({ active }), viewport: SMALL, setup: (b) => b.on("get_clients", () => reply) });
  await page.locator(`${LIST} tr[data-client-id]`).first().waitFor();
  const cases = [
    ["a client more at the start", [clientRow(9999, "Aaa Nuevo"), ...active]],
    ["a client fewer at the start", active.slice(1)],
    ["ten clients fewer above", [...active.slice(0, 500), ...active.slice(510)]],
  ];
  for (const [what, next] of cases) {
    reply = clientsReply({ active });
    await callOperation(page, "loadClients");
    await frames(page, 3);
    assert.equal(await revealRow(page, LIST, 'tr[data-client-id="1500"]'), true);
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, 123);
    await frames(page, 3);
    const [id, top] = await firstInSight(page, LIST, "tr[data-client-id]", "data-client-id");
    reply = clientsReply({ active: next });
    await callOperation(page, "loadClients");
    await frames(page, 3);
    const [afterId, after] = await firstInSight(page, LIST, "tr[data-client-id]", "data-client-id");
    assert.equal(afterId, id, `${what}: the first client in sight`);
    assert.ok(Math.abs(after - top) < 1, `${what}: client ${id} moved from ${top} to ${after}`);
  }
  assertClean();
});

test("across a breakpoint of the window's width the boxes laid out in another number of columns keep the box read in place, in the page and in a box of its own", async (t) => {
  await t.test("the visible-client boxes, 3 columns to 2 and back", async (t) => {
    // Names of one line: the boxes side by side are as high.
    const all = clients(5000).map((client) => ({ ...client, client_name: `Cliente ${client.id}` }));
    const { page, assertClean } = await openConfiguration(t, {
      tab: "usuarios-panel",
      viewport: { width: 1280, height: 800 },
      setup(b) {
        b.answer("get_users", [user(1, "ana", "administrador"), user(2, "luis", "usuario", [1])]);
        b.answer("get_clients", clientsReply({ active: all }));
      },
    });
    const boxes = "#user-client-options";
    await page.locator("#users-list .user-list-item").first().waitFor();
    await page.click('[data-managed-user-id="2"]');
    await page.locator(`${boxes} .user-client-option`).first().waitFor();
    await scrollListTo(page, boxes, 60_000);
    for (const width of [900, 1280]) {
      const [id, top] = await firstInSight(page, boxes, ".user-client-choice", "data-managed-client-id");
      await resizeAround(page, width, 800, [boxes, ".user-client-choice", "data-managed-client-id"], [id, top]);
      const [after, at] = await firstInSight(page, boxes, ".user-client-choice", "data-managed-client-id");
      assert.equal(after, id, `at ${width} px the first box in sight`);
      assert.ok(Math.abs(at - top) < 1, `at ${width} px box ${id} moved from ${top} to ${at}`);
    }
    assertClean();
  });

  await t.test("the IVA contributors, one column to two in a box of its own", async (t) => {
    const contributors = Array.from({ length: 1500 }, (_, i) => ({
      id: i + 1, name: `Contribuyente ${i + 1}`, rfc: null, active: true, reviewed: true, currentBalanceCents: 1000 + i,
    }));
    const { page, assertClean } = await openClients(t, {
      view: "iva-favor",
      viewport: { width: 1300, height: 800 },
      setup: (b) => b.answer("get_iva_favor", { contributors, declarations: [], balances: [] }),
    });
    const list = "#iva-contributor-list";
    await page.locator(`${list} .iva-contributor-option`).first().waitFor();
    await scrollListTo(page, list, 30_000);
    for (const width of [1000, 1300]) {
      const [id, top] = await firstInSight(page, list, ".iva-contributor-option", "data-iva-client-id");
      await resizeAround(page, width, 800, [list, ".iva-contributor-option", "data-iva-client-id"], [id, top]);
      const [after, at] = await firstInSight(page, list, ".iva-contributor-option", "data-iva-client-id");
      assert.equal(after, id, `at ${width} px the first contributor in sight`);
      assert.ok(Math.abs(at - top) < 1, `at ${width} px contributor ${id} moved from ${top} to ${at}`);
    }
    assertClean();
  });
});

test("after a row was clicked and the table wheeled far away, the arrows go to the row's neighbours; the table is one Tab stop: Shift+Tab goes on to the filters, and Tab from them comes back to the row", async (t) => {
  const active = clients(3000);
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active }),
    viewport: SMALL,
    setup: (b) => b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }) })),
  });
  await page.locator(`${LIST} tr[data-client-id]`).first().waitFor();
  await revealRow(page, LIST, 'tr[data-client-id="12"]');
  await page.click('tr[data-client-id="12"]');
  await bridge.waitForCall("get_client_detail");
  const focused = () => page.evaluate(() => document.activeElement?.dataset.clientId ?? document.activeElement?.id ?? document.activeElement?.tagName);
  await page.mouse.move(400, 300);
  for (let i = 0; i < 10; i++) {
    await page.mouse.wheel(0, 5000);
    await frames(page, 1);
  }
  await frames(page, 3);
  await page.locator('tr[data-client-id="100"]').waitFor({ state: "detached" });
  assert.equal(await focused(), "12");
  const seen = [];
  for (const key of ["ArrowDown", "ArrowUp", "ArrowUp", "Shift+Tab", "Tab", "Shift+Tab", "Shift+Tab"]) {
    await page.keyboard.press(key);
    await frames(page, 2);
    seen.push(await focused());
  }
  assert.deepEqual(seen, ["13", "12", "11", "hide-presented-clients", "11", "hide-presented-clients", "client-search"]);
  assertClean();
});

test("End, Home and the page keys on a row of a table of 5,000 with another table below: the row reached shows, and stays in sight once the scrolls have ended", async (t) => {
  const active = clients(5000);
  const inactive = clients(300, 10_001).map((client) => ({ ...client, active: false }));
  const { page, assertClean } = await openClients(t, { list: clientsReply({ active, inactive }), viewport: SMALL });
  await page.locator(`${LIST} tr[data-client-id]`).first().waitFor();
  await page.focus(`${LIST} tr[data-client-id="1"]`);
  const where = () =>
    page.evaluate(() => {
      const edges = document.activeElement.getBoundingClientRect();
      return [Number(document.activeElement.dataset.clientId), edges.top >= 0 && edges.bottom <= innerHeight];
    });
  let last = 1;
  for (const [key, reached] of [
    ["End", (id) => id === 5000],
    ["PageUp", (id) => id < 5000],
    ["Home", (id) => id === 1],
    ["PageDown", (id) => id > 1],
    ["End", (id) => id === 5000],
  ]) {
    await page.keyboard.press(key);
    await frames(page, 2);
    const [id, shows] = await where();
    assert.ok(reached(id), `${key} from ${last} went to ${id}`);
    assert.equal(shows, true, `${key}: row ${id} shows`);
    // Past the time after which an End key's scroll is taken on to the end.
    await page.waitForTimeout(700);
    assert.deepEqual(await where(), [id, true], `${key}: row ${id} still shows once the scrolls ended`);
    last = id;
  }
  assertClean();
});

// Where the focus is: a client row's id, or an element's id.
function focusedElement(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    return element?.dataset.clientId ?? element?.dataset.credential ?? (element?.id || element?.tagName);
  });
}

// Whether the focused element lies wholly in the window.
function focusShows(page) {
  return page.evaluate(() => {
    const edges = document.activeElement.getBoundingClientRect();
    return edges.height > 0 && edges.top >= 0 && edges.bottom <= innerHeight;
  });
}

test("from a row of a table of thousands the detail's controls are a few Tab presses away, at 800×600 and at 1280×900", async (t) => {
  for (const viewport of [SMALL, { width: 1280, height: 900 }]) {
    const where = `${viewport.width}×${viewport.height}`;
    const active = clients(5000);
    const inactive = clients(300, 10_001).map((client) => ({ ...client, active: false }));
    const { page, bridge, assertClean } = await openClients(t, {
      list: clientsReply({ active, inactive }),
      viewport,
      setup: (b) => b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }) })),
    });
    await page.locator(`${LIST} tr[data-client-id]`).first().waitFor();
    await revealRow(page, LIST, 'tr[data-client-id="5"]');
    await page.focus('tr[data-client-id="5"]');
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("ArrowDown");
    assert.equal(await focusedElement(page), "7", where);
    await page.keyboard.press("Enter");
    await page.locator("#client-detail .client-detail-title, #client-detail h2", { hasText: "Cliente 7" }).first().waitFor();
    assert.equal((await bridge.waitForCall("get_client_detail")).args.clientId, 7);
    const path = [];
    for (let i = 0; i < 6 && (await focusedElement(page)) !== "edit-client-button"; i++) {
      await page.keyboard.press("Tab");
      await frames(page, 2);
      path.push(await focusedElement(page));
    }
    // Through the inactive table (one stop: its first row), then the detail's
    // heading: the credentials to copy and "Editar".
    assert.deepEqual(path, ["10001", "ciec", "fiel", "edit-client-button"], `${where}: Tab from the row`);
    assert.equal(await focusShows(page), true, `${where}: "Editar" shows once it has the focus`);
    for (let i = 0; i < 4; i++) await page.keyboard.press("Shift+Tab");
    assert.equal(await focusedElement(page), "7", `${where}: Shift+Tab goes back to the row`);
    assertClean();
  }
});

test("Tab from the filters enters the table at its first row, or at the row of the client shown (chosen there or elsewhere), wherever the table was scrolled", async (t) => {
  const active = clients(3000);
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active }),
    viewport: SMALL,
    setup: (b) => b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }) })),
  });
  await page.locator(`${LIST} tr[data-client-id]`).first().waitFor();
  const fromFilters = async () => {
    await scrollListTo(page, LIST, 70_000);
    assert.ok(Number((await shownRows(page, LIST, "data-client-id")).keys[0]) > 1000, "rows past 1,000 show");
    await page.focus("#hide-presented-clients");
    await page.keyboard.press("Tab");
    await frames(page, 2);
    return [await focusedElement(page), await focusShows(page)];
  };
  assert.deepEqual(await fromFilters(), ["1", true], "none chosen yet: the first row");
  await revealRow(page, LIST, 'tr[data-client-id="40"]');
  await page.click('tr[data-client-id="40"]');
  await bridge.waitForCall("get_client_detail");
  await page.locator('tr[data-client-id="40"].is-selected').waitFor();
  await page.focus("#client-search");
  assert.deepEqual(await fromFilters(), ["40", true], "the row of the client shown");
  // Another client shown from elsewhere (the agenda): the list enters at its row.
  await callOperation(page, "loadClientDetail", 2000);
  await page.locator("#client-detail h2", { hasText: "Cliente 2000" }).waitFor();
  assert.deepEqual(await fromFilters(), ["2000", true], "the row of the client shown since");
  assertClean();
});
