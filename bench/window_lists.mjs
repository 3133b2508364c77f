#!/usr/bin/env node
// Long lists in the real window: the program itself at 800×600 under Xvfb,
// driven by WebKitWebDriver with real clicks, against the fake backend
// serving a large office (5,000 clients, 5,000 tasks, 500 users who each may
// see some of the 5,000 clients, 2,000 obligations in a client's detail,
// 5,000 IVA filings). Runs in the end-to-end tests' sandbox (tests/e2e/run.sh:
// its own network namespace, virtual display and fake backend).
//
//   node bench/window_lists.mjs [--build DIR] [--view NAME]... [--rounds N] [--json FILE] [--screenshots DIR] [--trace]
//
// Build this checkout first (bash scripts/build.sh). --build measures the
// program of another build directory (for example an older commit's) with
// this checkout's benchmark and fake backend.
//
// Per view and round (medians over the rounds, after one warm-up round):
//   click → first rows: from the mouse button going down on the menu entry
//     (or the row, or the month arrow) to the first frame painted with a row
//     of this round laid out (at 800×600 some lists begin below the fold):
//     a row that was not showing at the click, whether the view draws it
//     anew (a list brought back to its top) or shows it again, on screen,
//     where the user left the list (one that keeps its scroll), as the user
//     sees either;
//   click → new rows: to the first frame painted with a row drawn anew in
//     this round (not in the document at the click). A view that shows the
//     rows kept from the last visit at once draws new ones only from its
//     reload's reply: this is when the user sees today's data, and what the
//     user waits for. Where a view draws anew at once, the two are the same;
//   end → last row: once the new rows showed, the list's end is scrolled
//     into view, again each frame while the list still grows, until its last
//     row is on screen and painted (scrolled before, the rows the scroll
//     draws would pass for new ones);
//   longest frame: the longest gap between two frames from the first rows
//     until half a second after the last row showed;
//   over 50 ms: the time spent in those frames longer than 50 ms;
//   and the web process's resident memory after sign-in and after every view
//   was visited.
// --trace prints, per round, when the first rows and the new rows showed,
// when the end was scrolled to, and each frame over 50 ms after the first
// rows: its length and when it began, all in ms from the click.
// Targets: first rows and new rows within 300 ms, no frame over 50 ms, the last row within
// 100 ms, the web process at most 300 MB. Wall times grow with the machine's
// load, which is printed with each view.
import { spawn } from "node:child_process";
import { mkdirSync, readdirSync, readFileSync, writeFileSync } from "node:fs";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { startBackend } from "../tests/e2e/lib/processes.mjs";
import { Driver, freePort, waitFor } from "../tests/e2e/lib/webdriver.mjs";
import { median } from "./support/median.mjs";
import { lastRows, nearMonths, officeRoutes } from "./support/office-routes.mjs";
import { clientsReply } from "./support/office.mjs";
import { WINDOW_PROBE } from "./support/window-probe.mjs";

const HERE = path.dirname(fileURLToPath(import.meta.url));
const REPO = path.resolve(HERE, "..");
const TARGETS = { firstRows: 300, longestFrame: 50, toLastRow: 100, memoryMiB: 300 };

function options(argv) {
  const result = { build: null, views: [], rounds: 5, json: null, screenshots: null, trace: false };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === "--build") result.build = path.resolve(argv[++i]);
    else if (arg === "--view") result.views.push(argv[++i]);
    else if (arg === "--rounds") result.rounds = Number(argv[++i]);
    else if (arg === "--json") result.json = path.resolve(argv[++i]);
    else if (arg === "--screenshots") result.screenshots = path.resolve(argv[++i]);
    else if (arg === "--trace") result.trace = true;
    else throw new Error(`unknown argument ${arg}`);
  }
  if (!Number.isInteger(result.rounds) || result.rounds < 1) throw new Error("--rounds takes a whole number of at least 1");
  return result;
}

const today = new Date();
const YEAR = today.getFullYear();
const MONTH = today.getMonth() + 1;
const ROWS = lastRows({ year: YEAR, month: MONTH });
// The first active clients, whose details answer: each round opens another.
const DETAIL_IDS = clientsReply({ year: YEAR, month: MONTH, count: 12 }).active.slice(0, 3).map((client) => client.id);

const nav = (view) => `[data-dashboard-view="${view}"]`;

