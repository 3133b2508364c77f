// A seeded random run of what a user does to long lists (wheel and touchpad
// steps both ways, arrow and Page keys, Home and End, the scroll bar dragged,
// reloads with rows more or fewer above and below, a window width that lays
// the rows out anew, the second list shown and hidden). After each step the
// view has moved by the user's own amount (a correction keeps the row read
// within a pixel of where it was), stays there afterwards, and the focus
// and the marked row are where the user left them; keys sent to a list's
// focused row move the focus to a row that shows whole.
// Each run draws new seeds and replays the seeds that once failed (see
// seedsOfRun); a failure names its seed: QUELVAR_SEED=<seed> runs that seed
// alone. bench/list-seeds.mjs runs many new seeds outside the suite.
import assert from "node:assert/strict";
import { test } from "node:test";
import { callOperation, clientRow, clientsReply, detailReply, identity, openClients, task } from "./support/clients-fixture.mjs";
import { frames } from "./support/long-list.mjs";
import { waitUntil } from "./support/harness.mjs";
import { keysEnded, movesProbe, NO_ANCHORING, random, scrollsEnded, seedsOfRun } from "./support/user-moves.mjs";
import { ownShare } from "./support/shares.mjs";

const STEPS = 16;
// Seeds that once failed, with the steps they took to fail; "plain": drawn
// before key steps held several keys and went to the lists too, and replayed
// as they were then.
const KEPT = [
  [7, STEPS, "plain"],
  [4242, STEPS, "plain"],
  [29, STEPS, "plain"],
  // End stopping short of the end: the mean height counted for rows not
  // drawn yet changed on the way.
  [5150, 8, "plain"],
  // Under load, at times, End a few pixels short of the end
  // (Contribuyentes: "at the end (285288 of 285307)").
  [11, STEPS, "plain"],
  [491956, STEPS, "plain"],
  [119531, STEPS, "plain"],
  // End short of the end (Pendientes); a width change, then a reload with
  // rows added below, moving the row read (Contribuyentes, Pendientes).
  [90210, STEPS, "plain"],
  [704764, STEPS, "plain"],
  // End, then ArrowUp, after a width change: rows measured shorter on the
  // way took the end up past where the arrow went. Later, under load, the
  // same where those rows were the first of the inactive clients, drawn
  // from their first line with no stand-in above them to take it up; and
  // with the keys a frame apart, the same where the page had taken the view
  // on to the end so moved before ArrowUp came.
  [671896169, 3],
  [1087850288, 7],
  // A width change across the breakpoint where the open and archived tasks
  // stand side by side, and one right after a key that scrolled nothing.
  [2118269823, 15],
  [495009979, 9],
  // The row read crept by parts of a pixel at each correction, past one
  // pixel over the two fills of the presented clients hidden and shown.
  [1261331583, 13],
  // A width change with the view at the end of the archived tasks: laid
  // out anew, that list lay wholly above what showed before it drew again,
  // and was taken for a list not read: the view went to the end.
  [958015355, 14],
  // The presented clients hidden and shown again far down: each fill took
  // its correction up in a stand-in whose height, read back from its style,
  // came rounded to six digits; the row read crept by a pixel and more.
  [401957951, 8],
  [20810412, 10],
  // On a busy machine, the engine's scroll for keys began or paused for
  // more frames than the wait for scrolls to stop counted: the rest of it
  // was taken for the page's own, moving the view afterwards or by more
  // than the keys (End, then Page Up twice; Up, then Page Down).
  [722118368, STEPS],
  [1401938536, STEPS],
  [1279396846, 15],
  // End, then Up, at times back at the end on a busy machine.
  [912228732, 15],
  // Under load, once, End, then Page Up back at the end with the end moved
  // on the way or a scroll written (Pendientes).
  [1358632726, 12],
  // The view at the end of the open tasks (scroll bar to 1.000), a reload
  // with two tasks fewer above the row read: the page wrote the view 7.4 px
  // up, off the end, and the row read moved down.
  [624669015, 11],
  // A reload with clients more above the row read, the active clients
  // wholly above what showed: filled anew, their list was drawn where the
  // view was before the rows below were put back in place, took a row of
  // its own for the one read, and the next frame kept that one rather than
  // the row read below: it moved down by tens to hundreds of pixels.
  [818359102, 13],
  [300127721, 16],
  // The scroll bar dragged to the bottom from a few hundred pixels above
  // it: the last row, drawn only then, measured taller than counted and
  // the end went on 67 px past the view.
  [53313373, 13],
  // The archived tasks shown beside the open ones far down: counted short,
  // their list lay wholly above what showed; drawn, it grew, and the view
  // followed that growth as if the list lay above the open tasks, taking
  // the task read out of sight.
  [1294701275, 14],
  [1615310710, 15],
  // The scroll bar dragged to the bottom with the focus on an inactive
  // client near the end, its rows kept drawn: the jump came to them, they were
  // kept in place as rows read, and the rows drawn about them pushed the
  // end 56 px past the view.
  [1896443760, 16],
  // The scroll bar to the bottom, then to 0.99997 of the way: the test took
  // the second, printed "1.000", for a jump to the end, 8 px short of it.
  [618958645, 16],
  // End, then Page Up as End's scroll arrived at the end, under load: the
  // page, taking it for a jump to the end, moved the end by what the rows
  // drawn there measured other than counted; and the engine dropped Page
  // Up, which the test laid at the page's door for a write that only kept
  // the view at End's end.
  [730913300, 16],
  // The open and archived tasks side by side at 1040 px, the view at the
  // page's end below the open ones, the taller column. Reloaded with 3 open
  // tasks fewer below the task read, the open list, filled first, shortened
  // the page and the engine cut the scroll position by their 204 px; the
  // archived list, filled next, came out taller than before and made the
  // page longer again, but the view stayed where it was cut: the task read
  // moved down 204 px.
  [2128470745, 9],
  // The view in the archived tasks, below the open ones; at 1040 px the two
  // lay side by side, and the open list, above what showed until then, came
  // into sight beside them and kept its counted top line in place as its
  // first rows measured taller: the task read moved down 84 px.
  [1494041173, 6],
  // End, then ArrowUp twice (Pendientes): End's own scrollend, told after
  // the two Up keys, was taken for the end of their scroll, which came
  // after it: the task read moved 80 px "by itself afterwards".
  [2017470981, 4],
];
// One new seed each run, in each view, beside the kept ones.
const SEEDS = seedsOfRun("long-list property (Chromium)", { kept: KEPT, steps: STEPS, fresh: 1 });
// How long the view must then stay put: longer than a wait after a scroll
// that the page might take up again (the page once settled lists 300 ms
// after scrolls ended).
const QUIET = 450;

