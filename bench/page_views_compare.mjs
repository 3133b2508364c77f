#!/usr/bin/env node
// Before and after side by side, from the --json files of page_views.mjs
// (several files per side pool their rounds):
//
//   node bench/page_views_compare.mjs BEFORE.json[,MORE.json] AFTER.json[,MORE.json]
//
// Medians over the pooled rounds, in ms: answer → painted and the longest
// task while drawing, in wall time and in the main thread's CPU time.
import { readFileSync } from "node:fs";
import { median } from "./support/median.mjs";

function pooled(list) {
  const views = new Map();
  const loads = [];
  for (const file of list.split(",")) {
    const run = JSON.parse(readFileSync(file, "utf8"));
    loads.push(...run.load);
    for (const view of run.rounds) {
      const entry = views.get(view.key) ?? { title: view.title, figures: [] };
      entry.figures.push(...view.figures);
      views.set(view.key, entry);
    }
  }
  return { views, loads };
}

const fmt = (ms) => (Number.isFinite(ms) ? ms.toFixed(0) : "—");

const [beforeFiles, afterFiles] = process.argv.slice(2);
if (!beforeFiles || !afterFiles) {
  console.error("usage: node bench/page_views_compare.mjs BEFORE.json[,MORE.json] AFTER.json[,MORE.json]");
  process.exit(2);
}
const before = pooled(beforeFiles);
const after = pooled(afterFiles);
const pick = (side, key, field) => median(side.views.get(key)?.figures.map((f) => f[field]) ?? []);
const pair = (key, field) => `${fmt(pick(before, key, field))} → ${fmt(pick(after, key, field))}`;
console.log("| view | rounds | answer → painted, wall | (cpu) | longest task, wall | (cpu) | entering, wall |");
console.log("|---|---|---|---|---|---|---|");
for (const [key, { title }] of new Map([...before.views, ...after.views])) {
  const rounds = `${before.views.get(key)?.figures.length ?? 0} / ${after.views.get(key)?.figures.length ?? 0}`;
  console.log(
    `| ${title} | ${rounds} | ${pair(key, "toPaint")} | ${pair(key, "paintCpu")} | ${pair(key, "longest")} | ${pair(key, "longestCpu")} | ${pair(key, "entering")} |`,
  );
}
const range = (loads) => `${Math.min(...loads).toFixed(0)}–${Math.max(...loads).toFixed(0)}`;
console.log(`\nload average (1 min) during the runs: before ${range(before.loads)}, after ${range(after.loads)}`);
