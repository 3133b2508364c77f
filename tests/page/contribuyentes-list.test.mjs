// The client tables: search and filter, row activation, month tabs, failures,
// and replies that arrive after the user moved to another month.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  BASE_URL,
  catalog,
  catalogObligation,
  clientRow,
  clientsReply,
  detailReply,
  identity,
  obligation,
  openClients,
  regime,
  tableRows,
} from "./support/clients-fixture.mjs";
import { frames, readByScrolling, revealRow, scrollListTo, shownRows } from "./support/long-list.mjs";

const AMBAR = clientRow(3, "Ámbar Textil", { rfc: "ATE010101AA1", declaration_status: "presentada", email_status: "enviado" });
const NORTE = clientRow(7, 'Comercial <b>Norte</b> & "Hijos"', { declaration_status: "pendiente", email_status: "sin_correo" });
const VIEJO = clientRow(9, "Viejo Taller", { rfc: "VTA020202BB2", active: false, declaration_status: "presentada", email_status: "otro" });
const LIST = clientsReply({ active: [AMBAR, NORTE], inactive: [VIEJO] });

async function counts(page) {
  return page.evaluate(() => [
    document.querySelector("#active-client-count").textContent,
    document.querySelector("#inactive-client-count").textContent,
  ]);
}

async function search(page, text) {
  await page.fill("#client-search", text);
}

test("the tables, their search and the filter of presented clients", async (t) => {
  const { page, assertClean } = await openClients(t, { list: LIST });
  await page.locator("#active-clients-body tr[data-client-id]").first().waitFor();

  assert.deepEqual(await tableRows(page, "active-clients-body"), [
    ["Ámbar Textil", "ATE010101AA1", "Presentada", "Enviado"],
    ['Comercial <b>Norte</b> & "Hijos"', "—", "Pendiente", "Sin correo"],
  ]);
  assert.deepEqual(await tableRows(page, "inactive-clients-body"), [["Viejo Taller", "VTA020202BB2", "Presentada", "Sin datos"]]);
  assert.equal(await page.locator("#active-clients-body b").count(), 0, "a name is text, never markup");
  assert.deepEqual(await counts(page), ["2", "1"]);
  assert.deepEqual(
    await page.locator("#active-clients-body tr").first().locator(".status").evaluateAll((badges) =>
      badges.map((b) => [b.className, b.dataset.statusKind]),
    ),
    [
      ["status status-presented", "declaration"],
      ["status status-sent", "email"],
    ],
  );
  assert.equal(await page.locator("#inactive-clients-body .status").nth(1).getAttribute("class"), "status status-none");

  await search(page, "  ate0101 ");
  assert.deepEqual(await tableRows(page, "active-clients-body"), [["Ámbar Textil", "ATE010101AA1", "Presentada", "Enviado"]]);
  assert.deepEqual(await tableRows(page, "inactive-clients-body"), [["No hay contribuyentes inactivos integrados."]]);
  assert.deepEqual(await counts(page), ["1", "0"]);

  await search(page, "NORTE</B>");
  assert.deepEqual((await tableRows(page, "active-clients-body")).map((r) => r[0]), ['Comercial <b>Norte</b> & "Hijos"']);

  await search(page, "");
  await page.check("#hide-presented-clients");
  assert.deepEqual((await tableRows(page, "active-clients-body")).map((r) => r[0]), ['Comercial <b>Norte</b> & "Hijos"']);
  assert.deepEqual(await tableRows(page, "inactive-clients-body"), [["No hay contribuyentes inactivos integrados."]]);
  assert.deepEqual(await counts(page), ["1", "0"]);

  await search(page, "ámbar");
  assert.deepEqual(await tableRows(page, "active-clients-body"), [["No hay contribuyentes activos integrados."]]);
  assertClean();
});