// Views under test: where their rows are, what scrolls them, how they reload.
const VIEWS = {
  contribuyentes: {
    rows: "#active-clients-body tr[data-client-id], #inactive-clients-body tr[data-client-id]",
    key: "data-client-id",
    scroller: ".client-tables",
    lists: ["active", "inactive"],
    last: "#inactive-clients-body tr[data-client-id]",
    keyTarget: "#inactive-client-count",
  },
  pendientes: {
    rows: "#pending-active-list .pending-task-row, #pending-archived-list .pending-task-row",
    key: "data-pending-task-row",
    scroller: null,
    lists: ["open", "archived"],
    last: null,
    keyTarget: "#view-pendientes .page-header h1",
  },
};

// Installs the probes the steps read through, in the page.
function installProbes(page, view) {
  return page.evaluate(movesProbe, view);
}

const probe = (page, what, ...args) => page.evaluate(([name, list]) => window.__moves[name](...list), [what, args]);

// Rows of one list, named so that a row inserted after row i sorts there.
function clientsOf(count, first, active) {
  return Array.from({ length: count }, (_, i) =>
    clientRow(first + i, `${active ? "Cliente" : "Inactivo"} ${String(first + i).padStart(5, "0")}${i % 7 ? "" : " con una razón social larga que ocupa dos renglones"}`, { active }),
  );
}
function tasksOf(count, first, archived) {
  return Array.from({ length: count }, (_, i) =>
    task(first + i, {
      description: `Tarea ${first + i}${i % 5 ? "" : " con una descripción larga que ocupa dos renglones en la lista"}`,
      ...(archived ? { status: "completada", archived: true } : {}),
    }),
  );
}

