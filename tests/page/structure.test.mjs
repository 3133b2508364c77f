// The page's module structure: a file under js/views/<view>/ imports only the
// page core and its own folder, the core imports no view (main.js reaches
// them through views/index.js alone), and no module comes back to itself
// through its imports. The graph is the bundler's own, so it resolves every
// import exactly as the page build does.
import assert from "node:assert/strict";
import { readdir } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import * as esbuild from "esbuild";
import { REPO_ROOT } from "./support/command-table.mjs";

const JS_DIR = path.join(REPO_ROOT, "src/ui/page/js");
const VIEWS_INDEX = "views/index.js";

// module (path under js/) -> the page modules it imports; read once.
let graphRead = null;
function importGraph() {
  graphRead ??= readImportGraph();
  return graphRead;
}

async function readImportGraph() {
  const files = (await readdir(JS_DIR, { recursive: true })).filter((file) => file.endsWith(".js"));
  const stylesOutside = {
    name: "styles-outside",
    setup(build) {
      build.onResolve({ filter: /\.css$/ }, (args) => ({ path: args.path, external: true }));
    },
  };
  const result = await esbuild.build({
    absWorkingDir: JS_DIR,
    entryPoints: files,
    plugins: [stylesOutside],
    bundle: true,
    format: "esm",
    metafile: true,
    write: false,
    outdir: "/virtual",
    logLevel: "silent",
  });
  const graph = new Map();
  for (const [file, input] of Object.entries(result.metafile.inputs)) {
    graph.set(file, input.imports.filter((entry) => !entry.external).map((entry) => entry.path));
  }
  return graph;
}

// "contribuyentes" for views/contribuyentes/x.js; null for the core and views/index.js.
function viewOf(file) {
  return /^views\/([^/]+)\//.exec(file)?.[1] ?? null;
}

function refusedImport(from, to) {
  const view = viewOf(from);
  if (view !== null) return to.startsWith("views/") && viewOf(to) !== view;
  if (from === VIEWS_INDEX) return false;
  return to.startsWith("views/") && !(from === "main.js" && to === VIEWS_INDEX);
}

// One import circle through each group of modules that reach each other
// (Tarjan's strongly connected components), as "a → b → … → a".
function importCircles(graph) {
  const index = new Map();
  const low = new Map();
  const stack = [];
  const onStack = new Set();
  const circles = [];
  let counter = 0;
  const visit = (file) => {
    index.set(file, counter);
    low.set(file, counter);
    counter++;
    stack.push(file);
    onStack.add(file);
    for (const next of graph.get(file) ?? []) {
      if (!index.has(next)) {
        visit(next);
        low.set(file, Math.min(low.get(file), low.get(next)));
      } else if (onStack.has(next)) {
        low.set(file, Math.min(low.get(file), index.get(next)));
      }
    }
    if (low.get(file) !== index.get(file)) return;
    const group = [];
    let member;
    do {
      member = stack.pop();
      onStack.delete(member);
      group.push(member);
    } while (member !== file);
    if (group.length > 1 || (graph.get(file) ?? []).includes(file)) circles.push(circleThrough(graph, new Set(group), file));
  };
  for (const file of [...graph.keys()].sort()) if (!index.has(file)) visit(file);
  return circles;
}

// A shortest way from `start` back to itself inside the group.
function circleThrough(graph, group, start) {
  const before = new Map();
  const queue = [start];
  while (queue.length) {
    const file = queue.shift();
    for (const next of graph.get(file) ?? []) {
      if (!group.has(next)) continue;
      if (next === start) {
        const way = [start];
        for (let at = file; at !== start; at = before.get(at)) way.splice(1, 0, at);
        return [...way, start].join(" → ");
      }
      if (!before.has(next)) {
        before.set(next, file);
        queue.push(next);
      }
    }
  }
  return start;
}

test("the rules refuse imports across views and find circles (checked on a small graph)", () => {
  const graph = new Map([
    ["main.js", ["views/index.js", "shell.js"]],
    ["views/index.js", ["views/a/a.js", "views/b/b.js"]],
    ["views/a/a.js", ["views/a/a-list.js", "views/b/b-state.js", "helpers.js"]],
    ["views/a/a-list.js", ["views/a/a.js"]],
    ["views/b/b.js", ["clients/detail.js"]],
    ["clients/detail.js", ["views/b/b.js"]],
    ["shell.js", ["helpers.js", "views/a/a-list.js"]],
    ["helpers.js", []],
  ]);
  const refused = [...graph].flatMap(([from, list]) => list.filter((to) => refusedImport(from, to)).map((to) => `${from} → ${to}`));
  assert.deepEqual(refused, ["views/a/a.js → views/b/b-state.js", "clients/detail.js → views/b/b.js", "shell.js → views/a/a-list.js"]);
  assert.deepEqual(importCircles(graph).sort(), [
    "clients/detail.js → views/b/b.js → clients/detail.js",
    "views/a/a.js → views/a/a-list.js → views/a/a.js",
  ]);
});

test("a view's files import only the page core and their own folder, and the core imports no view", async () => {
  const graph = await importGraph();
  assert.ok(graph.has("main.js") && graph.has(VIEWS_INDEX), "the graph holds the page's modules");
  const refused = [];
  for (const [from, list] of graph) for (const to of list) if (refusedImport(from, to)) refused.push(`${from} imports ${to}`);
  assert.deepEqual(refused.sort(), []);
});

test("no module of the page comes back to itself through its imports", async () => {
  assert.deepEqual(importCircles(await importGraph()), []);
});
