// A seeded random run of what a user does to the long lists of a large
// office, in the real window (WebKitGTK, which keeps no row in place by
// itself): wheel turns both ways and keys through the X server, the scroll
// position jumped to as by the scroll bar, reloads with rows more or fewer
// (the view entered again, the backend answering the next of its replies),
// a window width that lays the rows out anew, and the archived tasks shown
// and hidden. After each step the row read has moved by just what the
// engine scrolled for the user (the page's own scroll writes only keep it in
// place), or stayed within a pixel where the content changed; nothing moves
// it afterwards; the focus stays where the user left it.
// Each run draws a new seed and replays those that once failed (see
// seedsOfRun); a failure names its seed: QUELVAR_SEED=<seed> runs that seed
// alone. bench/list-seeds.mjs --window runs many new seeds.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { after, before, describe, it } from "node:test";

import { clientRecord, pendingTasks } from "../../bench/support/office.mjs";
import { officeRoutes } from "../../bench/support/office-routes.mjs";
import { ownShare } from "../page/support/shares.mjs";
import { movesProbe, random, seedsOfRun } from "../page/support/user-moves.mjs";
import { closeOffice, openOffice, setWindowSize, windowId } from "./lib/office-session.mjs";
import { startBackend } from "./lib/processes.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";
import { scrollTrace } from "./lib/scroll-trace.mjs";
import { taken } from "./lib/x-input.mjs";

const run = promisify(execFile);
// QUELVAR_LIST_TRACE=1: a failing run prints what moved the lists in its
// last step (lib/scroll-trace.mjs).
const TRACE = Boolean(process.env.QUELVAR_LIST_TRACE);
const today = new Date();
const PERIOD = { year: today.getFullYear(), month: today.getMonth() + 1 };
const STEPS = 18;
// Seeds that found faults, with the steps they took ("plain": drawn before
// keys went to the lists' focused rows too, replayed as they were): End and
// then Up, a reload far down the inactive clients; jumps to the end short
// of it after reloads; a width change after End that moves the archived
// task read; a width change that moves the last active client read, its
// table laid out anew wholly above what shows; the wheel over the clients'
// box at its end, which scrolls the page; an End key's scroll cut short of
// the end by rows drawn shorter than counted; Home far from the top, the
// task read before a hundred thousand pixels out of sight; a width change
// at the end of the open tasks, laid out shorter than the scroll position,
// which the engine cut to the new end (1102985761, 1064507644), and End,
// Home, Next there, where the page took the view on to the end the End key's
// scroll found moved, which was taken for a scroll of its own (1102985761
// again); in the clients' box, the active clients' table gone wholly above
// what shows, its first rows holding the focus, drawn taller there at a new
// width, which pushed the inactive client read down (1064507644 again).
const SEEDS = seedsOfRun("long-list property (real window)", {
  kept: [
    [99, STEPS, "plain"],
    [11, 6, "plain"],
    [4711, 3, "plain"],
    [1095913751, 12],
    [22826162, 4],
    [169529091, 5],
    // End with the archived tasks shown below the open ones: their rows,
    // drawn from their first line, measured other than counted, and the
    // page took the view on to the end so moved; the engine's End scroll
    // went on to the end it set out for, 3 px short of it.
    [109471244, 17],
    [628638332, 13],
    [1102985761, 11],
    [1064507644, 13],
    // Home, End from the end of the open tasks: the task read is back where
    // it was, the list above it drawn and measured anew meanwhile.
    [1595309639, 17],
    // The archived tasks shown below the open ones, then a jump to the end:
    // the open tasks, read at the last frame, lay wholly above what showed;
    // their last rows, drawn then and taller than counted, pushed the end
    // down past the view.
    [282544117, 2],
    [1692193478, 7],
    // Home, End, Up from the end: the open tasks' first rows, drawn on the
    // way, measured taller than counted; the task read at the end lay
    // where it ended, and Up moved it by what Up scrolled, which the test
    // took for a move of the page's own. Once, under load, Up came as End's
    // scroll was still on its way: the engine took it from there, some
    // thousands of pixels above an end that had moved down by nearly as
    // many, and the task read, as far below, was gone from the document
    // after what the test counted a scroll of 536 px.
    [1292769642, 13],
    // Home in the list from a row near the end, then the archived tasks
    // hidden and a jump to the end: the rows drawn for the focus there
    // stayed drawn after it left for the first row, the jump came only to
    // them, and the page kept them in place as rows read while the rows
    // drawn about them pushed the end 22 px past the view.
    [1013235192, 18],
    // The open and archived tasks laid out side by side (1040 px) with the
    // view in the archived ones: the open list, above what showed until
    // then, came into sight beside them, and kept the line counted at the
    // top in place while its first rows measured other than counted: the
    // task read moved down 94 px.
    [1970561172, 13],
  ],
  steps: STEPS,
  fresh: 1,
});
// Replies of each list, one per load: the first as the office has it, each
// next with rows more or fewer somewhere.
const RELOADS = 12;

