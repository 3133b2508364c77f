// What the user changes in a long list lives in the list's data, not in the
// rows that happen to be drawn: each list here has a row changed, scrolled
// away, drawn again (by scrolling back, and by a redraw or a reply meanwhile),
// and still shows the change; what it sends next carries it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clientRow, clientsReply, detailReply, identity, obligation, openClients, task } from "./support/clients-fixture.mjs";
import { openConfiguration, user } from "./support/config-cuentas-fixture.mjs";
import { frames, revealRow, scrollListTo } from "./support/long-list.mjs";

const SMALL = { width: 800, height: 600 };
const WIDE = { width: 1280, height: 800 };

function clients(count, first = 1) {
  return Array.from({ length: count }, (_, i) => clientRow(first + i, `Cliente ${String(first + i).padStart(5, "0")}`));
}

// The state of the element `selector` once scrolled into sight in `list`.
async function stateOf(page, list, selector, read, { fromEnd = false } = {}) {
  assert.equal(await revealRow(page, list, selector, { fromEnd }), true, `${selector} comes into sight`);
  return page.locator(selector).evaluate(read);
}

const boxState = (input) => [input.checked, input.disabled];

test("Usuarios: boxes ticked and cleared far down while a save and a users reload are on their way outlast both answers, wherever the boxes are scrolled, and go with the next save", async (t) => {
  const all = clients(3000);
  const assigned = [1, 2, 3, 2950];
  const { page, bridge, assertClean } = await openConfiguration(t, {
    tab: "usuarios-panel",
    viewport: WIDE,
    setup(b) {
      b.answer("get_users", [user(1, "ana", "administrador"), user(2, "luis", "usuario", assigned)]);
      b.answer("get_clients", clientsReply({ active: all }));
    },
  });
  const boxes = "#user-client-options";
  const box = (id) => `${boxes} [data-managed-client-id="${id}"]`;
  await page.locator("#users-list .user-list-item").first().waitFor();
  await page.click('[data-managed-user-id="2"]');
  await page.locator(`${boxes} .user-client-option`).first().waitFor();

  // A save of the boxes as they are, and a reload (Configuración entered
  // again), both held.
  const saves = bridge.hold("set_user_clients");
  await page.click("#user-clients-submit");
  const save = await saves.next();
  assert.deepEqual(save.args.clientIds, assigned);
  const reloads = bridge.hold("get_users");
  await page.click('[data-dashboard-view="configuracion"]');
  const reload = await reloads.next();

  // Meanwhile, far down: two boxes ticked, an assigned one cleared; then
  // back up, where none of them is drawn.
  // (Found from the end: the nearer way.)
  for (const id of [2000, 2500, 2950]) {
    assert.equal(await revealRow(page, boxes, box(id), { fromEnd: true }), true);
    await page.click(box(id));
  }
  await scrollListTo(page, boxes, 0);
  await page.locator(box(2000)).waitFor({ state: "detached" });

  save.answer(user(2, "luis", "usuario", assigned));
  await page.locator("#user-clients-message", { hasText: "Contribuyentes asignados correctamente." }).waitFor({ state: "attached" });
  reload.answer([user(1, "ana", "administrador"), user(2, "luis", "usuario", assigned)]);
  await page.locator("#users-list-message").evaluate((line) => line.textContent === "" || new Promise((resolve) => new MutationObserver(resolve).observe(line, { childList: true, characterData: true, subtree: true })));
  await frames(page, 3);

  for (const [id, checked] of [[2000, true], [2500, true], [2950, false], [1, true]]) {
    assert.equal(await stateOf(page, boxes, box(id), (input) => input.checked, { fromEnd: id > 1 }), checked, `box ${id}`);
  }
  bridge.defer("set_user_clients");
  await page.click("#user-clients-submit");
  const next = await bridge.waitForCall("set_user_clients", 2);
  assert.deepEqual(next.args.clientIds, [1, 2, 3, 2000, 2500]);
  assertClean();
});