async function openView(t, name) {
  const data =
    name === "contribuyentes"
      ? { active: clientsOf(2500, 1, true), inactive: clientsOf(2500, 50_001, false) }
      : { open: tasksOf(2500, 1, false), archived: tasksOf(2500, 50_001, true) };
  const { page, assertClean } = await openClients(t, {
    view: name,
    viewport: { width: 800, height: 600 },
    list: clientsReply({ active: data.active ?? [], inactive: data.inactive ?? [] }),
    setup(b) {
      b.on("get_clients", () => clientsReply({ active: data.active ?? [], inactive: data.inactive ?? [] }));
      b.on("get_pending_tasks", (args) => (args.archived ? data.archived : data.open) ?? []);
      b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId, client_name: `Cliente ${args.clientId}` }) }));
    },
  });
  await page.addStyleTag({ content: NO_ANCHORING });
  await page.locator(VIEWS[name].rows).first().waitFor();
  await installProbes(page, VIEWS[name]);
  return { page, assertClean, data };
}

// The lists drew what shows and no box scrolls any more: what each step
// waits for before its checks.
async function drawnAtRest(page) {
  const drawn = () => waitUntil(page, "the lists to draw what shows (a stand-in of rows not drawn in sight)", () => window.__moves.drawn());
  await drawn();
  await scrollsEnded(page);
  await drawn();
}

// A control pressed where it is, wherever the page is scrolled (a click
// would first scroll it into sight).
function press(page, selector) {
  return page.evaluate((s) => {
    const control = document.querySelector(s);
    control.focus({ preventScroll: true });
    control.click();
  }, selector);
}

// A row from the middle of `list`, not `spare` (the row read), with its index.
function otherIndex(rng, list, spare, above) {
  const at = list.findIndex((item) => String(item.id) === spare);
  const [low, high] = at < 0 ? [0, list.length - 1] : above ? [0, at - 3] : [at + 3, list.length - 1];
  return high < low ? -1 : rng.int(low, high);
}

