// A 50 MB backup restored and downloaded through the real window (run by
// payloads.sh inside the end-to-end sandbox). The page makes its calls as the
// migration card does: restore_backup with the file's bytes as an array of
// numbers, download_backup whose array becomes the saved file's bytes.
//
// Per round and direction:
//   longest stall: the most the program's main loop came back late to a 2 ms
//     timer (QUELVAR_STALL_PROBE) between the page's call and its answer;
//   peak memory: the program's and the page process's peak resident size
//     over what each held just before the call.
// Targets: no stall over 50 ms; the program's peak at most 4× the file over
// its base. The worst round counts. Wall times and stalls grow with the
// machine's load, which is printed alongside.
import { randomBytes } from "node:crypto";
import { readFileSync } from "node:fs";
import http from "node:http";
import os from "node:os";
import path from "node:path";

import { children, peakKiB, resetPeak, rssKiB } from "./support/proc.mjs";
import { QUELVAR, WORK } from "../tests/e2e/lib/processes.mjs";
import { Driver, waitFor } from "../tests/e2e/lib/webdriver.mjs";

const FILE_BYTES = 50_000_000;
const rounds = Number(process.argv[2] ?? 3);
const probeFile = path.join(WORK, "stalls.txt");
const MB = 1e6;

const nowUs = () => Number(process.hrtime.bigint() / 1000n);  // the probe's clock (CLOCK_MONOTONIC)
const load = () => os.loadavg().map((l) => l.toFixed(1)).join(" ");

function longestStallMs(fromUs, toUs) {
  let worst = 0;
  for (const line of readFileSync(probeFile, "utf8").split("\n")) {
    const [at, late] = line.split(" ").map(Number);
    // A stall that ended within the call started within it or spans its start.
    if (at >= fromUs && at <= toUs + 100_000) worst = Math.max(worst, late);
  }
  return worst / 1000;
}

// A sum of the bytes that a changed or missing byte anywhere alters.
function checksum(bytes) {
  let h = 0;
  for (let i = 0; i < bytes.length; i++) h = (Math.imul(h, 31) + bytes[i]) | 0;
  return h;
}

// The backend's two backup routes, served from memory so that its own speed
// stays out of the figures: the export as one buffer, and an import whose
// bytes are summed as they arrive.
const exported = randomBytes(FILE_BYTES);
const exportBody = Buffer.from("[" + exported.join(",") + "]");
let imported = null;
const backend = http.createServer((req, res) => {
  if (req.url !== "/api/configuracion/respaldo") return res.writeHead(404).end();
  if (req.method === "GET") {
    return res.writeHead(200, { "Content-Type": "application/json", "Content-Length": exportBody.length }).end(exportBody);
  }
  const numbers = { count: 0, sum: 0, value: 0, inArray: false };
  req.on("data", (chunk) => {
    for (const c of chunk) {
      if (c === 0x5b) numbers.inArray = true;
      else if (!numbers.inArray) continue;
      else if (c >= 0x30 && c <= 0x39) numbers.value = numbers.value * 10 + c - 0x30;
      else if (c === 0x2c || c === 0x5d) {
        numbers.sum = (Math.imul(numbers.sum, 31) + numbers.value) | 0;
        numbers.count++;
        numbers.value = 0;
      }
    }
  });
  req.on("end", () => {
    imported = [numbers.count, numbers.sum];
    res.writeHead(200, { "Content-Type": "application/json" }).end(JSON.stringify({ message: "Respaldo restaurado" }));
  });
});
await new Promise((r) => backend.listen(0, "127.0.0.1", r));
const url = `http://127.0.0.1:${backend.address().port}`;
const driver = await Driver.start({ env: { ...process.env, QUELVAR_STALL_PROBE: probeFile } });
const session = await driver.newSession(QUELVAR, ["--automation"]);
await session.cmd("POST", "/timeouts", { script: 600_000 });