test("Usuarios: the user picked far down the list of 500 stays marked when scrolled away and when a reload draws the list anew", async (t) => {
  const users = [user(1, "ana", "administrador"), ...Array.from({ length: 499 }, (_, i) => user(i + 2, `usuario${String(i + 2).padStart(3, "0")}`, "usuario", [i % 5 ? 7 : 8]))];
  const { page, bridge, assertClean } = await openConfiguration(t, {
    tab: "usuarios-panel",
    viewport: SMALL,
    setup(b) {
      b.answer("get_users", users);
      b.answer("get_clients", clientsReply({ active: [clientRow(7, "Comercial Norte"), clientRow(8, "Beta")] }));
    },
  });
  const list = "#users-list";
  const pick = '[data-managed-user-id="450"]';
  await page.locator(`${list} .user-list-item`).first().waitFor();
  assert.equal(await revealRow(page, list, pick), true);
  await page.click(pick);
  // Without the focus, which would keep it in the document.
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, list, 0);
  await page.locator(pick).waitFor({ state: "detached" });
  const loads = bridge.named("get_users").length;
  await page.click('[data-dashboard-view="configuracion"]');
  await bridge.waitForCall("get_users", loads + 1);
  await frames(page, 3);
  assert.equal(await stateOf(page, list, pick, (row) => row.classList.contains("is-selected")), true);
  assert.equal(await page.locator(`${list} .is-selected`).count(), 1);
  assert.equal(await page.locator("#selected-user-name").textContent(), "usuario450");
  assertClean();
});

test("Contribuyentes: the client picked far down either table stays marked when scrolled away and when a search draws the tables anew, and gives way to the next pick", async (t) => {
  const active = clients(2000);
  const inactive = clients(300, 10_001).map((client) => ({ ...client, active: false }));
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active, inactive }),
    viewport: SMALL,
    setup: (b) => b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }) })),
  });
  const tables = { active: "#active-clients-body", inactive: "#inactive-clients-body" };
  const row = (id) => `tr[data-client-id="${id}"]`;
  const marked = (tr) => tr.classList.contains("is-selected");
  await page.locator(`${tables.active} ${row(1)}`).waitFor();

  assert.equal(await revealRow(page, tables.active, row(1500)), true);
  await page.click(row(1500));
  await bridge.waitForCall("get_client_detail");
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, tables.active, 0);
  await page.locator(row(1500)).waitFor({ state: "detached" });
  await page.fill("#client-search", "cliente");
  await frames(page, 3);
  assert.equal(await stateOf(page, tables.active, row(1500), marked), true, "the pick, drawn anew");

  await revealRow(page, tables.inactive, row(10_250), { fromEnd: true });
  await page.click(row(10_250));
  await bridge.waitForCall("get_client_detail", 2);
  await page.evaluate(() => document.activeElement?.blur());
  assert.equal(await stateOf(page, tables.active, row(1500), marked), false, "the earlier pick, set aside meanwhile");
  assert.equal(await stateOf(page, tables.inactive, row(10_250), marked, { fromEnd: true }), true);
  assert.equal(await page.locator(".client-table tr.is-selected").count(), 1);
  assertClean();
});

test("Informativas: the client picked far down stays marked when scrolled away and when a search draws the list anew", async (t) => {
  const active = Array.from({ length: 2000 }, (_, i) => ({ id: i + 1, client_name: `Cliente ${String(i + 1).padStart(5, "0")}`, rfc: null, status: "pendiente", obligations: [] }));
  const { page, bridge, assertClean } = await openClients(t, {
    view: "informativas",
    viewport: SMALL,
    setup(b) {
      b.answer("get_informative_clients", { protocol_version: 1, data_status: "ready", year: 2026, month: 3, active, inactive: [] });
      b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId }) }));
    },
  });
  const list = "#informative-clients-body";
  const pick = 'tr[data-informative-client-id="1800"]';
  await page.locator(`${list} tr[data-informative-client-id]`).first().waitFor();
  assert.equal(await revealRow(page, list, pick), true);
  await page.click(pick);
  await bridge.waitForCall("get_client_detail");
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, list, 0);
  await page.locator(pick).waitFor({ state: "detached" });
  await page.fill("#informative-search", "cliente");
  await frames(page, 3);
  assert.equal(await stateOf(page, list, pick, (tr) => tr.classList.contains("is-selected")), true);
  assert.equal(await page.locator(`${list} tr.is-selected`).count(), 1);
  assertClean();
});

