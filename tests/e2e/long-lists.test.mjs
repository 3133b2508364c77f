// Long lists of a large office in the real window, by keyboard and wheel as
// a person uses them (keys, clicks and wheel turns through the X server), at
// the program's own 800×600 and at 1280×900: the arrows from a row go to its
// neighbours wherever the list was wheeled, the list is one Tab stop between
// the filters and what follows, End reaches the list's last row, and Home and
// PageDown still do what they did.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { after, before, describe, it } from "node:test";

import { lastRows, officeRoutes } from "../../bench/support/office-routes.mjs";
import { startBackend } from "./lib/processes.mjs";
import { closeOffice, openOffice, windowId } from "./lib/office-session.mjs";
import { scrollSettled, taken, xClick, xKey, xWheel } from "./lib/x-input.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";

const run = promisify(execFile);
const today = new Date();
const PERIOD = { year: today.getFullYear(), month: today.getMonth() + 1 };
const SIZES = [
  { width: 800, height: 600 },
  { width: 1280, height: 900 },
];

let driver;
let backend;

before(async () => {
  driver = await Driver.start();
  const port = await freePort();
  backend = await startBackend(officeRoutes(port, PERIOD), { port, discovery: true });
});

after(async () => {
  await backend?.stop();
  await driver?.stop();
});

// Opens a view and waits for at least `count` rows of `rows`. A large
// office's list may take its command's whole time limit on a busy machine;
// the view is entered again (which loads again) while none came. What the
// view showed last goes into the failure, so that a failure says why.
async function enterView(session, view, rows, count) {
  const deadline = Date.now() + 90_000;
  let shown = null;
  const probe = async () => {
    shown = await session.execute(
      `const view = document.getElementById("view-" + arguments[0]);
       return { rows: document.querySelectorAll(arguments[1]).length, visible: Boolean(view?.classList.contains("is-visible")),
                lines: [...(view?.querySelectorAll(".count-chip, [role=status], [role=alert]") ?? [])].map((l) => l.textContent.trim()).filter(Boolean) };`,
      view, rows);
    return shown.rows >= count;
  };
  for (;;) {
    await session.click(`[data-dashboard-view="${view}"]`);
    try {
      await waitFor(`rows of ${view}`, probe, { timeout: 60_000 });
      return;
    } catch (err) {
      if (Date.now() > deadline) throw new Error(`${err.message}; the view showed ${JSON.stringify(shown)}`);
    }
  }
}

// What holds the focus: a client row's id, else the element's id or tag.
function focused(session) {
  return session.execute("const a = document.activeElement; return a?.dataset?.clientId ?? (a?.id || a?.tagName || null);");
}

// Whether an element lies within the window, whole.
function onScreen(session, selector) {
  return session.execute(
    `const el = document.querySelector(arguments[0]);
     if (!el) return false;
     const r = el.getBoundingClientRect();
     return r.height > 0 && r.top >= 0 && r.bottom <= innerHeight + 1;`,
    selector,
  );
}

// The Pendientes view at 800×600, the focus on its heading, where the keys
// scroll the page; closed again once `body` is done.
async function onPendientes(body) {
  const session = await openOffice(driver, { width: 800, height: 600 });
  try {
    await enterView(session, "pendientes", "#pending-active-list .pending-task-row", 1);
    await xClick(session, "#view-pendientes .page-header h1");
    await body(session);
  } finally {
    await closeOffice(session);
  }
}