// The list as loaded one after another: rows taken out or put in (after a
// row of the same name, so that they sort beside it) at random places.
// Ids taken out by some reply: a row read may be one of them.
const removed = new Set();

function variants(rng, first, insert) {
  const all = [first];
  let rows = first;
  for (let i = 0; i < RELOADS; i++) {
    rows = [...rows];
    const at = rng.int(0, rows.length - 4);
    const count = rng.int(1, 3);
    if (rng.next() < 0.5) for (const row of rows.splice(at, count)) removed.add(String(row.id));
    else rows.splice(at + 1, 0, ...Array.from({ length: count }, (_, k) => insert(rows[at], 8_000_000 + i * 10 + k)));
    all.push(rows);
  }
  return all;
}

const VIEWS = {
  pendientes: {
    rows: "#pending-active-list .pending-task-row, #pending-archived-list .pending-task-row",
    key: "data-pending-task-row",
    scroller: null,
    first: "#pending-active-list .pending-task-row",
    kinds: ["wheel", "wheel", "keys", "keys", "jump", "reload", "width", "toggle"],
  },
  contribuyentes: {
    rows: "#active-clients-body tr[data-client-id], #inactive-clients-body tr[data-client-id]",
    key: "data-client-id",
    scroller: ".client-tables",
    first: "#active-clients-body tr[data-client-id]",
    kinds: ["wheel", "wheel", "wheel", "jump", "reload", "reload", "width"],
    // Keys go to the list's focused row: on the page they would scroll the
    // page, not the tables' box.
    listKeys: true,
  },
};

let driver;
let backend;

before(async () => {
  driver = await Driver.start();
});

// The fake backend of a seed's run: each list's loads drawn from the seed.
async function startOffice(seed) {
  const port = await freePort();
  const rng = random(seed);
  const routes = officeRoutes(port, PERIOD);
  const clients = Array.from({ length: 5000 }, (_, i) => clientRecord(i));
  const envelope = routes.find((r) => r.path === "/api/clientes").replies[0].json;
  const clientLoads = variants(rng, clients, (model, id) => ({ ...model, id, client_name: `${model.client_name} B` })).map((rows) => ({
    ...envelope,
    active: rows.filter((r) => r.active),
    inactive: rows.filter((r) => !r.active),
  }));
  const taskLoads = variants(rng, pendingTasks({ count: 5000, year: PERIOD.year }), (model, id) => ({ ...model, id }));
  for (const route of routes) {
    if (route.path === "/api/clientes") route.replies = clientLoads.map((json) => ({ status: 200, json }));
    if (route.path === "/api/pendientes?archived=false") route.replies = taskLoads.map((json) => ({ status: 200, json }));
  }
  return startBackend(routes, { port, discovery: true });
}