test("Saldos a favor de IVA: the contributor picked far down the two-column box stays chosen when the box scrolls away and when a search draws it anew", async (t) => {
  const contributors = Array.from({ length: 1500 }, (_, i) => ({
    id: i + 1, name: `Contribuyente ${String(i + 1).padStart(5, "0")}`, rfc: null, active: true, reviewed: true, currentBalanceCents: 1000 + i,
  }));
  const { page, assertClean } = await openClients(t, {
    view: "iva-favor",
    viewport: { width: 1000, height: 700 },
    setup: (b) => b.answer("get_iva_favor", { contributors, declarations: [], balances: [] }),
  });
  const list = "#iva-contributor-list";
  const pick = '[data-iva-client-id="1200"]';
  const chosen = (option) => [option.classList.contains("is-selected"), option.getAttribute("aria-selected")];
  await page.locator(`${list} .iva-contributor-option`).first().waitFor();
  assert.equal(await revealRow(page, list, pick), true);
  await page.click(pick);
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, list, 0);
  await page.locator(pick).waitFor({ state: "detached" });
  await page.fill("#iva-contributor-search", "contribuyente");
  await frames(page, 3);
  assert.deepEqual(await stateOf(page, list, pick, chosen), [true, "true"]);
  assert.equal(await page.locator(`${list} [aria-selected="true"]`).count(), 1);
  assert.equal(await page.locator("#iva-selected-contributor").textContent(), "CONTRIBUYENTE 01200");
  assertClean();
});

// The task lists: a box ticked far down waits for its answer; the answer of
// another task draws the list anew meanwhile; the box still shows the tick,
// waiting, scrolled away or not, until its own answer says otherwise.
test("task lists: a status change far down still shows, waiting, after another task's answer draws the list anew, and its failure brings the box back", async (t) => {
  const open = Array.from({ length: 3000 }, (_, i) => task(i + 1));
  const cases = [
    { view: "pendientes", list: "#pending-active-list", setup: (b) => b.on("get_pending_tasks", (args) => (args.archived ? [] : open)) },
    {
      view: "principal",
      list: "#dashboard-task-list",
      setup(b) {
        b.answer("get_pending_tasks", open);
        b.answer("get_dashboard", {
          protocol_version: 1, data_status: "ready", year: 2026, month: 3, month_name: "Marzo",
          metrics: { presented: 0, pending: 0, fiel_expiring: null }, calendar: [], pending: [],
        });
      },
    },
  ];
  for (const { view, list, setup } of cases) {
    const { page, bridge, assertClean } = await openClients(t, { view, viewport: SMALL, setup });
    const box = (id) => `${list} .pending-task-toggle[data-pending-task-id="${id}"]`;
    await page.locator(`${list} .pending-task-toggle`).first().waitFor();
    const changes = bridge.hold("update_pending_task_status");
    assert.equal(await revealRow(page, list, box(2990), { fromEnd: true }), true);
    await page.click(box(2990));
    const mine = await changes.next();
    await revealRow(page, list, box(2980), { fromEnd: true });
    await page.click(box(2980));
    const other = await changes.next();
    other.answer(null);
    await page.locator("#toast", { hasText: "Pendiente completado." }).waitFor({ state: "attached" });
    await frames(page, 3);
    await page.evaluate(() => document.activeElement?.blur());
    assert.deepEqual(await stateOf(page, list, box(2990), boxState, { fromEnd: true }), [true, true], `${view}: drawn anew, the box still waits`);
    await scrollListTo(page, list, 0);
    assert.deepEqual(await stateOf(page, list, box(2990), boxState, { fromEnd: true }), [true, true], `${view}: scrolled back to`);

    // Its failure: the box as the task is, there and once scrolled back to.
    await scrollListTo(page, list, 0);
    mine.fail("El servidor no respondió");
    await page.locator("#toast", { hasText: "El servidor no respondió" }).waitFor({ state: "attached" });
    assert.deepEqual(await stateOf(page, list, box(2990), boxState, { fromEnd: true }), [false, false], `${view}: after the failure`);
    assertClean();
  }
});

test("Pendientes, archived: a deletion far down still shows, waiting, when the list is drawn anew before its answer", async (t) => {
  const archived = Array.from({ length: 400 }, (_, i) => task(5000 + i, { status: "completada", archived: true }));
  const { page, bridge, assertClean } = await openClients(t, {
    view: "pendientes",
    viewport: SMALL,
    setup: (b) => b.on("get_pending_tasks", (args) => (args.archived ? archived : [task(1)])),
  });
  page.on("dialog", (dialog) => dialog.accept());
  const list = "#pending-archived-list";
  const button = `${list} .pending-task-delete[data-pending-task-id="5390"]`;
  await page.click("#toggle-pending-archived");
  await page.locator(`${list} .pending-task-row`).first().waitFor();
  const deletions = bridge.hold("delete_archived_pending_task");
  assert.equal(await revealRow(page, list, button, { fromEnd: true }), true);
  await page.click(button);
  const deletion = await deletions.next();
  // The view entered again: both lists load and are drawn anew.
  const loads = bridge.named("get_pending_tasks").length;
  await page.click('[data-dashboard-view="pendientes"]');
  await bridge.waitForCall("get_pending_tasks", loads + 2);
  await frames(page, 3);
  await page.evaluate(() => document.activeElement?.blur());
  assert.equal(await stateOf(page, list, button, (b) => b.disabled, { fromEnd: true }), true);
  deletion.answer(null);
  await page.locator("#toast", { hasText: "Pendiente eliminado." }).waitFor({ state: "attached" });
  await bridge.waitForCall("get_pending_tasks", loads + 4);
  await frames(page, 3);
  assert.equal(await stateOf(page, list, button, (b) => b.disabled, { fromEnd: true }), false);
  assertClean();
});

