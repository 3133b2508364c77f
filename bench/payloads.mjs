// A 50 MB backup restored and downloaded through the real window (run by
// payloads.sh inside the end-to-end sandbox). The page makes its calls as the
// migration card does: restore_backup with the file's bytes as an array of
// numbers, download_backup whose array becomes the saved file's bytes.
//
// Per round and direction:
//   longest stall: the most the program's main loop came back late to a 2 ms
//     timer (QUELVAR_STALL_PROBE) between the page's call and its answer, and
//     how many times it was over 50 ms late; beside it, the most CPU time the
//     main thread spent between two ticks of that timer: the loop's own work,
//     where the rest of a stall is waiting for a processor or the display;
//   peak memory: the program's and the page process's peak resident size
//     over what each held just before the call.
// Targets: no stall over 50 ms; the program's peak at most 4× the file over
// its base. The worst round that finished counts, its median beside it; a
// round that failed (a command's own time limit running out on a loaded
// machine, say) says why.
// Wall times and stalls grow with the machine's load, which is printed
// alongside, with the longest stall of the idle program over 20 s first: the
// floor that the load alone sets.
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

// The stalls the probe noted between two instants: the longest, how many
// were over 50 ms, and the same of the main thread's own work (CPU time)
// within them; the rest of a stall is waiting, for a processor above all.
function stalls(fromUs, toUs) {
  const out = { longest: 0, over50: 0, busiest: 0, busyOver50: 0 };
  for (const line of readFileSync(probeFile, "utf8").split("\n")) {
    const [at, late, busy] = line.split(" ").map(Number);
    // A stall that ended within the span, or just after it, began in it.
    if (!(at >= fromUs && at <= toUs + 100_000)) continue;
    out.longest = Math.max(out.longest, late / 1000);
    out.busiest = Math.max(out.busiest, busy / 1000);
    if (late > 50_000) out.over50++;
    if (busy > 50_000) out.busyOver50++;
  }
  return out;
}

const stallText = (s) =>
  `longest stall ${s.longest.toFixed(0)} ms (${s.over50} over 50 ms), ` +
  `longest main-thread work in one ${s.busiest.toFixed(0)} ms (${s.busyOver50} over 50 ms)`;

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

// Runs a page script and measures the program and its page process meanwhile.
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
  const outcome = await session.executeAsync(script, ...args).then((value) => ({ value }), (err) => ({ error: err.message }));
  const to = nowUs();
  const over = {};
  for (const [name, pid] of Object.entries(procs)) over[name] = ((peakKiB(pid) - base[name]) * 1024) / MB;
  return { ...outcome, seconds: (to - from) / 1e6, stalls: stalls(from, to), base, over };
}

const IDLE_SECONDS = 20;
const results = { restore: [], download: [] };

function report(round, name, r, failure) {
  const head = `round ${round} ${name.padEnd(8)}: ${r.seconds.toFixed(1)} s; `;
  if (failure) {
    console.log(head + `failed (${failure}); load ${load()}`);
    return;
  }
  results[name].push(r);
  console.log(
    head +
      `${stallText(r.stalls)}; ` +
      `peak over base: program ${r.over.program.toFixed(0)} MB (base ${(r.base.program / 1024).toFixed(0)} MiB), ` +
      `page ${r.over.page.toFixed(0)} MB (base ${(r.base.page / 1024).toFixed(0)} MiB); load ${load()}`,
  );
}

try {
  await waitFor("the bridge", () => session.execute("return typeof window.__QUELVAR__?.core?.invoke === 'function'"));
  // The page's start-up calls are over before anything is measured.
  await new Promise((r) => setTimeout(r, 3000));
  console.log(`file ${FILE_BYTES / MB} MB; its array as JSON text ${(exportBody.length / MB).toFixed(1)} MB`);
  // What the machine's load alone does to the main loop, the program idle.
  const idleFrom = nowUs();
  await new Promise((r) => setTimeout(r, IDLE_SECONDS * 1000));
  const idle = stalls(idleFrom, nowUs());
  console.log(`idle ${IDLE_SECONDS} s: ${stallText(idle)}; load ${load()}`);

  for (let round = 1; round <= rounds; round++) {
    // The file the user picked, read by the page (random, so not compressible).
    await session.execute(
      `const file = new Uint8Array(arguments[0]);
       for (let at = 0; at < file.length; at += 65536) crypto.getRandomValues(file.subarray(at, at + 65536));
       window.__file = file;
       return null;`,
      FILE_BYTES,
    );
    imported = null;
    const restore = await measure(
      `const content = Array.from(window.__file);
       const reply = await window.__QUELVAR__.core.invoke("restore_backup", { url: args[0], content });
       let h = 0;
       for (let i = 0; i < content.length; i++) h = (Math.imul(h, 31) + content[i]) | 0;
       return [reply.message, content.length, h];`,
      url,
    );
    await session.execute("window.__file = null; return null;");
    const [message, count, sum] = restore.value ?? [];
    report(
      round,
      "restore",
      restore,
      restore.error ??
        (message !== "Respaldo restaurado" ? `answered ${JSON.stringify(message)}` : null) ??
        (imported?.[0] !== count || imported?.[1] !== sum ? `the backend received ${imported?.[0]} bytes unlike the file's` : null),
    );

    const download = await measure(
      `const bytes = await window.__QUELVAR__.core.invoke("download_backup", { url: args[0] });
       const file = Uint8Array.from(bytes);
       let h = 0;
       for (let i = 0; i < file.length; i++) h = (Math.imul(h, 31) + file[i]) | 0;
       return [file.length, h];`,
      url,
    );
    const [length, hash] = download.value ?? [];
    report(
      round,
      "download",
      download,
      download.error ?? (length !== FILE_BYTES || hash !== checksum(exported) ? `the page got ${length} bytes unlike the export's` : null),
    );
  }
  console.log(
    `worst and median of the rounds that finished (targets: stall ≤ 50 ms, program ≤ ${(4 * FILE_BYTES) / MB} MB over base):`,
  );
  for (const [name, list] of Object.entries(results)) {
    if (!list.length) {
      console.log(`  ${name.padEnd(8)}: no round finished`);
      continue;
    }
    // "worst / median" of a figure over the rounds.
    const both = (f, digits = 0) => {
      const values = list.map(f).sort((a, b) => a - b);
      const middle = values.length >> 1;
      const median = values.length % 2 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
      return `${values.at(-1).toFixed(digits)} / ${median.toFixed(digits)}`;
    };
    console.log(
      `  ${name.padEnd(8)}: longest stall ${both((r) => r.stalls.longest)} ms, ` +
        `main-thread work in one ${both((r) => r.stalls.busiest)} ms; ` +
        `program +${both((r) => r.over.program)} MB (${both((r) => r.over.program / (FILE_BYTES / MB), 2)}× the file), ` +
        `its peak ${both((r) => (r.base.program * 1024) / MB + r.over.program)} MB; ` +
        `page process +${both((r) => r.over.page)} MB`,
    );
  }
  console.log(`idle: longest stall ${idle.longest.toFixed(0)} ms; load average ${load()} on ${os.cpus().length} cores`);
} finally {
  await session.closeWindow().catch(() => {});
  await session.end();
  await driver.stop();
  backend.close();
}
