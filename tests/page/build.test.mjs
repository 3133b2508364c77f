// The page build: exactly the four assets under their fixed names, the same
// bytes on every run, and clear failures.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtemp, readdir, readFile, rm, writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { REPO_ROOT } from "./support/command-table.mjs";

const run = promisify(execFile);
const SCRIPT = path.join(REPO_ROOT, "scripts/build-page.mjs");
const FILES = [
  "assets/index-BPdvqDAO.css",
  "assets/index-BR4eKhrH.js",
  "assets/logo-quelvar-D08iCe8i.png",
  "index.html",
];

async function listFiles(dir) {
  const entries = await readdir(dir, { recursive: true, withFileTypes: true });
  return entries
    .filter((e) => e.isFile())
    .map((e) => path.relative(dir, path.join(e.parentPath ?? e.path, e.name)))
    .sort();
}

async function tempDir(t) {
  const dir = await mkdtemp(path.join(os.tmpdir(), "quelvar-build-"));
  t.after(() => rm(dir, { recursive: true, force: true }));
  return dir;
}

test("the build writes exactly the four assets, repeatably, and drops stale ones", async (t) => {
  const out = await tempDir(t);
  await run(process.execPath, [SCRIPT, "--out", out]);
  assert.deepEqual(await listFiles(out), FILES);
  const first = await Promise.all(FILES.map((f) => readFile(path.join(out, f))));

  await writeFile(path.join(out, "assets/index-OLD.js"), "old");
  await run(process.execPath, [SCRIPT, `--out=${out}`]);
  assert.deepEqual(await listFiles(out), FILES);
  const second = await Promise.all(FILES.map((f) => readFile(path.join(out, f))));
  assert.deepEqual(second, first);

  const [css, js, png, html] = first;
  const text = html.toString("utf8");
  assert.doesNotMatch(text, /#include/);
  assert.match(text, /<script type="module" crossorigin src="\.\/assets\/index-BR4eKhrH\.js"><\/script>/);
  assert.match(text, /<link rel="stylesheet" href="\.\/assets\/index-BPdvqDAO\.css">/);
  assert.match(js.toString("utf8"), /quelvar-theme/);
  assert.match(css.toString("utf8"), /--teal-strong/);
  // A PNG of 1254 × 1254 pixels.
  assert.equal(png.subarray(1, 4).toString("latin1"), "PNG");
  assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1254, 1254]);
});

test("the build refuses a call without an output folder", async () => {
  await assert.rejects(run(process.execPath, [SCRIPT]), (err) => {
    assert.equal(err.code, 1);
    assert.match(err.stderr, /usage: node scripts\/build-page\.mjs --out DIR/);
    return true;
  });
});