async function measure(script, ...args) {
  const program = children(driver.child.pid).find((p) => p.name === "quelvar");
  const page = children(program.pid).find((p) => p.name.startsWith("WebKitWebProces"));
  const procs = { program: program.pid, page: page.pid };
  const base = {};
  for (const [name, pid] of Object.entries(procs)) {
    resetPeak(pid);
    base[name] = rssKiB(pid);
  }
  const from = nowUs();
  const value = await session.executeAsync(script, ...args);
  const to = nowUs();
  const over = {};
  for (const [name, pid] of Object.entries(procs)) over[name] = ((peakKiB(pid) - base[name]) * 1024) / MB;
  return { value, seconds: (to - from) / 1e6, stallMs: longestStallMs(from, to), base, over };
}

try {
  await waitFor("the bridge", () => session.execute("return typeof window.__QUELVAR__?.core?.invoke === 'function'"));
  // The page's start-up calls are over before the first round.
  await new Promise((r) => setTimeout(r, 3000));
  console.log(`file ${FILE_BYTES / MB} MB; its array as JSON text ${((2 + exported.join(",").length) / MB).toFixed(1)} MB`);

  const results = { restore: [], download: [] };
  const report = (round, name, r) => {
    results[name].push(r);
    console.log(
      `round ${round} ${name.padEnd(8)}: ${r.seconds.toFixed(1)} s; longest stall ${r.stallMs.toFixed(0)} ms; ` +
        `peak over base: program ${r.over.program.toFixed(0)} MB (base ${(r.base.program / 1024).toFixed(0)} MiB), ` +
        `page ${r.over.page.toFixed(0)} MB (base ${(r.base.page / 1024).toFixed(0)} MiB); load ${load()}`,
    );
  };
  for (let round = 1; round <= rounds; round++) {
    // The file the user picked, read by the page (random, so not compressible).
    await session.execute(
      `const file = new Uint8Array(arguments[0]);
       for (let at = 0; at < file.length; at += 65536) crypto.getRandomValues(file.subarray(at, at + 65536));
       window.__file = file;
       return null;`,
      FILE_BYTES,
    );
    const restore = await measure(
      `const content = Array.from(window.__file);
       const reply = await window.__QUELVAR__.core.invoke("restore_backup", { url: args[0], content });
       let h = 0;
       for (let i = 0; i < content.length; i++) h = (Math.imul(h, 31) + content[i]) | 0;
       return [reply.message, content.length, h];`,
      url,
    );
    if (restore.value[0] !== "Respaldo restaurado") throw new Error(`restore answered ${JSON.stringify(restore.value[0])}`);
    if (imported?.[0] !== restore.value[1] || imported?.[1] !== restore.value[2]) {
      throw new Error(`the backend received ${imported?.[0]} bytes that differ from the file`);
    }
    await session.execute("window.__file = null; return null;");
    report(round, "restore", restore);

    const download = await measure(
      `const bytes = await window.__QUELVAR__.core.invoke("download_backup", { url: args[0] });
       const file = Uint8Array.from(bytes);
       let h = 0;
       for (let i = 0; i < file.length; i++) h = (Math.imul(h, 31) + file[i]) | 0;
       return [file.length, h];`,
      url,
    );
    if (download.value[0] !== FILE_BYTES || download.value[1] !== checksum(exported)) {
      throw new Error(`download answered ${download.value[0]} bytes that differ from the export`);
    }
    report(round, "download", download);
  }
  console.log(`worst of ${rounds} rounds (targets: stall ≤ 50 ms, program ≤ ${(4 * FILE_BYTES) / MB} MB over base):`);
  for (const [name, list] of Object.entries(results)) {
    const stall = Math.max(...list.map((r) => r.stallMs));
    const program = Math.max(...list.map((r) => r.over.program));
    const page = Math.max(...list.map((r) => r.over.page));
    console.log(
      `  ${name.padEnd(8)}: longest stall ${stall.toFixed(0)} ms; program +${program.toFixed(0)} MB ` +
        `(${(program / (FILE_BYTES / MB)).toFixed(2)}× the file); page process +${page.toFixed(0)} MB`,
    );
  }
  console.log(`load average ${load()} on ${os.cpus().length} cores`);
} finally {
  await session.closeWindow().catch(() => {});
  await session.end();
  await driver.stop();
  backend.close();
}