test("a row opens its client by click or keyboard, and leaving the filter resets the detail", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup: (b) => b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }) })),
  });
  await page.locator('#active-clients-body tr[data-client-id="7"]').focus();
  await page.keyboard.press("Enter");
  await page.locator("#client-detail h2", { hasText: "Cliente 7" }).waitFor();
  assert.deepEqual((await bridge.waitForCall("get_client_detail")).args, { url: BASE_URL, clientId: 7, year: 2026, month: 3 });
  assert.deepEqual(await page.locator("tr.is-selected").evaluateAll((rows) => rows.map((r) => r.dataset.clientId)), ["7"]);

  await page.locator('#inactive-clients-body tr[data-client-id="9"]').focus();
  await page.keyboard.press(" ");
  await page.locator("#client-detail h2", { hasText: "Cliente 9" }).waitFor();
  await page.click('#active-clients-body tr[data-client-id="3"] td.identifier');
  await page.locator("#client-detail h2", { hasText: "Cliente 3" }).waitFor();
  assert.deepEqual(
    bridge.named("get_client_detail").map((c) => c.args.clientId),
    [7, 9, 3],
  );

  await search(page, "viejo");
  assert.deepEqual(
    await page.locator("#client-detail .client-detail-empty > *").evaluateAll((parts) => parts.map((p) => p.textContent)),
    ["◎", "Selecciona un contribuyente", "La lista permanecerá visible mientras consultas su información mensual."],
  );
  assert.equal(await page.locator("tr.is-selected").count(), 0);
  assertClean();
});

test("the month tabs ask for their month and follow the month of the reply", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup: (b) => b.on("get_clients", (args) => clientsReply({ year: 2026, month: args.month === 4 ? 5 : args.month, active: [AMBAR] })),
  });
  await page.locator('[data-client-month="3"][aria-selected="true"]').waitFor();
  assert.equal(await page.locator("#client-exercise-label").textContent(), "2026");
  await page.click('[data-client-month="4"]');
  assert.deepEqual((await bridge.waitForCall("get_clients", 2)).args, { url: BASE_URL, year: 2026, month: 4 });
  await page.locator('[data-client-month="5"][aria-selected="true"]').waitFor();
  assert.deepEqual(
    await page.locator("[data-client-month]").evaluateAll((tabs) =>
      tabs.filter((tab) => tab.getAttribute("aria-selected") === "true" || tab.tabIndex === 0).map((tab) => tab.dataset.clientMonth),
    ),
    ["5"],
  );
  assertClean();
});

test("a late reply for a month the user has left does not move the view back", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, { setup: (b) => b.defer("get_clients") });
  const march = await bridge.waitForCall("get_clients", 1);
  await page.click('[data-client-month="4"]');
  const april = await bridge.waitForCall("get_clients", 2);
  await page.click('[data-client-month="5"]');
  const may = await bridge.waitForCall("get_clients", 3);
  assert.deepEqual([march, april, may].map((c) => c.args.month), [3, 4, 5]);

  may.resolve(clientsReply({ month: 5, active: [clientRow(5, "Cliente de mayo")] }));
  await page.locator("#active-clients-body tr", { hasText: "Cliente de mayo" }).waitFor();
  march.resolve(clientsReply({ month: 3, active: [clientRow(3, "Cliente de marzo")] }));
  april.reject("El endpoint de contribuyentes respondió con HTTP 500 Internal Server Error");
  // The answers cross before this evaluation runs; give their handlers a turn.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));

  assert.deepEqual((await tableRows(page, "active-clients-body")).map((r) => r[0]), ["Cliente de mayo"]);
  assert.equal(await page.locator('[data-client-month][aria-selected="true"]').getAttribute("data-client-month"), "5");
  assert.equal(await page.locator("#clients-data-message").isVisible(), false, "the stale failure shows nothing");
  bridge.defer("get_client_detail");
  await page.click("#active-clients-body tr >> nth=0");
  assert.equal((await bridge.waitForCall("get_client_detail")).args.month, 5);
  assertClean();
});

