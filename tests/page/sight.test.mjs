// A pick shows what it picked: the detail, agenda or card of the item
// picked comes into sight with its heading and first line, and a box that
// scrolls the detail by itself starts at its top for a new item; at
// 800×600 and 1280×900. Date fields take Space without scrolling anything.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clientRow, clientsReply, detailReply, identity, obligation, openClients, task } from "./support/clients-fixture.mjs";
import { openConfiguration, user } from "./support/config-cuentas-fixture.mjs";
import { showView } from "./support/probe-page.mjs";
import { scrollsEnded } from "./support/user-moves.mjs";

const SIZES = [
  { width: 800, height: 600 },
  { width: 1280, height: 900 },
];

const size = ({ width, height }) => `${width}×${height}`;

// For each selector, true when its element shows whole, inside the window
// and every box that clips it; else where it lies.
function showing(page, selectors) {
  return page.evaluate((list) =>
    list.map((selector) => {
      const element = document.querySelector(selector);
      if (!element) return `${selector}: not in the page`;
      const edges = element.getBoundingClientRect();
      let [top, bottom] = [0, innerHeight];
      for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
        if (getComputedStyle(box).overflowY === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
        const b = box.getBoundingClientRect();
        [top, bottom] = [Math.max(top, b.top + box.clientTop), Math.min(bottom, b.top + box.clientTop + box.clientHeight)];
      }
      if (edges.height > 0 && edges.top >= top - 0.5 && edges.bottom <= bottom + 0.5) return true;
      return `${selector} at ${Math.round(edges.top)}–${Math.round(edges.bottom)}, what shows ${Math.round(top)}–${Math.round(bottom)}`;
    }),
  selectors);
}

async function assertShowing(page, what, selectors) {
  await scrollsEnded(page);
  assert.deepEqual(await showing(page, selectors), selectors.map(() => true), what);
}

// The scroll positions of the page and of every box that scrolls.
function scrolls(page) {
  return page.evaluate(() =>
    [document.scrollingElement, ...document.querySelectorAll("*")]
      .filter((element) => element.scrollHeight > element.clientHeight + 1)
      .map((element) => [element.id || element.className || element.tagName, Math.round(element.scrollTop)]),
  );
}

function clientDetail(id) {
  return detailReply({
    client: identity({ id, client_name: `Cliente ${id}` }),
    obligations: Array.from({ length: 40 }, (_, i) => obligation({ id: id * 100 + i, name: `Obligación ${i + 1}` })),
    tasks: Array.from({ length: 6 }, (_, i) => task(id * 100 + i, { description: `Tarea ${i + 1} de ${id}` })),
  });
}

function dashboard(calendar, fields = {}) {
  return {
    protocol_version: 1,
    data_status: "ready",
    year: 2026,
    month: 3,
    month_name: "Marzo",
    metrics: { presented: 0, pending: calendar.length, fiel_expiring: 2 },
    calendar,
    pending: [],
    ...fields,
  };
}

function due(date, clientId) {
  return { date, client_id: String(clientId), client_name: `Cliente ${clientId}`, kind: "obligacion", description: "", status: "pendiente", client_status: "" };
}

const HEADING = ["#client-detail .client-detail-heading", "#client-detail .client-identity"];

// The user reads a detail to its end, in the box beside the list or down
// the page under it.
function readToTheEnd(page, aside) {
  return page.evaluate((id) => {
    const box = document.getElementById(id);
    box.scrollTop = box.scrollHeight;
    scrollTo(0, document.scrollingElement.scrollHeight);
  }, aside);
}