// Each view: its title, what to do once before its rounds, the click of a
// round (and what to do before it: park on Principal, or prepare), the rows
// that show it drew, and the list whose end is scrolled to with the selector
// of its last row.
const VIEWS = {
  principal: {
    title: "Principal, 3,333 open tasks",
    // Back and forth between two months of the exercise.
    click: (round) => ((round % 2 === 0) === (nearMonths(MONTH)[1] === MONTH) ? "#previous-month" : "#next-month"),
    ready: "#dashboard-task-list .dashboard-task-row",
    list: "#dashboard-task-list",
    last: ROWS.dashboardTasks,
  },
  pendientes: {
    title: "Pendientes, 5,000 tasks",
    park: true,
    click: () => nav("pendientes"),
    ready: "#pending-active-list .pending-task-row",
    list: "#pending-active-list",
    last: ROWS.pendingTasks,
  },
  informativas: {
    title: "Decl. informativas, 5,000 clients",
    park: true,
    click: () => nav("informativas"),
    ready: "#informative-clients-body tr[data-informative-client-id]",
    list: "#informative-clients-body",
    last: ROWS.informative,
  },
  contribuyentes: {
    title: "Contribuyentes, 5,000 clients",
    park: true,
    click: () => nav("contribuyentes"),
    ready: "#active-clients-body tr[data-client-id]",
    list: "#active-clients-body",
    last: ROWS.activeClients,
  },
  "client-detail": {
    title: "Client detail, 2,000 obligations",
    setup: async (session) => {
      await clickAndSettle(session, nav("contribuyentes"));
    },
    // Back up to the list's first rows, as a user scrolls to another client:
    // the list scrolls in a box of its own, and the page brought its detail up.
    prepare: (session) =>
      session
        .execute(`for (let box = document.querySelector("#active-clients-body"); box; box = box.parentElement) box.scrollTop = 0;
                  scrollTo(0, 0); return null;`)
        .then(() => settle(session)),
    click: (round) => `#active-clients-body tr[data-client-id="${DETAIL_IDS[round % DETAIL_IDS.length]}"]`,
    ready: "#client-detail .detail-obligation-row",
    list: "#client-detail-obligations .detail-obligation-list",
    last: ROWS.obligations,
  },
  usuarios: {
    title: "Configuración › Usuarios, 500 users, 5,000 clients",
    setup: async (session) => {
      await clickAndSettle(session, nav("configuracion"));
      await clickAndSettle(session, '[data-configuration-tab="usuarios-panel"]');
    },
    park: true,
    click: () => nav("configuracion"),
    ready: "#users-list .user-list-item",
    list: "#user-client-options",
    last: ROWS.clientBoxes,
  },
  "iva-favor": {
    title: "Saldos a favor de IVA, 5,000 filings",
    park: true,
    click: () => nav("iva-favor"),
    ready: "#iva-contributor-list .iva-contributor-option",
    list: "#iva-contributor-list",
    last: ROWS.ivaContributors,
  },
};

function settle(session) {
  return session.executeAsync("await window.__windowBench.settle();");
}

async function clickAndSettle(session, selector) {
  await session.click(selector);
  await settle(session);
}

// Resident memory (MiB) of each process below `root`, by its program's name.
function memoryBelow(root) {
  const parents = new Map();
  for (const entry of readdirSync("/proc")) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      parents.set(Number(entry), Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]));
    } catch {
      // gone meanwhile
    }
  }
  const below = (pid) => [...parents].filter(([, parent]) => parent === pid).map(([child]) => child);
  const found = [];
  const queue = below(root);
  while (queue.length) {
    const pid = queue.shift();
    queue.push(...below(pid));
    try {
      const name = path.basename(readFileSync(`/proc/${pid}/cmdline`, "utf8").split("\0")[0]);
      const rss = /VmRSS:\s+(\d+) kB/.exec(readFileSync(`/proc/${pid}/status`, "utf8"));
      if (rss) found.push({ pid, name, mib: Number(rss[1]) / 1024 });
    } catch {
      // gone meanwhile
    }
  }
  return found;
}

// The program's largest web process (the page's), or null.
function webProcess(driver) {
  const web = memoryBelow(driver.child.pid).filter((p) => p.name === "WebKitWebProcess");
  return web.length ? web.reduce((a, b) => (b.mib > a.mib ? b : a)) : null;
}

function webProcessMiB(driver) {
  return webProcess(driver)?.mib ?? NaN;
}