test("a failed list shows its text, empties the tables and resets the detail", async (t) => {
  const failure = "El endpoint de contribuyentes respondió con HTTP 500 Internal Server Error";
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup: (b) => b.answer("get_client_detail", detailReply()),
  });
  await page.click('#active-clients-body tr[data-client-id="7"]');
  await page.locator("#client-detail h2").waitFor();
  bridge.fail("get_clients", failure);
  await page.click('[data-client-month="2"]');
  await page.locator("#clients-data-message", { hasText: failure }).waitFor();
  assert.deepEqual(await counts(page), ["Sin datos", "Sin datos"]);
  assert.deepEqual(await tableRows(page, "active-clients-body"), [["No hay contribuyentes activos integrados."]]);
  assert.deepEqual(await tableRows(page, "inactive-clients-body"), [["No hay contribuyentes inactivos integrados."]]);
  assert.equal(await page.locator("#client-detail strong").first().textContent(), "Selecciona un contribuyente");
  assertClean();
});

test("a long list holds only the rows near the screen; read by scrolling it lists every client once, in order; a search leaves only its matches", async (t) => {
  const many = Array.from({ length: 1200 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}`, { rfc: `AAA0101${String(i).padStart(4, "0")}` }));
  const { page, assertClean } = await openClients(t, { list: clientsReply({ active: many, inactive: [] }) });
  await page.locator("#active-clients-body tr[data-client-id]").first().waitFor();
  assert.deepEqual(await counts(page), ["1200", "0"]);
  const { inDocument } = await shownRows(page, "#active-clients-body", "data-client-id");
  assert.ok(inDocument < 100, `${inDocument} rows in the document`);
  const ids = await readByScrolling(page, "#active-clients-body", "data-client-id");
  assert.deepEqual(ids.map(Number), many.map((c) => c.id), "every client once, in the list's order");

  // A search typed with the list scrolled to its end leaves only its matches.
  await page.evaluate(() => {
    const field = document.getElementById("client-search");
    field.value = "";
    field.dispatchEvent(new Event("input"));
    field.value = "Cliente 1199";
    field.dispatchEvent(new Event("input"));
  });
  await frames(page);
  assert.deepEqual(await tableRows(page, "active-clients-body"), [["Cliente 1199", "AAA01011198", "Pendiente", "No enviado"]]);
  assertClean();
});

test("a row changed after it was drawn keeps the change while scrolled out of sight and while the view is hidden; a reload draws the new list", async (t) => {
  const many = Array.from({ length: 1200 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}`));
  const { page, bridge, assertClean } = await openClients(t, { list: clientsReply({ active: many, inactive: [] }) });
  const list = "#active-clients-body";
  const row = 'tr[data-client-id="900"]';
  await page.locator(`${list} tr[data-client-id]`).first().waitFor();
  assert.equal(await revealRow(page, list, row), true);
  await page.evaluate((selector) => document.querySelector(selector).setAttribute("data-mark", "kept"), row);
  await scrollListTo(page, list, 0);
  await page.locator(row).waitFor({ state: "detached" });

  await page.click('[data-dashboard-view="principal"]');
  const lists = bridge.hold("get_clients");
  await page.click('[data-dashboard-view="contribuyentes"]');
  const reload = await lists.next();
  assert.equal(await revealRow(page, list, row), true);
  assert.equal(await page.locator(row).getAttribute("data-mark"), "kept");

  reload.answer(clientsReply({ active: many.slice(0, 3), inactive: [] }));
  await page.waitForFunction((selector) => document.querySelectorAll(selector).length === 3, `${list} tr`);
  assertClean();
});