for (const viewport of SIZES) {
  test(`${size(viewport)}: a client picked from the list and from the agenda shows its name and identity, its box at its top`, async (t) => {
    const active = Array.from({ length: 60 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}`));
    const { page } = await openClients(t, {
      viewport,
      list: clientsReply({ active }),
      setup(b) {
        b.on("get_client_detail", (args) => clientDetail(args.clientId));
        b.answer("get_dashboard", dashboard([due("2026-03-10", 33), due("2026-03-10", 34)]));
      },
    });
    const opened = async (id) => {
      await page.locator("#client-detail h2", { hasText: new RegExp(`^Cliente ${id}$`) }).waitFor();
      await page.locator(`#client-detail-obligations .detail-obligation-row`).first().waitFor();
    };
    await page.click('tr[data-client-id="20"]');
    await opened(20);
    await readToTheEnd(page, "client-detail");
    // Round to the list, the next client by the keys.
    await page.locator('tr[data-client-id="20"]').focus();
    await page.keyboard.press("ArrowDown");
    await page.keyboard.press("Enter");
    await opened(21);
    await assertShowing(page, "picked from the list", HEADING);
    assert.equal(await page.locator("#client-detail").evaluate((box) => box.scrollTop), 0, "the detail's box at its top");

    await readToTheEnd(page, "client-detail");
    await showView(page, "principal");
    await page.click('#dashboard-day-details [data-client-id="33"]');
    await opened(33);
    await assertShowing(page, "picked from the agenda", HEADING);
    assert.equal(await page.locator("#client-detail").evaluate((box) => box.scrollTop), 0, "the detail's box at its top");
  });

  test(`${size(viewport)}: a calendar day picked by click or Enter, and the FIEL counter, show the agenda's heading and first item`, async (t) => {
    const { page } = await openClients(t, {
      view: "principal",
      viewport,
      setup(b) {
        b.answer(
          "get_dashboard",
          dashboard([due("2026-03-10", 1), due("2026-03-17", 3), due("2026-03-17", 4)], {
            fiel_expiring_clients: [{ clientId: 5, clientName: "Cliente 5", expirationDate: "2026-04-02" }],
          }),
        );
      },
    });
    await page.locator('#calendar-grid .has-events[data-date="2026-03-17"]').waitFor();
    const agenda = ["#dashboard-day-title", "#dashboard-day-details .dashboard-due-item"];
    const before = await scrolls(page);
    await page.click('#calendar-grid [data-date="2026-03-17"]');
    await page.locator("#dashboard-day-title", { hasText: "17 de marzo de 2026" }).waitFor();
    await assertShowing(page, "a day clicked", agenda);
    // Beside the calendar the agenda showed already: nothing moves.
    if (viewport.width > 980) assert.deepEqual(await scrolls(page), before, "the page stays where it was");

    await page.locator('#calendar-grid [data-date="2026-03-10"]').focus();
    await page.keyboard.press("Enter");
    await page.locator("#dashboard-day-title", { hasText: "10 de marzo de 2026" }).waitFor();
    await assertShowing(page, "a day picked by Enter", agenda);
    // The arrows go on from the day picked, brought back into sight.
    await page.keyboard.press("ArrowRight");
    await assertShowing(page, "the day the arrow reached", ['#calendar-grid [data-date="2026-03-11"]']);
    assert.equal(await page.evaluate(() => document.activeElement.dataset.date), "2026-03-11");

    await page.evaluate(() => scrollTo(0, 0));
    await page.click("#metric-fiel-card");
    await page.locator("#dashboard-day-title", { hasText: "FIELs por vencer" }).waitFor();
    await assertShowing(page, "the FIEL counter", agenda);
  });

  test(`${size(viewport)}: a user picked among 500 shows its password panel and the heading of its visible clients`, async (t) => {
    const users = Array.from({ length: 500 }, (_, i) => user(i + 1, `usuario${i + 1}`, i % 7 ? "usuario" : "administrador", [1, 2]));
    const { page } = await openConfiguration(t, {
      tab: "usuarios-panel",
      viewport,
      setup(b) {
        b.answer("get_users", users);
        b.answer("get_clients", clientsReply({ active: Array.from({ length: 40 }, (_, i) => clientRow(i + 1, `Cliente ${i + 1}`)) }));
      },
    });
    const list = page.locator("#users-list");
    await list.locator('[data-managed-user-id="1"]').waitFor();
    // Down the list to the user, as the wheel takes it there.
    const target = '#users-list [data-managed-user-id="400"]';
    for (let tries = 0; tries < 400 && !(await page.locator(target).count()); tries++) {
      await page.evaluate(() => {
        const box = document.getElementById("users-list");
        const scroller = box.scrollHeight > box.clientHeight + 1 ? box : document.scrollingElement;
        scroller.scrollTop += scroller.clientHeight / 2;
      });
      await scrollsEnded(page);
    }
    await page.click(target);
    await page.locator("#selected-user-name", { hasText: /^usuario400$/ }).waitFor();
    await assertShowing(page, "the user picked", [
      "#managed-user-password-panel h4",
      "#managed-user-password-panel .managed-user-line",
      "#user-clients-section h3",
      "#user-clients-section .help",
    ]);
  });

  test(`${size(viewport)}: an IVA contributor picked shows its workspace's heading`, async (t) => {
    const contributors = Array.from({ length: 40 }, (_, i) => ({
      id: i + 1, name: `Contribuyente ${i + 1}`, rfc: null, active: true, reviewed: true, currentBalanceCents: 1000 * (i + 1),
    }));
    const { page } = await openClients(t, {
      view: "iva-favor",
      viewport,
      setup(b) {
        b.answer("get_iva_favor", { contributors, declarations: [], balances: [] });
      },
    });
    const option = page.locator('#iva-contributor-list [data-iva-client-id="12"]');
    await option.scrollIntoViewIfNeeded();
    await option.click();
    await page.locator("#iva-selected-contributor", { hasText: "CONTRIBUYENTE 12" }).waitFor();
    await assertShowing(page, "the contributor picked", [".iva-workspace-heading"]);
  });
}

