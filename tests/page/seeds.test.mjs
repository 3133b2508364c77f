// The machinery of the properties: runs started at the same moment, in one
// process or in test files side by side, draw seeds of their own; kept
// seeds run as kept; ctest's entries deal a file's seeds out among them,
// each to one; and the wait for the keys' scroll ends with that scroll.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { test } from "node:test";
import { promisify } from "node:util";
import { openPage } from "./support/harness.mjs";
import { frames } from "./support/long-list.mjs";
import { ownShare } from "./support/shares.mjs";
import { keysEnded, movesProbe, seedsOfRun } from "./support/user-moves.mjs";

const run = promisify(execFile);
const MODULE = new URL("./support/user-moves.mjs", import.meta.url).href;
const FROZEN = 1_767_225_600_000;
// Settings that name the seeds instead of drawing them.
const SETTINGS = ["QUELVAR_SEED", "QUELVAR_SEEDS", "QUELVAR_NEW_SEEDS"];

test("seeds drawn in the same millisecond differ, in one process and in processes started side by side", async (t) => {
  const saved = Object.fromEntries(SETTINGS.map((name) => [name, process.env[name]]));
  const now = Date.now;
  t.after(() => {
    Date.now = now;
    for (const [name, value] of Object.entries(saved)) if (value !== undefined) process.env[name] = value;
  });
  for (const name of SETTINGS) delete process.env[name];
  const env = { ...process.env };

  // The clock stopped: every draw sees the same millisecond.
  Date.now = () => FROZEN;
  t.mock.method(console, "log", () => {});
  const fresh = (list) => list.map(({ seed }) => seed);
  const first = fresh(seedsOfRun("first", { kept: [], steps: 1, fresh: 3 }));
  assert.equal(first.length, 3, "as many new seeds as asked for");
  const second = fresh(seedsOfRun("second", { kept: [], steps: 1, fresh: 3 }));
  assert.notDeepEqual(first, second, "two draws in one millisecond");

  // Processes whose clocks read the same millisecond.
  const script = `Date.now = () => ${FROZEN};
    const { seedsOfRun } = await import(${JSON.stringify(MODULE)});
    console.log = () => {};
    process.stdout.write(JSON.stringify(seedsOfRun("side", { kept: [], steps: 1, fresh: 3 }).map(({ seed }) => seed)));`;
  const outputs = await Promise.all(Array.from({ length: 4 }, () => run(process.execPath, ["--input-type=module", "-e", script], { env })));
  const drawn = outputs.map(({ stdout }) => JSON.parse(stdout));
  assert.equal(new Set(drawn.map((seeds) => seeds.join())).size, drawn.length, `processes drew ${JSON.stringify(drawn)}`);
});

test("a kept seed named alone or among others runs its kept steps and mode; a seed not kept, the default", (t) => {
  const saved = Object.fromEntries(SETTINGS.map((name) => [name, process.env[name]]));
  t.after(() => {
    for (const [name, value] of Object.entries(saved)) {
      if (value === undefined) delete process.env[name];
      else process.env[name] = value;
    }
  });
  for (const name of SETTINGS) delete process.env[name];
  t.mock.method(console, "log", () => {});
  const kept = [[7, 16, "plain"], [42, 5], [99, undefined, undefined, "open"]];
  process.env.QUELVAR_SEED = "42";
  assert.deepEqual(seedsOfRun("one", { kept, steps: 12 }), [{ seed: 42, steps: 5, plain: false, kept: true }]);
  delete process.env.QUELVAR_SEED;
  process.env.QUELVAR_SEEDS = "7,99,1234";
  assert.deepEqual(seedsOfRun("some", { kept, steps: 12 }), [
    { seed: 7, steps: 16, plain: true, kept: true },
    { seed: 99, steps: 12, plain: false, kept: true },
    { seed: 1234, steps: 12, plain: false, kept: false },
  ]);
});