after(async () => {
  await driver?.stop();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

async function enterView(session, view, rows) {
  const deadline = Date.now() + 90_000;
  for (;;) {
    await session.click(`[data-dashboard-view="${view}"]`);
    try {
      await waitFor(`rows of ${view}`, () => session.execute("return document.querySelectorAll(arguments[0]).length > 0", rows), { timeout: 60_000 });
      return;
    } catch (err) {
      if (Date.now() > deadline) throw err;
    }
  }
}

const probe = (session, what, ...args) => session.execute(`return window.__moves[arguments[0]](...arguments[1]) ?? null;`, what, args);

// How far the top of what shows of the lists' own box lies below the box's
// top: the probe's tops are taken from the former, which stops at the
// window's edge. The wheel over a box at its end scrolls the page on (the
// engine's scroll chaining), taking the box and its rows up with it: by the
// user's own scroll, of the page rather than of the box; a row's top taken
// from the box's own top moves only as the box scrolls it.
function boxCut(session, scroller) {
  if (!scroller) return 0;
  return session.execute(
    `const box = document.querySelector(arguments[0]);
     if (!box || box.scrollHeight <= box.clientHeight + 1 || getComputedStyle(box).overflowY === "visible") return 0;
     const top = box.getBoundingClientRect().top + box.clientTop;
     return Math.max(0, top) - top;`,
    scroller,
  );
}

// Waits until the box has not scrolled for half a second: longer than any
// wait of the page's own, so that whatever it does after a scroll is done.
async function settled(session) {
  let last = null;
  let still = 0;
  await waitFor("the scroll to settle", async () => {
    const now = JSON.stringify(await probe(session, "state"));
    still = now === last ? still + 1 : 0;
    last = now;
    return still >= 5;
  });
}

// more: the choices drawn since keys went to the lists too; null for a seed
// replayed as it was drawn.
async function step(session, name, rng, more, log, seed) {
  const view = VIEWS[name];
  await probe(session, "show");
  await settled(session);
  const before = await probe(session, "state");
  const read = await probe(session, "read");
  const cutBefore = await boxCut(session, view.scroller);
  await probe(session, "written");
  if (TRACE) await session.execute("window.__dbg && (window.__dbg.length = 0); return null;");
  const kind = rng.pick(more && view.listKeys ? [...view.kinds, "keys"] : view.kinds);
  let what = kind;
  // A jump to the bottom: the view must then show the end.
  let toEnd = false;
  let focused = null;
  // "user": the row moves by what the engine scrolled for the user; "kept":
  // it stays; null: anywhere (a jump).
  let expected = "user";
  if (kind === "wheel") {
    const notches = (rng.next() < 0.5 ? -1 : 1) * rng.int(1, 4);
    what = `wheel ${notches}`;
    const [x, y] = await probe(session, "middle");
    await run("xdotool", ["mousemove", "--window", await windowId(), String(x), String(y)]);
    await taken(session, "wheel", () => run("xdotool", ["click", "--repeat", String(Math.abs(notches)), "--delay", "40", notches > 0 ? "5" : "4"]), what);
  } else if (kind === "keys") {
    // A few keys one after the other, as a person goes on from where the
    // first took them (End, then Up twice).
    const keys = Array.from({ length: rng.int(1, 3) }, () => rng.pick(["Up", "Up", "Down", "Prior", "Next", "Home", "End", "End"]));
    what = keys.join(", ");
    // On the page itself, where the keys scroll it; or in the row read,
    // where the list's own keys move the focus from row to row.
    focused = more && (view.listKeys || more.next() < 0.5) ? await probe(session, "focusRead") : null;
    // The list's own keys take the view to the row they reach: a jump.
    if (focused) {
      what += ` in the list from row ${focused}`;
      expected = null;
    }
    else await session.execute("document.activeElement?.blur(); return null;");
    for (const key of keys) {
      await taken(session, "key", () => run("xdotool", ["key", "--clearmodifiers", key]), key);
      await pause(rng.int(50, 250));
    }
  } else if (kind === "jump") {
    // The top, the end, the inactive clients or the archived tasks, anywhere.
    const fraction = rng.pick([0, 1, 0.9, rng.next(), rng.next()]);
    // Only the bottom itself is the end: a fraction that rounds to 1.000
    // leaves a few pixels of a list half a million high below.
    toEnd = fraction === 1;
    what = toEnd ? "jump to the end" : `jump to ${fraction.toFixed(3)}`;
    await probe(session, "drag", fraction);
    expected = null;
  } else if (kind === "reload") {
    what = "reload";
    const requests = backend.requests().length;
    await session.click(`[data-dashboard-view="${name}"]`);
    await waitFor("the reload", () => backend.requests().length > requests);
    expected = "kept";
  } else if (kind === "width") {
    const width = (await session.execute("return innerWidth")) === 800 ? 1040 : 800;
    what = `window ${width} wide`;
    await setWindowSize(session, { width, height: 600 });
    expected = "kept";
  } else if (kind === "toggle") {
    const shown = await session.execute("return !document.getElementById('pending-archived-list').hidden");
    what = shown ? "archived hidden" : "archived shown";
    await session.execute("const b = document.getElementById('toggle-pending-archived'); b.focus({ preventScroll: true }); b.click(); return null;");
    expected = shown && read && Number(read.key) >= 100_000 ? null : "kept";
  }
  log.push(what);
  await settled(session);
  const where = `seed ${seed}, ${name}: ${what}; the steps: ${log.join(" → ")}`;
  const after = await probe(session, "state");
  const written = await probe(session, "written");
  if (read && expected !== null) {
    const now = await probe(session, "top", read.key);
    // End goes to the end: a scroll the page wrote on the way there (after
    // an end that moved as the rows drawn measured other than counted) is
    // part of the user's own, when the view came to the end.
    const toEnd = kind === "keys" && !focused && what.split(", ").at(-1) === "End" && after.room - after.scrollTop <= 1;
    const wanted = expected === "kept" ? 0 : after.scrollTop - before.scrollTop - (toEnd ? 0 : written);
    // A row the user's own scroll took further than a screen, out of
    // sight, is read no more: where it lies then depends on the rows drawn
    // since (the first ones of a list reached at its top give back what its
    // stand-in took up of heights counted wrong, and the rows below go down
    // by that), unless the page wrote a scroll of its own.
    const away = Math.abs(wanted) > before.height && Math.abs(written) < 1 && now !== null && Math.abs(now) >= after.height;
    // Keys after End from the end: the rows read there lie where they
    // ended, and the keys after End go on from that end.
    const keysFromEnd = kind === "keys" && !focused && what.split(", ").includes("End") && before.room - before.scrollTop <= 1;
    if (now !== null && !away) {
      const moved = read.top + cutBefore - (now + (await boxCut(session, view.scroller)));
      const pinned = expected === "kept" && ((after.scrollTop <= 1 && moved > 0) || (after.room - after.scrollTop <= 1 && moved < 0));
      // From the end, away further than a screen and back to it (Home,
      // End): the rows at the end lie where they ended, whatever the list
      // above them came to measure while they were out of sight (its first
      // rows drawn on the way, say, which it counted shorter).
      const backAtEnd = Math.abs(wanted) > before.height && before.room - before.scrollTop <= 1 && after.room - after.scrollTop <= 1 && Math.abs(moved) < 1;
      // So with keys after End that scroll on from that end (Home, End,
      // Up): the rows there move by what those keys scrolled from the end.
      const fromEnd = keysFromEnd && Math.abs(moved + (after.room - after.scrollTop)) < 1;
      assert.ok(pinned || backAtEnd || fromEnd || Math.abs(moved - wanted) < 1, `${where}: row ${read.key} moved up ${moved}, the user's own scroll ${wanted}`);
    } else if (now === null && !removed.has(read.key) && !focused) {
      // Out of the document only by a scroll of the user's own further
      // than a screen: the page's own moves keep it in place. With keys
      // after End from the end, the row read there lies as far below the
      // view as the keys left it above the end, however far the end moved
      // on the way: a key pressed as End's scroll is on its way the engine
      // takes from where that scroll has got.
      const belowEnd = keysFromEnd && read.top + (after.room - after.scrollTop) > after.height;
      assert.ok(Math.abs(wanted) > before.height || belowEnd, `${where}: row ${read.key} read before is gone, the user's own scroll ${wanted}, the view ${after.room - after.scrollTop} px above the end`);
    }
  }
  const last = what.split(" in the list")[0].split(", ").at(-1);
  if (focused) {
    // The list's own keys: the focus went on in the list, to a row that
    // shows whole; Home and End to its first and last row.
    const row = await probe(session, "focusedRow");
    assert.ok(row, `${where}: the focus left the list's rows`);
    assert.ok(row.whole, `${where}: the focused row ${row.key} does not show whole`);
    if (last === "Home") assert.ok(row.first, `${where}: row ${row.key} is not the list's first`);
    if (last === "End") assert.ok(row.last, `${where}: row ${row.key} is not the list's last`);
  } else {
    if (kind === "keys" && last === "Home") assert.ok(after.scrollTop <= 1, `${where}: at the top`);
    if ((kind === "keys" && last === "End") || toEnd) assert.ok(after.room - after.scrollTop <= 1, `${where}: at the end (${after.scrollTop} of ${after.room})`);
    // Where the user's own click or key put it, else where it was.
    const focus = { keys: "body", toggle: "#toggle-pending-archived", reload: "BUTTON" }[kind] ?? before.focus;
    assert.equal(after.focus, focus, `${where}: the focus`);
  }
}

// Each seed in each view starts a program and backend of its own, so that
// ctest deals the seeds out over several entries (../page/support/shares.mjs):
// a seed costs its steps and the start of its program, about 1.5 s each
// in a full run of the suite; one entry takes at most 90 of them (under 3
// minutes then).
const SHARE = ownShare(SEEDS, { cost: ({ steps }) => steps + 6, most: 90, file: "tests/e2e/long-list-property.test.mjs" });

describe("long lists in the real window move only by the user's own amounts", () => {
  for (const { seed, steps, plain } of SHARE) {
    for (const name of Object.keys(VIEWS)) {
      it(`seed ${seed}, ${name}: a seeded run of wheel, keys, jumps, reloads, widths and lists shown and hidden`, async () => {
        removed.clear();
        backend = await startOffice(seed);
        const rng = random(seed + name.length);
        const more = plain ? null : random((seed + name.length) ^ 0x5eed);
        const log = [];
        // The backend stops whatever fails, the program's start too: one
        // left running kept the entry from ever ending.
        let session = null;
        try {
          session = await openOffice(driver, { width: 800, height: 600 });
          await enterView(session, name, VIEWS[name].first);
          if (TRACE) await session.execute(`(${scrollTrace})(); return null;`);
          await session.execute(`(${movesProbe})(arguments[0]); return null;`, VIEWS[name]);
          for (let i = 0; i < steps; i++) await step(session, name, rng, more, log, seed);
        } catch (error) {
          console.error(`long-list property run failed in the real window: view ${name}, QUELVAR_SEED=${seed}`);
          if (TRACE && session) console.error((await session.execute("return window.__dbg ?? []").catch(() => [])).join("\n"));
          throw error;
        } finally {
          if (session) await closeOffice(session);
          await backend.stop();
        }
      });
    }
  }
});