describe("long lists by keyboard and wheel in the real window", () => {
  for (const size of SIZES) {
    it(`${size.width}×${size.height}: after a client row was clicked and the table wheeled far away, the arrows go to its neighbours, Shift+Tab goes on to the filters above the table and Tab comes back to the row`, async () => {
      const session = await openOffice(driver, size);
      try {
        const clientRows = "#active-clients-body tr[data-client-id]";
        await enterView(session, "contribuyentes", clientRows, 1);
        // Only the rows near what shows are drawn, and how many depends on
        // what lies above the table (at 800×600 it begins at the window's
        // foot): the table brought to the top draws a screen of them.
        await session.execute("document.querySelector('#active-clients-body').closest('table').scrollIntoView({ block: 'start' }); return null");
        await waitFor("a screen of client rows", () => session.execute("return document.querySelectorAll(arguments[0]).length >= 6", clientRows));
        const ids = await session.execute("return [...document.querySelectorAll(arguments[0])].slice(0, 6).map((r) => r.dataset.clientId)", clientRows);
        await xClick(session, `#active-clients-body tr[data-client-id="${ids[4]}"]`);
        assert.equal(await focused(session), ids[4]);
        await xWheel(session, 150);
        assert.equal(await session.execute(`return document.querySelector('#active-clients-body tr[data-client-id="${ids[1]}"]') === null`), true, "the rows near the one clicked were set aside");

        const seen = [];
        for (const name of ["Down", "Up", "Up", "shift+Tab", "Tab"]) {
          await xKey(session, name);
          seen.push(await focused(session));
        }
        assert.deepEqual(seen, [ids[5], ids[4], ids[3], "hide-presented-clients", ids[3]]);
        await scrollSettled(session);
        assert.equal(await onScreen(session, `#active-clients-body tr[data-client-id="${ids[3]}"]`), true, "the row come back to shows");
      } finally {
        await closeOffice(session);
      }
    });

    it(`${size.width}×${size.height}: End brings the last of 5,000 open tasks on screen, Home the first, and PageDown moves by about a screen with its rows drawn`, async () => {
      const session = await openOffice(driver, size);
      const rows = lastRows(PERIOD);
      const first = "#pending-active-list .pending-task-row";
      try {
        await enterView(session, "pendientes", first, 1);
        // The focus on the page itself, where the keys scroll it.
        await xClick(session, "#view-pendientes .page-header h1");
        await xKey(session, "End");
        await scrollSettled(session);
        const scrolled = () =>
          session.execute("return JSON.stringify([scrollY, document.scrollingElement.scrollHeight - innerHeight, document.querySelector(arguments[0])?.getBoundingClientRect().top ?? null])", rows.pendingTasks);
        assert.equal(await onScreen(session, rows.pendingTasks), true, `the last task shows after End: ${await scrolled()}`);
        const left = await session.execute("return document.scrollingElement.scrollHeight - innerHeight - scrollY");
        assert.ok(left <= 1, `${left} px short of the end`);

        await xKey(session, "Home");
        await scrollSettled(session);
        assert.equal(await session.execute("return scrollY"), 0, "Home");
        assert.equal(await onScreen(session, "#view-pendientes h1"), true);

        // Down to the list, then one page down: it moves and shows rows, no stand-in.
        await session.execute("document.querySelector(arguments[0]).scrollIntoView({ block: 'start' }); return null", first);
        await scrollSettled(session);
        const top = await session.execute("return scrollY");
        await xKey(session, "Next");
        await scrollSettled(session);
        const moved = (await session.execute("return scrollY")) - top;
        assert.ok(moved > size.height / 2 && moved <= size.height, `PageDown moved ${moved} px`);
        const shown = await session.execute(
          `return [...document.querySelectorAll("#pending-active-list > *")].filter((el) => {
             const r = el.getBoundingClientRect();
             return r.bottom > 0 && r.top < innerHeight;
           }).map((el) => el.classList.contains("list-spacer") ? "spacer" : "row")`,
        );
        assert.ok(shown.length > 0 && !shown.includes("spacer"), `what shows after PageDown: ${shown}`);
      } finally {
        await closeOffice(session);
      }
    });
  }

  it("800×600: End, then 120 ms later the page's scroll bar taken at its foot and dragged up 160 px: the view follows the thumb, well away from the end", () =>
    onPendientes(async (session) => {
      // Where the view was as the pointer went down.
      await session.execute(
        `addEventListener("pointerdown", () => (window.pressedAt = [scrollY, document.scrollingElement.scrollHeight - innerHeight]), { capture: true, once: true });
         return null;`,
      );
      // The scroll bar lies over the page's right edge: its foot, where the
      // thumb ends. One run of xdotool, so that the times are the user's.
      const [x, y] = await session.execute("return [innerWidth - 11, innerHeight - 12]");
      const id = await windowId();
      const drag = ["key", "--clearmodifiers", "End", "sleep", "0.12", "mousemove", "--window", id, String(x), String(y), "mousedown", "1"];
      for (let step = 1; step <= 8; step++) drag.push("sleep", "0.03", "mousemove", "--window", id, String(x), String(y - 20 * step));
      drag.push("mouseup", "1");
      await taken(session, "button", () => run("xdotool", drag), "End and the drag");
      await scrollSettled(session);
      const [top, room] = await session.execute("return [scrollY, document.scrollingElement.scrollHeight - innerHeight]");
      const pressed = await session.execute("return window.pressedAt ?? null");
      // The thumb left 160 px above the foot: some seven tenths of the way.
      const where = `${top} of ${room}, pressed at ${pressed}`;
      assert.ok(room - top > 10 * 600, `the view stayed at the end: ${where}`);
      assert.ok(top / room > 0.6 && top / room < 0.85, `the view is not where the thumb was left: ${where}`);
    }));

  it("800×600: End, then Home, End and six Page Ups: the task read at the end before lies as far below the view as the keys went from the end, though the open tasks above it came to measure more on Home's way, and is out of the document only more than a screen below", () =>
    onPendientes(async (session) => {
      const state = () => session.execute("return [scrollY, document.scrollingElement.scrollHeight - innerHeight]");
      // The open task at the top of what shows, or where the one of this id lies.
      const top = (id) =>
        session.execute(
          `const rows = [...document.querySelectorAll("#pending-active-list .pending-task-row")];
           const row = arguments[0] === null ? rows.find((r) => r.getBoundingClientRect().bottom > 1) : rows.find((r) => r.dataset.pendingTaskRow === arguments[0]);
           return row ? [row.dataset.pendingTaskRow, row.getBoundingClientRect().top] : null;`,
          id,
        );
      await xKey(session, "End");
      await scrollSettled(session);
      const [, endBefore] = await state();
      const [key, readTop] = await top(null);
      // Home draws the list's first rows, which may measure more than
      // counted: the end moves down, the rows at it with it.
      await xKey(session, "Home");
      await scrollSettled(session);
      await xKey(session, "End");
      await scrollSettled(session);
      const [, endAgain] = await state();
      for (let i = 0; i < 6; i++) {
        await xKey(session, "Prior");
        await scrollSettled(session);
      }
      const [scrolled, room] = await state();
      const fromEnd = room - scrolled;
      const now = await top(key);
      const where = `task ${key} at ${readTop}, the end moved ${endAgain - endBefore} px, the view ${fromEnd} px above it, the task at ${now?.[1] ?? "none"}`;
      if (now) assert.ok(Math.abs(now[1] - (readTop + fromEnd)) < 1, where);
      else assert.ok(readTop + fromEnd > 600, `gone from the document: ${where}`);
    }));
});