test("two list requests for the same month answering out of order: the older does not undo a client just saved", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [NORTE] }),
    setup(b) {
      b.answer("get_regimenes", catalog([regime("612", "Act. empresariales")]));
      b.answer("get_obligaciones", catalog([catalogObligation("IVA_MENSUAL", "IVA mensual")]));
      b.answer("create_client", { protocol_version: 1, data_status: "ready", client: clientRow(40, "Nueva") });
    },
  });
  await page.locator('tr[data-client-id="7"]').waitFor();
  const lists = bridge.hold("get_clients");
  await page.click('[data-client-month="3"]');
  const older = await lists.next();
  await page.click("#new-client-button");
  await page.locator("#client-form-message", { hasText: "Los catálogos son de solo consulta" }).waitFor();
  await page.fill("#client-name", "Nueva");
  await page.fill("#client-rfc", "ABCD010101AB1");
  await page.check('input[name="regimenCodes"][value="612"]');
  await page.click("#save-client-button");
  const newer = await lists.next();
  assert.deepEqual([older.args.month, newer.args.month], [3, 3]);
  newer.answer(clientsReply({ active: [NORTE, clientRow(40, "Nueva")] }));
  await page.locator("#clients-data-message", { hasText: "Contribuyente guardado correctamente." }).waitFor();
  older.answer(clientsReply({ active: [NORTE] }));
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
  assert.deepEqual((await tableRows(page, "active-clients-body")).map((r) => r[0]), ['Comercial <b>Norte</b> & "Hijos"', "Nueva"]);
  assert.equal(await page.locator("#clients-data-message").isVisible(), true);
  assert.equal(await page.locator("#clients-data-message").textContent(), "Contribuyente guardado correctamente.");
  assertClean();
});

test("a selected row set aside by scrolling and a redraw comes back marked; the row selected before it does not", async (t) => {
  const many = Array.from({ length: 1200 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}`));
  const { page, assertClean } = await openClients(t, {
    list: clientsReply({ active: many }),
    setup: (b) => b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }) })),
  });
  const list = "#active-clients-body";
  const marked = () => page.locator("tr.is-selected").evaluateAll((rows) => rows.map((r) => r.dataset.clientId));
  await page.locator(`${list} tr[data-client-id]`).first().waitFor();
  await revealRow(page, list, 'tr[data-client-id="1000"]');
  await page.click('tr[data-client-id="1000"]');
  await page.locator("#client-detail h2", { hasText: "Cliente 1000" }).waitFor();

  // A redraw, then another client chosen at the top of the list.
  await page.evaluate(() => document.getElementById("client-search").dispatchEvent(new Event("input")));
  await scrollListTo(page, list, 0);
  await page.click('tr[data-client-id="5"]');
  await page.locator("#client-detail h2", { hasText: "Cliente 5" }).waitFor();
  assert.deepEqual(await marked(), ["5"]);
  await revealRow(page, list, 'tr[data-client-id="1000"]');
  assert.equal(await page.locator('tr[data-client-id="1000"]').evaluate((row) => row.classList.contains("is-selected")), false);
  // Row 5 holds the focus: it stays in the document, still marked.
  assert.deepEqual(await marked(), ["5"]);
  await scrollListTo(page, list, 0);
  assert.deepEqual(await marked(), ["5"]);
  assertClean();
});

test("a detail that fails moves no mark: scrolled away and back, only the row of the client shown is marked; Tab from the filters enters at the row the user went to last", async (t) => {
  const many = Array.from({ length: 3000 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}`));
  const { page, assertClean } = await openClients(t, {
    list: clientsReply({ active: many }),
    setup: (b) =>
      b.on("get_client_detail", (args) => {
        if (args.clientId === 2500) throw "No fue posible consultar el contribuyente.";
        return detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }) });
      }),
  });
  const list = "#active-clients-body";
  const marked = () => page.locator("tr.is-selected").evaluateAll((rows) => rows.map((r) => r.dataset.clientId));
  await page.locator(`${list} tr[data-client-id]`).first().waitFor();
  await page.click('tr[data-client-id="5"]');
  await page.locator("#client-detail h2", { hasText: "Cliente 5" }).waitFor();
  // Row 2,500 of 3,000 is found from the end: the nearer way.
  await revealRow(page, list, 'tr[data-client-id="2500"]', { fromEnd: true });
  await page.click('tr[data-client-id="2500"]');
  await page.locator("#clients-data-message", { hasText: "No fue posible consultar el contribuyente." }).waitFor();
  // The focus elsewhere: no row is kept in the document for it.
  await page.focus("#client-search");
  // Row 5 drawn anew, row 2500 drawn anew: each marked as the detail shown says.
  for (const [where, row, fromEnd, expected] of [["back at the top", "5", false, ["5"]], ["back at row 2500", "2500", true, []], ["at the top again", "5", false, ["5"]]]) {
    await revealRow(page, list, `tr[data-client-id="${row}"]`, { fromEnd });
    assert.deepEqual(await marked(), expected, where);
  }
  assert.equal(await page.locator("#client-detail h2").textContent(), "Cliente 5");
  await page.focus("#hide-presented-clients");
  await page.keyboard.press("Tab");
  assert.equal(await page.evaluate(() => document.activeElement?.dataset.clientId), "2500", "the row the user went to last");
  assertClean();
});

