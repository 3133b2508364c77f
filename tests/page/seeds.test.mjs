// The fresh seeds of the properties: runs started at the same moment, in one
// process or in test files side by side, draw seeds of their own.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { test } from "node:test";
import { promisify } from "node:util";
import { seedsOfRun } from "./support/user-moves.mjs";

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
  assert.deepEqual(seedsOfRun("one", { kept, steps: 12 }), [{ seed: 42, steps: 5, plain: false }]);
  delete process.env.QUELVAR_SEED;
  process.env.QUELVAR_SEEDS = "7,99,1234";
  assert.deepEqual(seedsOfRun("some", { kept, steps: 12 }), [
    { seed: 7, steps: 16, plain: true },
    { seed: 99, steps: 12, plain: false },
    { seed: 1234, steps: 12, plain: false },
  ]);
});
