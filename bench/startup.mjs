// Measures one start of the program per run (see startup.sh) and prints the
// median figures. Each run starts with empty local storage.
import { spawn } from "node:child_process";
import dgram from "node:dgram";
import { mkdirSync } from "node:fs";
import path from "node:path";
import { performance } from "node:perf_hooks";

import { children, pssKiB, rssKiB } from "./support/proc.mjs";

const [binary, runsText] = process.argv.slice(2);
const runs = Number(runsText ?? 7);
const work = process.env.QUELVAR_BENCH_WORK;
const SETTLE_MS = 3000;  // discovery waits 2 s; memory is read once the page is idle

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

async function oneRun(index, socket) {
  const dataHome = path.join(work, `data-${index}`);
  mkdirSync(dataHome, { recursive: true });
  let firstCall;
  const arrived = new Promise((resolve) => socket.once("message", () => resolve(performance.now())));
  const started = performance.now();
  const child = spawn(binary, [], { env: { ...process.env, XDG_DATA_HOME: dataHome }, stdio: "ignore" });
  const timeout = sleep(30000).then(() => null);
  firstCall = await Promise.race([arrived, timeout]);
  if (firstCall === null) throw new Error("no discovery datagram within 30 s");
  await sleep(SETTLE_MS);
  const procs = children(child.pid);
  const find = (name, measure = rssKiB) =>
    procs.filter((p) => p.name === name).reduce((s, p) => s + measure(p.pid), 0);
  const result = {
    pssKiB: pssKiB(child.pid) + find("WebKitWebProcess", pssKiB) + find("WebKitNetworkProcess", pssKiB),
    startMs: firstCall - started,
    uiKiB: rssKiB(child.pid),
    webKiB: find("WebKitWebProcess"),
    networkKiB: find("WebKitNetworkProcess"),
    others: procs.map((p) => p.name).filter((n) => n !== "WebKitWebProcess" && n !== "WebKitNetworkProcess"),
  };
  child.kill("SIGTERM");
  await new Promise((r) => child.once("exit", r));
  await sleep(300);
  return result;
}

const median = (values) => {
  const s = [...values].sort((a, b) => a - b);
  const mid = Math.floor(s.length / 2);
  return s.length % 2 ? s[mid] : (s[mid - 1] + s[mid]) / 2;
};
const mib = (kib) => (kib / 1024).toFixed(1);

const socket = dgram.createSocket({ type: "udp4", reuseAddr: true });
await new Promise((r) => socket.bind(8767, "0.0.0.0", r));
const results = [];
for (let i = 0; i < runs; i++) {
  const r = await oneRun(i, socket);
  results.push(r);
  console.log(
    `run ${i + 1}: first call ${r.startMs.toFixed(0)} ms; RSS UI ${mib(r.uiKiB)} MiB, web ${mib(r.webKiB)} MiB, network ${mib(r.networkKiB)} MiB` +
      (r.others.length ? ` (also running: ${r.others.join(", ")})` : ""),
  );
}
socket.close();
const total = results.map((r) => r.uiKiB + r.webKiB + r.networkKiB);
console.log(`median of ${runs} runs:`);
console.log(`  start to first bridge call: ${median(results.map((r) => r.startMs)).toFixed(0)} ms`);
console.log(`  resident memory: UI ${mib(median(results.map((r) => r.uiKiB)))} MiB, ` +
  `web process ${mib(median(results.map((r) => r.webKiB)))} MiB, ` +
  `network process ${mib(median(results.map((r) => r.networkKiB)))} MiB, total ${mib(median(total))} MiB`);
console.log(`  proportional set size of the three together: ${mib(median(results.map((r) => r.pssKiB)))} MiB`);
