// Runs the long-list property over many new seeds, outside the suite: in
// Chromium (the page tests' browser) or in the real window.
//
//   node bench/list-seeds.mjs [--seeds 200] [--jobs 3] [--batch 4] [--window] [--build build]
//
// Seeds are drawn from the clock and printed; each batch of seeds runs in
// one process of the property test (QUELVAR_SEEDS), `jobs` of them at once.
// Prints every failing seed with what the run reports, then the figures;
// exits non-zero when any seed failed. A failing seed runs again alone with
// QUELVAR_SEED=<seed>, and belongs among the test's kept seeds.
import { spawn } from "node:child_process";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { parseArgs } from "node:util";

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const usage = `usage: node bench/list-seeds.mjs [--seeds N] [--jobs N] [--batch N] [--window] [--build DIR]
  --seeds   new seeds to run (200 in Chromium, 20 in the real window)
  --jobs    processes at once (3 in Chromium, 1 in the real window)
  --batch   seeds per process (4 in Chromium, 2 in the real window)
  --window  run in the real window under Xvfb rather than in Chromium
  --build   the build directory (build)`;
// A sweep keeps every core busy for a long time: an option it does not know,
// --help among them, prints the usage rather than starting one.
let options;
try {
  ({ values: options } = parseArgs({
    options: {
      seeds: { type: "string" },
      jobs: { type: "string" },
      batch: { type: "string" },
      window: { type: "boolean", default: false },
      build: { type: "string", default: "build" },
      help: { type: "boolean", default: false },
    },
  }));
} catch (error) {
  console.error(`${error.message}\n${usage}`);
  process.exit(2);
}
if (options.help) {
  console.log(usage);
  process.exit(0);
}
const inWindow = options.window;
const number = (name, fallback) => {
  const value = Number(options[name] ?? fallback);
  if (!Number.isInteger(value) || value < 1) {
    console.error(`--${name} takes a whole number of 1 or more, not ${options[name]}\n${usage}`);
    process.exit(2);
  }
  return value;
};
const count = number("seeds", inWindow ? 20 : 200);
const jobs = number("jobs", inWindow ? 1 : 3);
const build = path.resolve(root, options.build);
// Seeds per process: a browser (or a window) started once for several.
const batch = number("batch", inWindow ? 2 : 4);

let state = (Date.now() ^ (process.pid << 8)) >>> 0;
const nextSeed = () => {
  state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
  return 1 + (state % 2_147_483_646);
};
const seeds = Array.from({ length: count }, nextSeed);
console.log(`long-list property ${inWindow ? "in the real window" : "in Chromium"}: ${count} new seeds, ${jobs} at once`);
console.log(`seeds: ${seeds.join(", ")}`);

const batches = [];
for (let i = 0; i < seeds.length; i += batch) batches.push(seeds.slice(i, i + batch));

function runBatch(list) {
  const [command, commandArgs] = inWindow
    ? [path.join(root, "tests/e2e/run.sh"), [build, "--script", "--test", path.join(root, "tests/e2e/long-list-property.test.mjs")]]
    : [process.execPath, ["--test", path.join(root, "tests/page/long-list-property.test.mjs")]];
  return new Promise((resolve) => {
    const child = spawn(command, commandArgs, {
      cwd: root,
      env: { ...process.env, QUELVAR_SEEDS: list.join(","), QUELVAR_BUILD_DIR: build },
      stdio: ["ignore", "pipe", "pipe"],
    });
    let output = "";
    child.stdout.on("data", (chunk) => (output += chunk));
    child.stderr.on("data", (chunk) => (output += chunk));
    child.on("close", (code) => resolve({ list, code, output }));
  });
}

// What a run printed about each failing seed: "failed: …, QUELVAR_SEED=n"
// and the assertion that names it: "seed n: …" in Chromium, "seed n, view:
// …" in the real window, quoted or not as the test runner prints it.
function failuresOf({ list, code, output }) {
  const failed = new Map();
  for (const match of output.matchAll(/error: (['"]?)(seed (\d+)[,:][^\n]*)$/gm)) {
    const message = match[1] && match[2].endsWith(match[1]) ? match[2].slice(0, -1) : match[2];
    if (!failed.has(Number(match[3]))) failed.set(Number(match[3]), message);
  }
  for (const match of output.matchAll(/QUELVAR_SEED=(\d+)(?:: ([^\n]*))?/g)) if (!failed.has(Number(match[1]))) failed.set(Number(match[1]), match[2] ?? "failed");
  if (code !== 0 && failed.size === 0) failed.set(list.join(","), `the run ended with ${code}:\n${output.slice(-2000)}`);
  return failed;
}

const started = Date.now();
const failures = new Map();
let done = 0;
const queue = [...batches];
await Promise.all(
  Array.from({ length: Math.min(jobs, queue.length) }, async () => {
    while (queue.length) {
      const result = await runBatch(queue.shift());
      for (const [seed, what] of failuresOf(result)) {
        failures.set(seed, what);
        console.log(`FAILED ${seed}: ${what}`);
      }
      done += result.list.length;
      console.log(`${done}/${count} seeds run, ${failures.size} failing`);
    }
  }),
);
const minutes = ((Date.now() - started) / 60_000).toFixed(1);
console.log(`${count - failures.size} of ${count} new seeds passed (${failures.size} failed) in ${minutes} min`);
process.exitCode = failures.size ? 1 : 0;