test("1280×900: an informative client picked shows its name and identity, its box at its top", async (t) => {
  const infoClient = (id) => ({ id, client_name: `Cliente ${id}`, rfc: null, status: "pendiente", obligations: [{}] });
  const { page } = await openClients(t, {
    view: "informativas",
    viewport: { width: 1280, height: 900 },
    setup(b) {
      b.answer("get_informative_clients", { protocol_version: 1, data_status: "ready", year: 2026, month: 3, active: [7, 8, 9].map(infoClient), inactive: [] });
      b.on("get_client_detail", (args) =>
        detailReply({
          client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }),
          informative: Array.from({ length: 40 }, (_, i) => obligation({ id: args.clientId * 100 + i, code: "DIOT_MENSUAL", name: `DIOT ${i + 1}`, informative: true })),
        }),
      );
    },
  });
  await page.click('tr[data-informative-client-id="7"]');
  await page.locator("#informative-detail h2", { hasText: "Cliente 7" }).waitFor();
  await readToTheEnd(page, "informative-detail");
  await page.click('tr[data-informative-client-id="8"]');
  await page.locator("#informative-detail h2", { hasText: "Cliente 8" }).waitFor();
  await assertShowing(page, "the client picked", ["#informative-detail .client-detail-heading", "#informative-detail .client-identity"]);
  assert.equal(await page.locator("#informative-detail").evaluate((box) => box.scrollTop), 0, "the detail's box at its top");
});

// Every date field of the page, where it is.
const DATE_FIELDS = [
  {
    where: "Pendientes' date for the agenda",
    field: "#pending-task-date",
    async open(t, viewport) {
      const open = Array.from({ length: 60 }, (_, i) => task(i + 1));
      return openClients(t, { view: "pendientes", viewport, setup: (b) => b.on("get_pending_tasks", (args) => (args.archived ? [] : open)) });
    },
  },
  {
    where: "the client form's FIEL date",
    field: "#client-fiel-date",
    async open(t, viewport) {
      const opened = await openClients(t, {
        viewport,
        setup(b) {
          b.answer("get_regimenes", { protocol_version: 1, data_status: "ready", items: [] });
          b.answer("get_obligaciones", { protocol_version: 1, data_status: "ready", items: [] });
        },
      });
      await opened.page.click("#new-client-button");
      return opened;
    },
  },
  {
    where: "an IVA balance's manual decrease",
    field: "#iva-manual-movement-form input[name=date]",
    async open(t, viewport) {
      const movements = Array.from({ length: 12 }, (_, i) => ({
        movementType: "acreditamiento", date: null, concept: null, exercise: 2026, month: (i % 12) + 1, amountCents: 100, appliedCents: 100,
        unappliedCents: 0, remainingCents: 5000, filingId: null,
      }));
      return openClients(t, {
        view: "iva-favor",
        viewport,
        setup(b) {
          b.answer("get_iva_favor", {
            contributors: [{ id: 2, name: "Comercial Norte", rfc: null, active: true, reviewed: true, currentBalanceCents: 5000 }],
            declarations: [{ id: 10, clientId: 2, exercise: 2026, month: 1, declarationType: "normal", selected: true }],
            balances: [{ clientId: 2, filingId: 10, exercise: 2026, month: 1, declaredCents: 9000, remainingCents: 5000, movements }],
          });
        },
      });
    },
  },
];

for (const viewport of SIZES) {
  test(`${size(viewport)}: Space in every date field scrolls nothing and leaves the field in sight`, async (t) => {
    for (const { where, field, open } of DATE_FIELDS) {
      const { page } = await open(t, viewport);
      const input = page.locator(field);
      await input.waitFor();
      await input.focus();
      await scrollsEnded(page);
      const before = await scrolls(page);
      await page.keyboard.press("Space");
      await page.keyboard.press("Space");
      await scrollsEnded(page);
      assert.deepEqual(await scrolls(page), before, `${where}: nothing scrolled`);
      assert.equal(await input.evaluate((element) => element === document.activeElement), true, `${where}: the field keeps the focus`);
      await assertShowing(page, `${where}: the field in sight`, [field]);
      await page.close();
    }
  });
}