test("a list reply whose month is not 1 to 12 does not become the shown month", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, { list: LIST });
  await page.locator("#active-clients-body tr[data-client-id]").first().waitFor();
  const lists = [
    // [view, command, month buttons, period in the page state]
    ["contribuyentes", "get_clients", "data-client-month", "clientPeriod"],
    ["informativas", "get_informative_clients", "data-informative-month", "informativePeriod"],
  ];
  for (const [view, command, buttons, period] of lists) {
    await page.click(`[data-dashboard-view="${view}"]`);
    for (const month of [0, 13, 4.5, -3]) {
      bridge.answer(command, { ...clientsReply({ active: [AMBAR] }), month });
      const calls = bridge.named(command).length;
      await page.click(`[${buttons}="5"]`);
      await bridge.waitForCall(command, calls + 1);
      await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
      assert.deepEqual(
        await page.evaluate(
          ([attribute, key]) => [
            [...document.querySelectorAll(`[${attribute}][aria-selected="true"]`)].map((button) => button.getAttribute(attribute)),
            window.__quelvarTest.state[key].month,
          ],
          [buttons, period],
        ),
        [["5"], 5],
        `${command} answering month ${month}`,
      );
    }
  }
  assertClean();
});

test("the month tabs go by keyboard: the arrows to the month beside (round the year), Home and End to January and December", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup: (b) => b.on("get_clients", (args) => clientsReply({ year: 2026, month: args.month, active: [AMBAR] })),
  });
  await page.locator('[data-client-month="3"][aria-selected="true"]').waitFor();
  // The selected tab is the one in the Tab order.
  await page.focus("#client-search");
  await page.keyboard.press("Shift+Tab");
  const asked = () => bridge.named("get_clients").map((call) => call.args.month);
  const before = asked().length;
  const steps = [
    ["ArrowRight", 4],
    ["ArrowRight", 5],
    ["ArrowLeft", 4],
    ["End", 12],
    ["ArrowRight", 1],
    ["ArrowLeft", 12],
    ["Home", 1],
  ];
  for (const [key, month] of steps) {
    await page.keyboard.press(key);
    await page.locator(`[data-client-month="${month}"][aria-selected="true"]`).waitFor();
    assert.deepEqual(
      await page.evaluate(() => [document.activeElement?.dataset.clientMonth, [...document.querySelectorAll("[data-client-month]")].filter((tab) => tab.tabIndex === 0).map((tab) => tab.dataset.clientMonth)]),
      [String(month), [String(month)]],
      `${key}: the focus and the Tab order follow the chosen month`,
    );
  }
  await bridge.waitForCall("get_clients", before + steps.length);
  assert.deepEqual(asked().slice(before), steps.map(([, month]) => month));
  // Home on January stays: nothing is asked again.
  await page.keyboard.press("Home");
  await page.keyboard.press("ArrowDown");
  assert.equal(asked().length, before + steps.length);
  assertClean();
});