test("ctest's entries of a file deal its seeds out by cost: each seed to one entry, a seed kept later too, the entries about equal; an entry dealt more than it may take fails, saying that the file needs more", (t) => {
  const saved = process.env.QUELVAR_SHARE;
  t.after(() => {
    if (saved === undefined) delete process.env.QUELVAR_SHARE;
    else process.env.QUELVAR_SHARE = saved;
  });
  const file = "tests/page/some-property.test.mjs";
  const deal = (items, n, most = Infinity) =>
    Array.from({ length: n }, (_, k) => {
      process.env.QUELVAR_SHARE = `${k + 1}/${n}`;
      return ownShare(items, { cost: ({ steps }) => steps, most, file });
    });
  const seeds = [16, 3, 16, 8, 13, 16, 7, 9, 15, 16, 4, 12].map((steps, i) => ({ seed: 1000 + i, steps }));
  for (const list of [seeds, [...seeds, { seed: 77, steps: 16 }]]) {
    const shares = deal(list, 4);
    assert.deepEqual(shares.flat().map(({ seed }) => seed).sort(), list.map(({ seed }) => seed).sort(), "every seed in one share");
    const costs = shares.map((share) => share.reduce((sum, { steps }) => sum + steps, 0));
    assert.ok(Math.max(...costs) - Math.min(...costs) <= 16, `shares about equal: ${costs}`);
  }
  delete process.env.QUELVAR_SHARE;
  assert.deepEqual(ownShare(seeds, { cost: ({ steps }) => steps, most: 1, file }), seeds, "without a share, a process runs all");
  assert.throws(() => deal(seeds, 2, 60), /some-property\.test\.mjs: share 1 of 2 costs \d+, more than the 60 one ctest entry may take: give the file more shares in tests\/page\/tests\.cmake/);
  process.env.QUELVAR_SHARE = "3/2";
  assert.throws(() => ownShare(seeds, { file }), /QUELVAR_SHARE=3\/2/);
});

// A bare page that scrolls, with the probe installed, the view half way:
// the keys and scrolls below are told to it as events, in the order and
// the frames the engine has been seen to tell them.
async function keysPage(t) {
  const { page } = await openPage(t, { load: false, viewport: { width: 800, height: 600 } });
  await page.setContent(`<div class="row" data-key="r0" style="height: 100000px">Fila</div>`);
  await page.evaluate(movesProbe, { rows: ".row", key: "data-key", scroller: null });
  await page.evaluate(() => {
    scrollTo(0, 50_000);
    window.__moves.keysBegin();
    // Tells the page, frame by frame, what `plan` holds: for each frame a
    // list of "key:<name>", "scroll" and "scrollend"; counts the frames.
    window.__frame = 0;
    window.tell = (plan) => {
      const one = (what) => {
        if (what.startsWith("key:")) document.body.dispatchEvent(new KeyboardEvent("keydown", { key: what.slice(4), bubbles: true, cancelable: true }));
        else document.dispatchEvent(new Event(what));
      };
      const frame = () => {
        for (const what of plan[window.__frame] ?? []) one(what);
        window.__frame += 1;
        requestAnimationFrame(frame);
      };
      requestAnimationFrame(frame);
    };
  });
  return page;
}

test("the wait for the keys' scroll ends only with the end of a scroll that came after the last key: not with End's own end told after the keys pressed on its way, nor before a scroll the engine only joined the keys to; a key pressed as a scroll arrived, which the engine then drops, ends it without the harness's limit", async (t) => {
  const cases = [
    // End, then Up twice on its way; End's end comes after them, the Ups'
    // scroll only 150 frames later.
    ["End's end after the keys, their scroll later", [["key:End", "scroll"], ["scroll", "key:ArrowUp"], ["key:ArrowUp"], ["scrollend"], ...Array(146).fill([]), ...Array(10).fill(["scroll"]), ["scrollend"]], 160],
    // The keys joined to End's scroll going on: one end for all.
    ["the keys joined to End's scroll", [["key:End", "scroll"], ["key:ArrowUp", "scroll"], ["scroll"], ...Array(20).fill([]), ["scroll"], ["scrollend"]], 24],
  ];
  for (const [name, plan, last] of cases) {
    const page = await keysPage(t);
    await page.evaluate((p) => window.tell(p), plan);
    // The wait begins once the first keys are told.
    await page.waitForFunction(() => window.__frame > 1);
    await keysEnded(page, { dropped: 60_000 });
    const at = await page.evaluate(() => window.__frame);
    assert.ok(at > last, `${name}: the wait ended at frame ${at}, before the end of the keys' scroll at frame ${last}`);
  }
  // Up pressed as End's scroll arrived, End's end told after it, and no
  // scroll for the Up ever: the engine dropped it.
  const page = await keysPage(t);
  await page.evaluate((p) => window.tell(p), [["key:End", "scroll"], ["scroll"], ["key:ArrowUp"], ["scrollend"]]);
  await page.waitForFunction(() => window.__frame > 3);
  const started = Date.now();
  await keysEnded(page, { dropped: 300 });
  assert.ok(Date.now() - started < 30_000, "a dropped key ends the wait without the harness's limit");
  await frames(page, 1);
});