// One step: what it does, and how the row read may move.
// more: the choices that key steps drew since (several keys, to the page or
// to the list's focused row); null for a seed replayed as it was drawn.
async function step(page, name, data, rng, more, log) {
  const view = VIEWS[name];
  await probe(page, "show");
  await drawnAtRest(page);
  const before = await probe(page, "state");
  let read = await probe(page, "read");
  await probe(page, "written");
  const kind = rng.pick(["wheel", "wheel", "touchpad", "touchpad", "keys", "keys", "drag", "reload", "reload", "width", "toggle"]);
  // expected: how far the row read moves up (null: any amount, the user's
  // own jump), or "kept" (within a pixel).
  let expected = null;
  let what = kind;
  // A jump to the bottom of the scroll bar: the view must then show the end.
  let toEnd = false;
  // The keys pressed, and the focused row they went to (null: the page).
  let keys = [];
  let focused = null;
  if (kind === "wheel" || kind === "touchpad") {
    const delta = (rng.next() < 0.5 ? -1 : 1) * (kind === "wheel" ? rng.int(1, 6) * 100 : rng.int(1, 12));
    what = `${kind} ${delta}`;
    const [x, y] = await probe(page, "middle");
    await page.mouse.move(x, y);
    const wheels = await probe(page, "wheels");
    await page.mouse.wheel(0, delta);
    // Taken, and whatever it scrolled (the page itself, past the box's
    // end) come to rest.
    await waitUntil(page, `the page to take the ${what}`, (n) => window.__moves.wheels() > n, wheels);
    await scrollsEnded(page);
    // The wheel's scroll done: the engine has gone the whole step, or up
    // to the end it meets on the way (the view at that end, where a scroll
    // the page wrote meanwhile, keeping rows in place, may have moved it;
    // within a pixel of it, as the end is judged below: a box whose end
    // lies at a part of a pixel scrolls no further by a step of 4 px).
    const short = async () => {
      const state = await probe(page, "state");
      return `the ${what} from ${before.scrollTop} to scroll the whole step or to the end (at ${state.scrollTop} of ${state.room}, the user's own ${await probe(page, "scrolledByUser", before.scrollTop)})`;
    };
    await waitUntil(
      page,
      short,
      ([from, by]) => {
        const state = window.__moves.state();
        if (by > 0 ? state.room - state.scrollTop <= 1 : state.scrollTop <= 0.5) return true;
        const room = by > 0 ? state.room - from : from;
        // Half a pixel of slack, not one: a step of 1 px must be seen.
        return Math.abs(window.__moves.scrolledByUser(from)) >= Math.min(Math.abs(by), room) - 0.5;
      },
      [before.scrollTop, delta],
    );
    const target = before.scrollTop + delta;
    expected = target >= 0 && target <= before.room ? delta : null;
  } else if (kind === "keys") {
    const key = rng.pick(["ArrowUp", "ArrowDown", "PageUp", "PageDown", "Home", "End"]);
    const times = key.startsWith("Arrow") ? rng.int(1, 3) : 1;
    keys = Array(times).fill(key);
    what = `${key} ×${times}`;
    if (more) {
      // A few keys one after the other, as a person goes on from where the
      // first took them: End, then up, among them.
      const all = ["ArrowUp", "ArrowDown", "PageUp", "PageDown", "Home", "End"];
      keys = more.next() < 0.3 ? ["End", ...Array(more.int(1, 3)).fill(more.pick(["ArrowUp", "PageUp"]))] : Array.from({ length: more.int(1, 3) }, () => more.pick(all));
      if (more.next() < 0.5) focused = await probe(page, "focusRead");
      what = `${keys.join(", ")}${focused ? ` in the list from row ${focused}` : ""}`;
    }
    // Keys scroll what was clicked last: a heading among the lists; or the
    // list's own keys move the focus from its row.
    if (!focused) {
      // The click brings the heading into sight first: the keys go on from there.
      await page.locator(view.keyTarget).first().click();
      await scrollsEnded(page);
      read = await probe(page, "read");
    }
    await probe(page, "written");
    const from = (await probe(page, "state")).scrollTop;
    await probe(page, "keysBegin");
    // A frame or two between keys, as between a person's: the engine drops
    // a key that scrolls nowhere from where the view still is (Home at the
    // top) when it comes before the scroll of the key before it began.
    for (const [i, one] of keys.entries()) {
      if (i > 0) await frames(page);
      await page.keyboard.press(one);
    }
    // The engine's scroll for the keys over, as it tells it: on a busy
    // machine it may begin or pause for more frames than a wait for
    // scrolls to stop counts, and what it scrolled then would count as
    // the page's own.
    await keysEnded(page);
    // The page's own scrolls only keep rows in place; the arrows and the
    // Page keys move the view by the engine's amount. Home and End jump.
    if (!focused && !keys.includes("End") && !keys.includes("Home")) expected = await probe(page, "scrolledByUser", from);
  } else if (kind === "drag") {
    const fraction = rng.pick([0, 1, rng.next(), rng.next()]);
    // Only the bottom itself is the end: a fraction that rounds to 1.000
    // leaves a few pixels of a list a quarter of a million high below.
    toEnd = fraction === 1;
    what = toEnd ? "scroll bar to the end" : `scroll bar to ${fraction.toFixed(3)}`;
    await probe(page, "drag", fraction);
    await drawnAtRest(page);
  } else if (kind === "reload") {
    const list = rng.pick(view.lists);
    const above = rng.next() < 0.5;
    const count = rng.int(1, 3) * (rng.next() < 0.5 ? -1 : 1);
    const rows = data[list];
    let at = otherIndex(rng, rows, read?.key, above);
    // The focused row stays: where the focus goes when its row is gone is
    // the focus property's to check.
    const focusKey = before.focus.startsWith("row ") ? before.focus.slice(4) : null;
    if (count < 0 && rows.slice(at, at - count).some((item) => String(item.id) === focusKey)) at = -1;
    what = `reload, ${count} in ${list} ${above ? "above" : "below"} the row read (at ${at})`;
    if (at >= 0) {
      if (count < 0) rows.splice(at, -count);
      else {
        const model = rows[at];
        const added = Array.from({ length: count }, (_, i) =>
          name === "contribuyentes"
            ? { ...model, id: 90_000 + Math.floor(rng.next() * 9_000_000), client_name: `${model.client_name} ${i}` }
            : { ...model, id: 9_000_000 + Math.floor(rng.next() * 9_000_000) },
        );
        rows.splice(at + 1, 0, ...added);
      }
    }
    await probe(page, "markRows");
    await callOperation(page, name === "contribuyentes" ? "loadClients" : "loadPendingTasks");
    await waitUntil(page, `the lists filled anew after the ${what}`, () => window.__moves.fresh());
    await drawnAtRest(page);
    expected = "kept";
  } else if (kind === "width") {
    const width = (await page.viewportSize()).width === 800 ? 1040 : 800;
    what = `window ${width} wide`;
    await page.setViewportSize({ width, height: 600 });
    await page.waitForFunction((w) => innerWidth === w, width);
    await drawnAtRest(page);
    expected = "kept";
  } else if (kind === "toggle") {
    if (name === "pendientes") {
      const shown = await page.evaluate(() => !document.getElementById("pending-archived-list").hidden);
      what = shown ? "archived hidden" : "archived shown";
      await press(page, "#toggle-pending-archived");
      if (!shown) await page.locator("#pending-archived-list .pending-task-row").first().waitFor();
      else await page.waitForFunction(() => document.getElementById("pending-archived-list").hidden);
      await drawnAtRest(page);
      // The row read goes with its list.
      expected = shown && Number(read?.key) > 50_000 ? null : "kept";
    } else {
      what = "presented clients hidden and shown again";
      await press(page, "#hide-presented-clients");
      await drawnAtRest(page);
      await press(page, "#hide-presented-clients");
      await drawnAtRest(page);
      expected = "kept";
    }
  }
  log.push(what);
  const where = () => `${what}; the steps: ${log.join(" → ")}`;
  const now = read && expected !== null ? await probe(page, "top", read.key) : null;
  // Only keys that went further than a screen take it out of the document.
  const far = typeof expected === "number" && Math.abs(expected) > before.height;
  if (read && expected !== null && !(now === null && far)) {
    assert.notEqual(now, null, `${where()}: row ${read.key} read before is gone (the user's scroll ${expected === "kept" ? 0 : expected})`);
    const moved = read.top - now;
    const wanted = expected === "kept" ? 0 : expected;
    // What lies above shrank with the view at the top, or what lies below
    // with it at the end: no scroll position keeps the row there.
    const state = await probe(page, "state");
    const pinned = (state.scrollTop <= 1 && moved > wanted) || (state.room - state.scrollTop <= 1 && moved < wanted);
    assert.ok(pinned || Math.abs(moved - wanted) < 1, `${where()}: row ${read.key} moved up ${moved}, not ${wanted}`);
  }
  // Nothing of the page's own moves the view afterwards. A move says
  // whose it was: the page's (a scroll it wrote) or the engine's (keys
  // pressed as a scroll arrived, applied late, when there were such).
  const settled = await probe(page, "read");
  const writes = await probe(page, "writes");
  await page.waitForTimeout(QUIET);
  await drawnAtRest(page);
  if (settled) {
    const later = await probe(page, "top", settled.key);
    if (!(later !== null && Math.abs(later - settled.top) < 1)) {
      const wrote = (await probe(page, "writes")) - writes;
      const whose = wrote > 0 ? `the page wrote ${wrote} scroll${wrote > 1 ? "s" : ""} meanwhile` : (await probe(page, "lateKeys")) ? "the page wrote no scroll: the engine applied keys pressed as a scroll arrived late" : "the page wrote no scroll";
      assert.fail(`${where()}: row ${settled.key} moved from ${settled.top} to ${later} by itself afterwards (${whose})`);
    }
  }
  const after = await probe(page, "state");
  const lastKey = keys.at(-1);
  if (focused) {
    // The list's own keys: the focus went on in the list, to a row that
    // shows whole; Home and End to its first and last row.
    const row = await probe(page, "focusedRow");
    assert.ok(row, `${where()}: the focus left the list's rows`);
    assert.ok(row.whole, `${where()}: the focused row ${row.key} does not show whole`);
    if (lastKey === "Home") assert.ok(row.first, `${where()}: row ${row.key} is not the list's first`);
    if (lastKey === "End") assert.ok(row.last, `${where()}: row ${row.key} is not the list's last`);
  } else {
    if (lastKey === "Home" && after.scrollTop > 1) {
      // On a busy machine the engine at times begins the End key's scroll
      // only after a Home pressed two frames later, which scrolled nowhere
      // from where the view still was: the view ends at End's end, where the
      // engine alone took it (as below, for a key dropped as End's scroll
      // arrives).
      const engines = keys.at(-2) === "End" && after.room - after.scrollTop <= 1 && (await probe(page, "endUntouched"));
      assert.ok(engines, `${where()}: at the top`);
    }
    // Up from the end: the view leaves it, and nothing takes it back.
    const upFromEnd = keys.includes("End") && keys.slice(keys.lastIndexOf("End") + 1).length > 0 && keys.slice(keys.lastIndexOf("End") + 1).every((k) => k === "ArrowUp" || k === "PageUp");
    if (upFromEnd && after.room - after.scrollTop <= 1) {
      // On a busy machine the engine at times drops a key that comes as the
      // End key's scroll arrives: the view stays at the end, where the
      // engine alone took it. Not so when the end moved on the way or the
      // page wrote a scroll: the page then had a say.
      const untouched = await probe(page, "endUntouched");
      assert.ok(untouched, `${where()}: back at the end (${after.scrollTop} of ${after.room})`);
    }
  }
  if ((!focused && lastKey === "End") || toEnd) {
    assert.ok(after.room - after.scrollTop <= 1, `${where()}: at the end (${after.scrollTop} of ${after.room})`);
    if (view.last) assert.equal(await probe(page, "lastShows", view.last), true, `${where()}: the last row shows`);
  }
  // Where the user's own click put it, else where it was.
  const focusBefore = focused ? after.focus : kind === "keys" ? "body" : kind === "toggle" ? (name === "pendientes" ? "#toggle-pending-archived" : "#hide-presented-clients") : before.focus;
  assert.equal(after.focus, focusBefore, `${where()}: the focus`);
  for (const key of after.marked) assert.ok(key === data.marked, `${where()}: row ${key} marked`);
}