// Of a web process's resident memory: how much its program files (the
// engine's and the graphics libraries' code) take, and how much is its own
// (anonymous) memory: the page's data, caches and heaps. The proportional
// figure counts a page shared with other processes (the program's own
// process maps the same libraries) as its share only.
function memoryParts(web) {
  try {
    const rollup = readFileSync(`/proc/${web.pid}/smaps_rollup`, "utf8");
    const kb = (name) => Number(new RegExp(`^${name}:\\s+(\\d+) kB`, "m").exec(rollup)?.[1] ?? NaN);
    return (
      `${fmt(kb("Anonymous") / 1024)} MiB its own, ${fmt((kb("Rss") - kb("Anonymous")) / 1024)} MiB of files mapped; ` +
      `proportional ${fmt(kb("Pss") / 1024)} MiB`
    );
  } catch {
    return "";
  }
}

async function signIn(session) {
  await waitFor("the sign-in form", () => session.visible("authentication-form"), { timeout: 60_000 });
  await session.type("#authentication-username", "admin");
  await session.type("#authentication-password", "secreto1");
  await session.click("#authentication-submit");
  await waitFor("the shell", () => session.visible("dashboard-screen"), { timeout: 60_000 });
}

async function screenshot(session, dir, name) {
  const png = await session.cmd("GET", "/screenshot");
  writeFileSync(path.join(dir, `${name}.png`), Buffer.from(png, "base64"));
}

async function measureView(session, key, view, opts) {
  await view.setup?.(session);
  const figures = [];
  const notes = [];
  for (let round = 0; round <= opts.rounds; round++) {
    if (view.park) await clickAndSettle(session, nav("principal"));
    await view.prepare?.(session);
    await session.execute("window.__windowBench.begin(arguments[0]); return null;", { ready: view.ready });
    const load = os.loadavg()[0];
    await session.click(view.click(round));
    if (!(await session.executeAsync("return window.__windowBench.rows();"))) throw new Error(`${key}: no rows drawn`);
    if (!(await session.executeAsync("return window.__windowBench.fresh();"))) notes.push(`round ${round}: no rows drawn anew`);
    const end = await session.executeAsync("return window.__windowBench.toEnd(args[0]);", { list: view.list, last: view.last });
    if (!end.reached) notes.push(`round ${round}: the last row never showed`);
    if (round === 0 && opts.screenshots) await screenshot(session, opts.screenshots, key);
    const result = await session.executeAsync("return window.__windowBench.end();");
    if (!result.clicked) notes.push(`round ${round}: the click was not seen`);
    // The first round warms the page's code up and is not counted.
    if (round > 0) figures.push({ ...result, load });
    if (round > 0 && opts.trace) printTrace(key, round, result.trace);
    await settle(session);
  }
  return { key, title: view.title, figures, notes };
}

function printTrace(key, round, trace) {
  const ms = (value) => (value === null ? "—" : value.toFixed(0));
  const long = trace.long.map((f) => `${ms(f.gap)} at ${ms(f.from)}`).join(", ") || "none";
  console.error(
    `${key} round ${round}: first rows ${ms(trace.firstRows)} (new rows ${ms(trace.newRows)}), end scrolled to at ${ms(trace.endStart)}; ` +
      `frames over 50 ms: ${long}`,
  );
}

const fmt = (value) => (value === null || !Number.isFinite(value) ? "—" : value.toFixed(0));

