#!/usr/bin/env node
// Builds the embedded page: one HTML document, one script module, one style
// sheet and the logo, under the fixed names the program and the document use.
//
//   node scripts/build-page.mjs --out DIR
//
// index.html may pull in fragments with <!--#include relative/path.html -->
// (relative to src/ui/page/), so that each view keeps its markup in a file of
// its own while the document still holds every view from the start.
import { mkdir, readFile, rm, writeFile } from "node:fs/promises";
import path from "node:path";
import { fileURLToPath } from "node:url";
import * as esbuild from "esbuild";

export const ASSET_NAMES = Object.freeze({
  html: "index.html",
  script: "assets/index-BR4eKhrH.js",
  style: "assets/index-BPdvqDAO.css",
  logo: "assets/logo-quelvar-D08iCe8i.png",
});

const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "..");
const PAGE_DIR = path.join(ROOT, "src/ui/page");
const INCLUDE = /<!--#include\s+([^\s>]+)\s*-->/g;
const MAX_INCLUDE_DEPTH = 8;

async function expandIncludes(text, fromFile, depth = 0) {
  if (depth > MAX_INCLUDE_DEPTH) throw new Error(`includes nested too deep in ${fromFile}`);
  const parts = [];
  let last = 0;
  for (const match of text.matchAll(INCLUDE)) {
    parts.push(text.slice(last, match.index));
    const target = path.resolve(PAGE_DIR, match[1]);
    if (!target.startsWith(PAGE_DIR + path.sep)) throw new Error(`include outside the page sources: ${match[1]}`);
    let fragment;
    try {
      fragment = await readFile(target, "utf8");
    } catch (err) {
      throw new Error(`${path.relative(ROOT, fromFile)}: cannot include ${match[1]}: ${err.message}`);
    }
    parts.push(await expandIncludes(fragment.replace(/\s+$/, ""), target, depth + 1));
    last = match.index + match[0].length;
  }
  parts.push(text.slice(last));
  return parts.join("");
}

function checkDocument(html) {
  // The program serves exactly these names; a document pointing elsewhere
  // would load without script or style and fail silently.
  const needed = [
    `<script type="module" crossorigin src="./${ASSET_NAMES.script}"></script>`,
    `<link rel="stylesheet" href="./${ASSET_NAMES.style}">`,
  ];
  for (const tag of needed) {
    if (!html.includes(tag)) throw new Error(`index.html must contain ${tag}`);
  }
  const ids = new Map();
  for (const m of html.matchAll(/\sid="([^"]+)"/g)) ids.set(m[1], (ids.get(m[1]) ?? 0) + 1);
  const duplicates = [...ids].filter(([, n]) => n > 1).map(([id]) => id);
  if (duplicates.length) throw new Error(`duplicate ids in index.html: ${duplicates.join(", ")}`);
}

// viewsModule: a module to bundle in place of js/views/index.js (the page
// tests use it to watch the calls the core makes into the views).
export async function buildPage(outDir, { minify = true, viewsModule = null } = {}) {
  const replaceViews = {
    name: "replace-views",
    setup(build) {
      build.onResolve({ filter: /\/views\/index\.js$/ }, (args) =>
        args.importer === path.join(PAGE_DIR, "js/main.js") ? { path: path.resolve(viewsModule) } : undefined,
      );
    },
  };
  const result = await esbuild.build({
    plugins: viewsModule ? [replaceViews] : [],
    entryPoints: [path.join(PAGE_DIR, "js/main.js")],
    bundle: true,
    format: "esm",
    // WebKitGTK of Debian 12 behaves like Safari 16; Chromium runs the tests.
    target: ["es2022", "safari16", "chrome110"],
    minify,
    legalComments: "none",
    charset: "utf8",
    outdir: "/virtual",
    entryNames: "main",
    write: false,
    logLevel: "silent",
  });
  const script = result.outputFiles.find((f) => f.path.endsWith(".js"));
  const style = result.outputFiles.find((f) => f.path.endsWith(".css"));
  if (!script || !style) throw new Error("the page bundle must produce one script and one style sheet");

  const html = await expandIncludes(await readFile(path.join(PAGE_DIR, "index.html"), "utf8"), path.join(PAGE_DIR, "index.html"));
  checkDocument(html);
  const logo = await readFile(path.join(PAGE_DIR, "logo-quelvar.png"));

  await rm(path.join(outDir, "assets"), { recursive: true, force: true });
  await mkdir(path.join(outDir, "assets"), { recursive: true });
  await Promise.all([
    writeFile(path.join(outDir, ASSET_NAMES.html), html),
    writeFile(path.join(outDir, ASSET_NAMES.script), script.contents),
    writeFile(path.join(outDir, ASSET_NAMES.style), style.contents),
    writeFile(path.join(outDir, ASSET_NAMES.logo), logo),
  ]);
  return Object.values(ASSET_NAMES).map((name) => path.join(outDir, name));
}

function parseArgs(argv) {
  const args = { out: null, minify: true };
  for (let i = 0; i < argv.length; i++) {
    if (argv[i] === "--out" && i + 1 < argv.length) args.out = argv[++i];
    else if (argv[i].startsWith("--out=")) args.out = argv[i].slice(6);
    else if (argv[i] === "--no-minify") args.minify = false;
    else throw new Error(`unknown argument: ${argv[i]}`);
  }
  if (!args.out) throw new Error("usage: node scripts/build-page.mjs --out DIR [--no-minify]");
  return args;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  try {
    const args = parseArgs(process.argv.slice(2));
    await buildPage(path.resolve(args.out), { minify: args.minify });
  } catch (err) {
    const detail = err.errors?.length ? err.errors.map((e) => `${e.location?.file ?? ""}:${e.location?.line ?? ""} ${e.text}`).join("\n") : err.message;
    console.error(`build-page: ${detail}`);
    process.exit(1);
  }
}
