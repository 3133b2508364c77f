// A large office (5,000 clients) in the program's own window, at 800×600 and
// at 1280×900, with real clicks, keys and wheel: what the user picks shows
// where the user is, the wheel scrolls what is under it, the month tabs go by
// keyboard, the client table is one Tab stop on the way to the detail, the
// IVA manual decrease form keeps its fields apart and whole, the IVA
// balance's amounts read whole, and an empty date looks empty.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { officeRoutes } from "../../bench/support/office-routes.mjs";
import { clientName, clientsReply, dashboardReply, informativeReply } from "../../bench/support/office.mjs";
import { dayAgenda } from "../../src/ui/page/js/views/principal/principal-model.js";
import { readPng } from "./lib/png.mjs";
import { QUELVAR, startBackend, wheelAt } from "./lib/processes.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";

const today = new Date();
const YEAR = today.getFullYear();
const MONTH = today.getMonth() + 1;
const SIZES = [
  [800, 600],
  [1280, 900],
];
const KEY = {
  left: "\uE012",
  right: "\uE014",
  up: "\uE013",
  down: "\uE015",
  home: "\uE011",
  end: "\uE010",
  pageUp: "\uE00E",
  pageDown: "\uE00F",
  tab: "\uE004",
  enter: "\uE007",
};

// The clients whose detail answers: the first active ones, and the first
// client of the agenda's day.
const [TABLE_CLIENT, INFORMATIVE_CLIENT] = clientsReply({ year: YEAR, month: MONTH, count: 12 }).active.map((client) => client.id);
const AGENDA_DAY = `${YEAR}-${String(MONTH).padStart(2, "0")}-03`;
const AGENDA_CLIENT = Number(
  dayAgenda(dashboardReply({ year: YEAR, month: MONTH, entries: 5000, clients: 5000 }), AGENDA_DAY).items[0].clientId,
);
const nameOf = (id) => clientName(id - 1);

let driver;
let backend;
let session;

before(async () => {
  const port = await freePort();
  const detailIds = [TABLE_CLIENT, INFORMATIVE_CLIENT, AGENDA_CLIENT];
  // The other months of the year answer a few clients each, as their own month.
  const json = (path, body) => ({ method: "GET", path, replies: [{ status: 200, json: body }] });
  const months = Array.from({ length: 12 }, (_, i) => i + 1).filter((month) => month !== MONTH);
  const otherMonths = months.flatMap((month) => [
    json(`/api/clientes?year=${YEAR}&month=${month}`, clientsReply({ year: YEAR, month, count: 20 })),
    json(`/api/declaraciones-informativas?year=${YEAR}&month=${month}`, informativeReply({ year: YEAR, month, count: 20 })),
  ]);
  backend = await startBackend([...otherMonths, ...officeRoutes(port, { year: YEAR, month: MONTH, detailIds })], { port, discovery: true });
  driver = await Driver.start();
  session = await driver.newSession(QUELVAR, ["--automation"]);
  // A list of thousands laid out on a loaded machine keeps a script waiting.
  await session.cmd("POST", "/timeouts", { script: 120000 });
  await waitFor("the sign-in form", () => session.visible("authentication-form"), { timeout: 60000 });
  await session.type("#authentication-username", "admin");
  await session.type("#authentication-password", "secreto1");
  await session.click("#authentication-submit");
  await waitFor("the shell", () => session.visible("dashboard-screen"), { timeout: 60000 });
});

after(async () => {
  if (session) {
    await session.execute("localStorage.clear(); return null;").catch(() => {});
    await session.closeWindow().catch(() => {});
    await session.end();
  }
  await driver?.stop();
  await backend?.stop();
});

async function resize(width, height) {
  await session.cmd("POST", "/window/rect", { width, height });
  await waitFor(`a window of ${width}×${height}`, async () => {
    const [w, h] = await session.execute("return [innerWidth, innerHeight]");
    return w === width && h === height;
  });
}

// Resolves once the document has gone a while without a change: a list
// still drawing the answer of its load would replace the rows clicked.
// A document that keeps changing fails the wait, as any wait for a
// condition past its limit.
async function quiet() {
  await session.execute(
    `window.__lastChange = performance.now();
     window.__changes?.disconnect();
     window.__changes = new MutationObserver(() => (window.__lastChange = performance.now()));
     window.__changes.observe(document.body, { childList: true, subtree: true, attributes: true });
     return null;`,
  );
  await waitFor("the document to go 400 ms without a change", () => session.execute("return performance.now() - window.__lastChange >= 400"), { timeout: 60_000, interval: 50 });
  await session.execute("window.__changes.disconnect(); return null;");
}