function printTable(results, memory) {
  const header = ["view", "click → first rows", "click → new rows", "end → last row", "longest frame", "over 50 ms", "load", "verdict"];
  const rows = results.map((r) => {
    const pick = (name) => r.figures.map((f) => f[name]).filter((v) => v !== null);
    const m = (name) => median(pick(name));
    const pass =
      m("firstRows") <= TARGETS.firstRows &&
      m("newRows") <= TARGETS.firstRows &&
      m("longestFrame") <= TARGETS.longestFrame && m("toLastRow") <= TARGETS.toLastRow;
    return [
      r.title,
      `${fmt(m("firstRows"))} / ${fmt(Math.max(...pick("firstRows")))}`,
      `${fmt(m("newRows"))} / ${fmt(Math.max(...pick("newRows")))}`,
      `${fmt(m("toLastRow"))} / ${fmt(Math.max(...pick("toLastRow")))}`,
      `${fmt(m("longestFrame"))} / ${fmt(Math.max(...pick("longestFrame")))}`,
      fmt(m("overBudget")),
      median(pick("load")).toFixed(1),
      pass ? "pass" : "FAIL",
    ];
  });
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((row) => row[i].length)));
  const line = (cells) => cells.map((c, i) => c.padEnd(widths[i])).join(" | ");
  console.log("times in ms: medians / maxima over the rounds; load: the 1-minute load average at the click (median)");
  console.log(line(header));
  console.log(widths.map((w) => "-".repeat(w)).join("-|-"));
  for (const row of rows) console.log(line(row));
  const memoryPass = memory.afterViews <= TARGETS.memoryMiB;
  console.log(
    `web process: ${fmt(memory.idle)} MiB after sign-in, ${fmt(memory.afterViews)} MiB after every view ` +
      `(target ${TARGETS.memoryMiB}): ${memoryPass ? "pass" : "FAIL"}; after each view's rounds: ${memory.views.join(", ")}` +
      (memory.parts ? `; at the end ${memory.parts}` : ""),
  );
  for (const r of results) for (const note of r.notes) console.log(`note (${r.key}): ${note}`);
  return rows.every((row) => row.at(-1) === "pass") && memoryPass;
}

async function measure(opts) {
  const program = opts.build ? path.join(opts.build, "quelvar") : process.env.QUELVAR_BIN;
  const keys = opts.views.length ? opts.views : Object.keys(VIEWS);
  const unknown = keys.filter((k) => !VIEWS[k]);
  if (unknown.length) throw new Error(`unknown view ${unknown.join(", ")}; views: ${Object.keys(VIEWS).join(", ")}`);
  if (opts.screenshots) mkdirSync(opts.screenshots, { recursive: true });
  const port = await freePort();
  const backend = await startBackend(officeRoutes(port, { year: YEAR, month: MONTH, detailIds: DETAIL_IDS }), { port, discovery: true });
  const driver = await Driver.start();
  const results = [];
  const memory = { views: [] };
  let session;
  try {
    session = await driver.newSession(program, ["--automation"]);
    // A list filling in for seconds keeps a round's script waiting that long.
    await session.cmd("POST", "/timeouts", { script: 600_000 });
    await signIn(session);
    await session.execute(`${WINDOW_PROBE} return null;`);
    await settle(session);
    memory.idle = webProcessMiB(driver);
    for (const key of keys) {
      process.stderr.write(`${key}… `);
      const started = Date.now();
      results.push(await measureView(session, key, VIEWS[key], opts));
      memory.views.push(`${key} ${fmt(webProcessMiB(driver))}`);
      process.stderr.write(`${((Date.now() - started) / 1000).toFixed(0)} s\n`);
    }
    const web = webProcess(driver);
    memory.afterViews = web?.mib ?? NaN;
    memory.parts = web ? memoryParts(web) : "";
  } finally {
    if (session) {
      await session.execute("localStorage.clear(); return null;").catch(() => {});
      await session.closeWindow().catch(() => {});
      await session.end();
    }
    await driver.stop();
    await backend.stop();
  }
  console.log(`program: ${program}; window 800×600; rounds: ${opts.rounds} (after one warm-up round); ${os.cpus().length} CPUs`);
  const ok = printTable(results, memory);
  if (opts.json) writeFileSync(opts.json, JSON.stringify({ program, memory, results }, null, 1));
  return ok;
}

async function main() {
  const argv = process.argv.slice(2);
  const opts = options(argv);
  if (process.env.QUELVAR_E2E_INSIDE !== "1") {
    // Into the end-to-end sandbox, with this checkout's build for the fake
    // backend (and for the program unless --build says otherwise).
    // The sandbox runs in a folder of its own: paths go in whole.
    const inner = argv.map((arg, i) => (["--build", "--json", "--screenshots"].includes(argv[i - 1]) ? path.resolve(arg) : arg));
    const runner = spawn("bash", [path.join(REPO, "tests/e2e/run.sh"), path.join(REPO, "build"), "--script", fileURLToPath(import.meta.url), ...inner], {
      stdio: "inherit",
    });
    const code = await new Promise((resolve) => runner.once("exit", (c) => resolve(c ?? 1)));
    process.exit(code);
  }
  if (!(await measure(opts))) process.exitCode = 1;
}

main().catch((err) => {
  console.error(err);
  process.exit(2);
});