// Each seed in each view opens a page of its own, so that ctest deals the
// seeds out over several entries (support/shares.mjs): a seed costs its
// steps and the opening of its page, about 2 s each in a full run of the
// suite; one entry takes at most 70 of them (2 to 3 minutes then).
const SHARE = ownShare(SEEDS, { cost: ({ steps }) => steps + 3, most: 70, file: "tests/page/long-list-property.test.mjs" });

for (const name of Object.keys(VIEWS)) {
  for (const { seed, steps, plain } of SHARE) {
    test(`${name}: seed ${seed} (${steps} steps), a seeded run of wheel, touchpad, keys, the scroll bar, reloads, widths and lists shown and hidden moves the view only by the user's own amounts`, async (t) => {
      const rng = random(seed);
      const more = plain ? null : random(seed ^ 0x5eed);
      const log = [];
      let page = null;
      try {
        const opened = await openView(t, name);
        page = opened.page;
        const { assertClean, data } = opened;
        if (name === "contribuyentes") {
          // A client picked far down: its row stays marked, and only it.
          await probe(page, "drag", 0.3);
          await drawnAtRest(page);
          await waitUntil(page, "a row read after the scroll bar's drag to 0.3", () => window.__moves.read() !== null);
          const read = await probe(page, "read");
          await page.click(`tr[data-client-id="${read.key}"]`);
          data.marked = read.key;
          await drawnAtRest(page);
        }
        for (let i = 0; i < steps; i++) await step(page, name, data, rng, more, log);
        assertClean();
      } catch (error) {
        console.error(`long-list property run failed: view ${name}, QUELVAR_SEED=${seed}: ${error.message.split("\n")[0]}`);
        error.message = `seed ${seed}: ${error.message}`;
        throw error;
      } finally {
        await page?.close();
      }
    });
  }
}