// The view entered and, when it loads on entering, its answer in: rows
// `ready` drawn anew, or, for a view whose answer may bring what it already
// shows (`kept`: the page then leaves its nodes as they are), the backend
// asked again and the rows there. Only such a view: another's old rows,
// still shown while its answer is on its way, would be clicked as the
// answer replaces them.
async function openView(view, ready, loads = true, kept = false) {
  const gets = () => backend.requests().filter((r) => r.method === "GET").length;
  const asked = gets();
  await session.execute("window.__drawnBefore = new WeakSet(document.querySelectorAll(arguments[0])); return null;", ready);
  await session.click(`[data-dashboard-view="${view}"]`);
  await waitFor(
    `the ${view} view`,
    async () => {
      const [shown, anew] = await session.execute(
        "const rows = [...document.querySelectorAll(arguments[0])]; return [rows.length > 0, rows.some((el) => !window.__drawnBefore.has(el))];",
        ready,
      );
      if (!loads || anew) return shown;
      return kept && shown && gets() > asked;
    },
    { timeout: 60000 },
  );
  await quiet();
}

// Where the element lies against the window: "on screen", or where it is.
function placeOf(selector) {
  return session.execute(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return box.top >= 0 && box.bottom <= innerHeight ? "on screen" : "at " + Math.round(box.top) + " of " + innerHeight;`,
    selector,
  );
}

function headingShows(selector, text) {
  return waitFor(`the heading ${text}`, async () => (await session.execute("return document.querySelector(arguments[0])?.textContent ?? null", selector)) === text, {
    timeout: 60000,
  });
}

describe("a large office in the program's window", () => {
  for (const [width, height] of SIZES) {
    it(`at ${width}×${height} a client picked in the table or from Principal's agenda, and an informative client, show their detail on screen`, async () => {
      await resize(width, height);
      await openView("contribuyentes", "#active-clients-body tr[data-client-id]");
      await session.click(`#active-clients-body tr[data-client-id="${TABLE_CLIENT}"]`);
      await headingShows("#client-detail h2", nameOf(TABLE_CLIENT));
      assert.equal(await placeOf("#client-detail h2"), "on screen", "the detail of the row clicked");

      await openView("principal", `[data-date="${AGENDA_DAY}"]`, false);
      await session.click(`[data-date="${AGENDA_DAY}"]`);
      const item = `button.dashboard-due-item[data-client-id="${AGENDA_CLIENT}"]`;
      await waitFor("the agenda of the day", () => session.execute("return document.querySelector(arguments[0]) !== null", item));
      await session.click(item);
      await headingShows("#client-detail h2", nameOf(AGENDA_CLIENT));
      assert.equal(await placeOf("#client-detail h2"), "on screen", "the detail of the client picked from the agenda");

      await openView("informativas", "#informative-clients-body tr[data-informative-client-id]");
      await session.click(`#informative-clients-body tr[data-informative-client-id="${INFORMATIVE_CLIENT}"]`);
      await headingShows("#informative-detail h2", nameOf(INFORMATIVE_CLIENT));
      assert.equal(await placeOf("#informative-detail h2"), "on screen", "the informative detail");
    });
  }

  it("at 1280×900 the wheel over a client's detail scrolls the detail once the page's header is out of the way", async () => {
    await resize(1280, 900);
    await openView("contribuyentes", "#active-clients-body tr[data-client-id]");
    await session.click(`#active-clients-body tr[data-client-id="${TABLE_CLIENT}"]`);
    await headingShows("#client-detail h2", nameOf(TABLE_CLIENT));
    await session.execute("scrollTo(0, 0); return null;");
    const [x, y] = await session.execute(
      "const box = document.getElementById('client-detail').getBoundingClientRect(); return [box.left + box.width / 2, box.top + box.height / 2];",
    );
    await wheelAt(x, y, 5);
    const moved = await session.execute("return [scrollY, document.getElementById('client-detail').scrollTop]");
    assert.ok(moved[1] > 0, `five turns of the wheel moved the page to ${moved[0]} and left the detail where it was`);
  });

  it("the month tabs of Contribuyentes and Decl. informativas go by the arrow keys, Home and End", async () => {
    await resize(1280, 900);
    const previous = MONTH === 1 ? 12 : MONTH - 1;
    const views = [
      ["contribuyentes", "data-client-month", "/api/clientes"],
      ["informativas", "data-informative-month", "/api/declaraciones-informativas"],
    ];
    try {
      for (const [view, attribute, path] of views) {
        await openView(view, view === "contribuyentes" ? "#active-clients-body tr" : "#informative-clients-body tr");
        const chosen = () =>
          session.execute(
            `const tab = document.querySelector('[' + arguments[0] + '][aria-selected="true"]');
             return [Number(tab.getAttribute(arguments[0])), document.activeElement === tab];`,
            attribute,
          );
        const asked = () => backend.requests().filter((r) => r.target.startsWith(`${path}?`)).map((r) => Number(new URL(r.target, "http://x").searchParams.get("month")));
        await session.execute("document.querySelector(arguments[0]).focus(); return null;", `[${attribute}="${MONTH}"]`);
        const before = asked().length;
        for (const [key, month] of [
          [KEY.left, previous],
          [KEY.end, 12],
          [KEY.home, 1],
          [KEY.right, 2],
        ]) {
          await session.pressKeys(key);
          await waitFor(`${view}: month ${month}`, async () => (await chosen())[0] === month);
          assert.deepEqual(await chosen(), [month, true], `${view}: the month chosen has the focus`);
        }
        await waitFor(`${view}: the months asked for`, () => asked().length >= before + 4);
        assert.deepEqual(asked().slice(before), [previous, 12, 1, 2]);
      }
    } finally {
      // Back to this month in both views, for the tests that share the window.
      for (const [view, attribute] of views) {
        await openView(view, `[${attribute}="${MONTH}"]`, false);
        await session.click(`[${attribute}="${MONTH}"]`);
      }
    }
  });

  for (const [width, height] of SIZES) {
    it(`at ${width}×${height} by keyboard alone: Tab from the filters enters the client table at the row of the client shown, or its first, wherever the table was scrolled; from a row opened with Enter a few Tab presses reach "Editar"`, async () => {
      await resize(width, height);
      await openView("contribuyentes", "#active-clients-body tr[data-client-id]");
      const focused = () =>
        session.execute("const a = document.activeElement; return a?.dataset?.clientId ?? a?.dataset?.credential ?? (a?.id || a?.tagName || null);");
      // The table from its top: its first two rows.
      const scrollTable = (by) =>
        session.execute(
          `let box = document.getElementById("active-clients-body");
           while (box && box !== document.body && !(getComputedStyle(box).overflowY !== "visible" && box.scrollHeight > box.clientHeight + 1)) box = box.parentElement;
           const scroller = box && box !== document.body ? box : document.scrollingElement;
           scroller.scrollTop = arguments[0] === null ? 0 : scroller.scrollTop + document.getElementById("active-clients-body").getBoundingClientRect().top + arguments[0];
           return null;`,
          by,
        );
      await scrollTable(null);
      await quiet();
      const [first, second] = await session.execute("return [...document.querySelectorAll('#active-clients-body tr[data-client-id]')].slice(0, 2).map((row) => row.dataset.clientId)");
      // The second row's client shown, so that entering at the row shown
      // differs from entering at the first.
      await session.click(`#active-clients-body tr[data-client-id="${second}"]`);
      await headingShows("#client-detail h2", nameOf(Number(second)));
      // The focus off the table: the row holding it, and its neighbours,
      // would stay drawn however far the table is scrolled.
      await session.execute("document.getElementById('hide-presented-clients').focus(); return null;");
      await quiet();
      const shown = second;
      // Far down the table, about row 1,500, then the focus on the last filter.
      await scrollTable(70000);
      await quiet();
      assert.equal(await session.execute("return document.querySelector(arguments[0]) === null", `#active-clients-body tr[data-client-id="${first}"]`), true, "the first rows are set aside");
      await session.execute("document.getElementById('hide-presented-clients').focus(); return null;");
      await session.pressKeys(KEY.tab);
      await quiet();
      assert.equal(await focused(), shown, "Tab from the filters");
      assert.equal(await placeOf(`#active-clients-body tr[data-client-id="${shown}"]`), "on screen");

      await session.pressKeys(KEY.home);
      assert.equal(await focused(), first, "Home");
      await session.pressKeys(KEY.down);
      assert.equal(await focused(), second, "the arrow down");
      await session.pressKeys(KEY.up);
      assert.equal(await focused(), first, "the arrow up");
      // Where the focused row stands in the whole table (the rows drawn are a
      // window of it), and whether it shows, give or take the fraction of a
      // pixel that layout rounds.
      const standing = () =>
        session.execute(
          `const row = document.activeElement.closest("#active-clients-body tr[data-client-id]");
           if (!row) return null;
           const box = row.getBoundingClientRect();
           return { at: Number(row.getAttribute("aria-rowindex")), of: Number(row.closest("table").getAttribute("aria-rowcount")),
                    shows: box.top >= -1 && box.bottom <= innerHeight + 1 };`,
        );
      const top = await standing();
      await session.pressKeys(KEY.pageDown);
      const paged = await standing();
      assert.ok(paged && paged.at > top.at + 2 && paged.shows, `Page Down from row ${top.at} went to ${JSON.stringify(paged)}`);
      await session.pressKeys(KEY.pageUp);
      assert.equal(await focused(), first, "Page Up");
      await session.pressKeys(KEY.end);
      const end = await standing();
      assert.ok(end && end.at === end.of && end.of > 1000 && end.shows, `End went to ${JSON.stringify(end)}`);
      await session.pressKeys(KEY.home);
      assert.equal(await focused(), first, "Home from the end");
      await session.pressKeys(KEY.enter);
      await headingShows("#client-detail h2", nameOf(Number(first)));
      // The detail drawn whole, its long obligation list included.
      await quiet();
      const path = [];
      while (path.at(-1) !== "edit-client-button" && path.length < 8) {
        await session.pressKeys(KEY.tab);
        path.push(await focused());
      }
      assert.equal(path.at(-1), "edit-client-button", `Tab from the row went through ${path.join(", ")}`);
      assert.ok(path.length <= 4, `"Editar" after ${path.length} Tab presses: ${path.join(", ")}`);
      assert.equal(await placeOf("#edit-client-button"), "on screen", '"Editar" shows once it has the focus');
    });
  }

  for (const [width, height] of SIZES) {
    it(`at ${width}×${height} the IVA manual decrease form keeps its fields apart and whole, and the count stays on one line`, async () => {
      await resize(width, height);
      await openView("iva-favor", "#iva-manual-movement-form", true, true);
      await session.execute("document.getElementById('iva-manual-movement-form').scrollIntoView({ block: 'center' }); return null;");
      const layout = await session.execute(`
        const form = document.getElementById("iva-manual-movement-form");
        const parts = [...form.querySelectorAll("input[name], button[type='submit']")].map((el) => [el.name || "button", el]);
        const labels = [...form.querySelectorAll("label > span")].map((span) => {
          const range = document.createRange();
          range.selectNodeContents(span);
          return [span.textContent, range.getBoundingClientRect()];
        });
        const boxes = [...parts.map(([name, el]) => [name, el.getBoundingClientRect()]), ...labels];
        const overlaps = [];
        for (let i = 0; i < boxes.length; i++) {
          for (let j = i + 1; j < boxes.length; j++) {
            const [a, b] = [boxes[i][1], boxes[j][1]];
            const w = Math.min(a.right, b.right) - Math.max(a.left, b.left);
            const h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
            if (w > 0.5 && h > 0.5) overlaps.push(boxes[i][0] + " / " + boxes[j][0]);
          }
        }
        // A click in the middle of each field reaches that field.
        const missed = parts
          .filter(([, el]) => {
            const box = el.getBoundingClientRect();
            const hit = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
            return !(hit === el || el.contains(hit));
          })
          .map(([name]) => name);
        // The date field has room for its whole date, as es-MX writes it.
        const date = form.elements.date;
        const style = getComputedStyle(date);
        const probe = document.createElement("span");
        probe.style.cssText = "position: absolute; white-space: pre; font: " + style.font + "; letter-spacing: " + style.letterSpacing;
        probe.textContent = new Date(date.value + "T12:00:00").toLocaleDateString("es-MX", { day: "2-digit", month: "2-digit", year: "numeric" });
        document.body.append(probe);
        const frame = ["paddingLeft", "paddingRight", "borderLeftWidth", "borderRightWidth"].reduce((sum, side) => sum + parseFloat(style[side]), 0);
        const room = [Math.round(date.getBoundingClientRect().width), Math.ceil(probe.getBoundingClientRect().width + frame)];
        probe.remove();
        const chip = document.createRange();
        chip.selectNodeContents(document.getElementById("iva-contributor-count"));
        return { overlaps, missed, dateWhole: room[0] >= room[1] ? true : room, chipLines: chip.getClientRects().length };
      `);
      assert.deepEqual(layout, { overlaps: [], missed: [], dateWhole: true, chipLines: 1 });
    });
  }

  for (const [width, height] of SIZES) {
    it(`at ${width}×${height} every amount of an IVA balance's detail reads whole, without a sideways scroll`, async () => {
      await resize(width, height);
      await openView("iva-favor", "#iva-period-detail .iva-history-row", true, true);
      const found = await session.execute(`
        const detail = document.getElementById("iva-period-detail");
        const amounts = [...detail.querySelectorAll(".iva-amount, .iva-declared strong")];
        const clipped = amounts
          .filter((amount) => {
            const box = amount.getBoundingClientRect();
            if (amount.scrollWidth > amount.clientWidth || box.right > innerWidth) return true;
            for (let parent = amount.parentElement; parent; parent = parent.parentElement) {
              if (getComputedStyle(parent).overflowX === "visible") continue;
              const frame = parent.getBoundingClientRect();
              if (box.left < frame.left - 0.5 || box.right > frame.left + parent.clientWidth + 0.5) return true;
            }
            return false;
          })
          .map((amount) => amount.textContent);
        const scrollers = [...detail.querySelectorAll("*")]
          .filter((el) => el.scrollWidth > el.clientWidth + 0.5 && getComputedStyle(el).overflowX !== "visible")
          .map((el) => el.className || el.tagName);
        return { some: amounts.length > 2, clipped, scrollers };
      `);
      assert.deepEqual(found, { some: true, clipped: [], scrollers: [] });
    });
  }

  // Dark pixels inside a field, clear of its frame, in a screenshot of the window.
  async function inkInside(id) {
    const box = await session.execute(
      `const box = document.getElementById(arguments[0]).getBoundingClientRect();
       return { top: box.top + 4, bottom: box.bottom - 4, left: box.left + 4, right: box.right - 4, width: innerWidth };`,
      id,
    );
    const image = readPng(await session.screenshot());
    const scale = image.width / box.width;
    let ink = 0;
    for (let y = Math.ceil(box.top * scale); y < Math.floor(box.bottom * scale); y++) {
      for (let x = Math.ceil(box.left * scale); x < Math.floor(box.right * scale); x++) {
        const [r, g, b] = image.pixel(x, y);
        if (r + g + b < 3 * 150) ink++;
      }
    }
    return ink;
  }

  it("an empty FIEL date looks empty in the read-only informative form, in each palette", async () => {
    await resize(800, 600);
    await openView("informativas", "#informative-clients-body tr[data-informative-client-id]");
    await session.click(`#informative-clients-body tr[data-informative-client-id="${INFORMATIVE_CLIENT}"]`);
    await headingShows("#informative-detail h2", nameOf(INFORMATIVE_CLIENT));
    await session.execute("document.querySelector('#informative-detail .informative-edit-button').click(); return null;");
    await waitFor("the informative form filled in", async () =>
      (await session.execute("return document.getElementById('client-name').value")) === nameOf(INFORMATIVE_CLIENT),
    );
    try {
      for (const palette of ["cafe", "verde", "rojo"]) {
        await session.execute("document.documentElement.dataset.theme = arguments[0]; document.getElementById('client-fiel-date').scrollIntoView({ block: 'center' }); return null;", palette);
        // The window's snapshot can be a frame from before the form was
        // filled and scrolled: for over 5 s after the form opened, seen on a
        // quiet machine. The field is read again from fresh frames for a
        // while, and only ink that stays is a fault.
        let ink = 0;
        for (const deadline = Date.now() + 20_000; ; ) {
          await new Promise((resolve) => setTimeout(resolve, 300));
          ink = await inkInside("client-fiel-date");
          if (ink === 0 || Date.now() > deadline) break;
        }
        assert.equal(ink, 0, `${palette}: the empty date field shows text`);
      }
    } finally {
      await session.execute("document.documentElement.dataset.theme = 'cafe'; document.getElementById('cancel-client-button').click(); return null;");
    }
  });
});
