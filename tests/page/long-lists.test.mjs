// Long lists hold only the rows near the screen, at the program's own
// window size of 800×600 unless a case needs the wide layout: what shows is
// always drawn and stays put, the focus, the ticks and the actions in
// progress survive scrolling, and every row stays reachable.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clientRow, clientsReply, detailReply, identity, obligation, openClients, task } from "./support/clients-fixture.mjs";
import { openConfiguration, user } from "./support/config-cuentas-fixture.mjs";
import { frames, revealRow, scrollListTo, shownRows } from "./support/long-list.mjs";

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

test("the focused row stays in the document however far the list scrolls: Enter still opens it, and Tab walks on through rows drawn as it goes", async (t) => {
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

  // Tab after Tab, as a person presses it: each lands on the next row, on screen.
  await page.focus('tr[data-client-id="40"]');
  for (let i = 0; i < 40; i++) {
    await page.keyboard.press("Tab");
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
  assert.equal(await page.locator(`[data-managed-client-id="${middle}"]`).count(), 0);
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
  const state = () => page.locator(last).evaluate((button) => button.disabled);
  assert.equal(await state(), true);
  // Without the focus (which would keep it in the document) the row goes
  // when scrolled far away, and comes back as it was.
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, list, 0);
  assert.equal(await page.locator(last).count(), 0);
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
  const state = () => page.locator(box).evaluate((input) => [input.checked, input.disabled]);
  assert.deepEqual(await state(), [true, true]);
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, list, 0);
  assert.equal(await page.locator(box).count(), 0);
  assert.equal(await revealRow(page, list, box, { fromEnd: true }), true);
  assert.deepEqual(await state(), [true, true]);

  const loads = bridge.named("get_pending_tasks").length;
  change.resolve(null);
  await bridge.waitForCall("get_pending_tasks", loads + 1);
  assertClean();
});