test("client detail: an obligation's status change far down still waits, where it was on screen, when the detail is drawn anew before its answer", async (t) => {
  const obligations = Array.from({ length: 2000 }, (_, i) => obligation({ id: 100 + i, name: `Obligación ${i + 1}` }));
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    viewport: WIDE,
    setup: (b) => b.answer("get_client_detail", detailReply({ obligations })),
  });
  const list = "#client-detail-obligations .detail-obligation-list";
  const toggle = '[data-declaration-id="1900"]';
  await page.click('tr[data-client-id="7"]');
  await page.locator(`${list} .detail-obligation-row`).first().waitFor();
  const changes = bridge.hold("update_declaration_status");
  assert.equal(await revealRow(page, list, toggle, { fromEnd: true }), true);
  await page.click(toggle);
  const change = await changes.next();
  // Waiting: disabled, or aria-disabled where it keeps the focus.
  const where = () => page.locator(toggle).evaluate((b) => [b.disabled || b.getAttribute("aria-disabled") === "true", Math.round(b.getBoundingClientRect().top)]);
  const before = await where();
  assert.equal(before[0], true);
  // The detail of the same client drawn anew (a reload of the client list does this).
  const loads = bridge.named("get_client_detail").length;
  await page.evaluate(() => window.__quelvarTest.call("loadClientDetail", 7));
  await bridge.waitForCall("get_client_detail", loads + 1);
  await frames(page, 3);
  assert.deepEqual(await where(), before, "drawn anew: still waiting, where it was");
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, list, 0);
  assert.equal(await stateOf(page, list, toggle, (b) => b.disabled, { fromEnd: true }), true, "scrolled back to");
  change.answer(null);
  await bridge.waitForCall("get_client_detail", loads + 2);
  await frames(page, 3);
  assert.equal(await stateOf(page, list, toggle, (b) => b.disabled, { fromEnd: true }), false);
  assertClean();
});

test("Correo: an entry of the log opened far down stays open when scrolled away and when the month is read again", async (t) => {
  const entries = Array.from({ length: 3000 }, (_, i) => ({
    clientName: `Cliente ${i + 1}`, sentAt: `2026-03-${String((i % 28) + 1).padStart(2, "0")} 10:00`, declarationPeriod: "Febrero 2026",
    recipients: `cliente${i + 1}@ejemplo.com`, subject: `Declaración ${i + 1}`, body: `Cuerpo ${i + 1}`, attachmentNames: [], attachmentCount: 0,
  }));
  const { page, bridge, assertClean } = await openConfiguration(t, {
    tab: "correo-panel",
    viewport: SMALL,
    setup: (b) => b.answer("get_email_log", entries),
  });
  const list = "#email-log-list";
  const entry = (n) => `${list} [data-email-log-entry="${n - 1}"] details`;
  await page.locator(`${list} .email-log-entry`).first().waitFor();
  // Entry 2,500 of 3,000 is found from the end: the nearer way.
  assert.equal(await revealRow(page, list, entry(2500), { fromEnd: true }), true);
  await page.locator(`${entry(2500)} summary`).click();
  assert.equal(await page.locator(entry(2500)).evaluate((d) => d.open), true);
  await scrollListTo(page, list, 0);
  assert.equal(await stateOf(page, list, entry(2500), (d) => d.open, { fromEnd: true }), true, "scrolled back to");
  const reads = bridge.named("get_email_log").length;
  await page.click("#email-log-refresh");
  await bridge.waitForCall("get_email_log", reads + 1);
  await page.locator("#email-log-refresh:not([disabled]):not([aria-disabled='true'])").waitFor();
  await frames(page, 3);
  assert.equal(await stateOf(page, list, entry(2500), (d) => d.open, { fromEnd: true }), true, "the month read again");
  assert.equal(await stateOf(page, list, entry(2499), (d) => d.open, { fromEnd: true }), false);
  assertClean();
});