// A large office: thousands of rows, and a detail longer than the window.
function largeOffice(t, viewport) {
  const clients = Array.from({ length: 3000 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}`));
  const obligations = Array.from({ length: 40 }, (_, i) => obligation({ id: 200 + i, name: `Obligación ${i + 1}` }));
  return openClients(t, {
    viewport,
    list: clientsReply({ active: clients.slice(0, 2400), inactive: clients.slice(2400).map((client) => ({ ...client, active: false })) }),
    setup: (b) => b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }), obligations })),
  });
}

// Waits until the last frame's layout and scroll positions are the ones the
// compositor routes the next wheel turn by.
function framed(page) {
  return page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
}

test("a long list at 800×600: a row clicked or chosen by keyboard shows its client's detail on screen", async (t) => {
  const { page, assertClean } = await largeOffice(t, { width: 800, height: 600 });
  await page.locator('#active-clients-body tr[data-client-id="2"]').waitFor();
  const headingPlace = () =>
    page.evaluate(() => {
      const box = document.querySelector("#client-detail h2").getBoundingClientRect();
      return box.top >= 0 && box.bottom <= innerHeight ? "on screen" : `at ${Math.round(box.top)} of ${innerHeight}`;
    });
  await page.click('#active-clients-body tr[data-client-id="2"]');
  await page.locator("#client-detail h2", { hasText: "Cliente 2" }).waitFor();
  assert.equal(await headingPlace(), "on screen");

  // Back up to the list, further down it, and Enter on a row.
  await scrollListTo(page, "#active-clients-body", 2000);
  const row = await page.evaluate(() => {
    const rows = [...document.querySelectorAll("#active-clients-body tr[data-client-id]")];
    const shown = rows.find((tr) => tr.getBoundingClientRect().top > 0 && tr.getBoundingClientRect().bottom < innerHeight);
    return shown?.dataset.clientId;
  });
  assert.ok(row, "a row of the list shows");
  await page.focus(`#active-clients-body tr[data-client-id="${row}"]`);
  await page.keyboard.press("Enter");
  await page.locator("#client-detail h2", { hasText: `Cliente ${row}` }).waitFor();
  assert.equal(await headingPlace(), "on screen");

  // The view opens again at its top, its list too, as when the page scrolled it.
  await page.click('[data-dashboard-view="principal"]');
  await page.click('[data-dashboard-view="contribuyentes"]');
  await frames(page, 3);
  assert.deepEqual(
    await page.evaluate(() => {
      const body = document.getElementById("active-clients-body");
      let box = body.parentElement;
      while (box && (getComputedStyle(box).overflowY === "visible" || box.scrollHeight <= box.clientHeight + 1)) box = box.parentElement;
      return [scrollY, box.scrollTop, body.querySelector("tr[data-client-id]")?.dataset.clientId];
    }),
    [0, 0, "1"],
  );
  assertClean();
});

test("a long list beside the detail: the wheel over the detail scrolls the detail once the page's header is out of the way", async (t) => {
  const { page, assertClean } = await largeOffice(t, { width: 1280, height: 800 });
  await page.click('#active-clients-body tr[data-client-id="2"]');
  await page.locator("#client-detail h2", { hasText: "Cliente 2" }).waitFor();
  await page.evaluate(() => document.scrollingElement.scrollTo(0, 0));
  await framed(page);
  const box = await page.locator("#client-detail").boundingBox();
  await page.mouse.move(box.x + box.width / 2, box.y + 40);
  const aside = () => page.evaluate(() => document.getElementById("client-detail").scrollTop);
  for (let turn = 0; turn < 4 && (await aside()) === 0; turn++) {
    await framed(page);
    await page.mouse.wheel(0, 150);
    await framed(page);
  }
  assert.ok((await aside()) > 0, `after four turns the page is at ${await page.evaluate(() => document.scrollingElement.scrollTop)} and the detail has not moved`);
  // The tables scroll in their own box under the wheel, the page stays.
  const table = await page.locator("#active-clients-body").boundingBox();
  const pageBefore = await page.evaluate(() => document.scrollingElement.scrollTop);
  await page.mouse.move(table.x + table.width / 2, Math.min(table.y + 200, 700));
  await framed(page);
  await page.mouse.wheel(0, 300);
  await page.waitForFunction(() => document.querySelector(".client-tables").scrollTop > 0);
  assert.equal(await page.evaluate(() => document.scrollingElement.scrollTop), pageBefore);
  assertClean();
});
