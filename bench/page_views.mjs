#!/usr/bin/env node
// Every view of the page with a large office, in headless Chromium with the
// fake bridge of the page tests, reached through the menu as a user does.
//
//   node bench/page_views.mjs [--view NAME]... [--rounds N] [--page-root DIR] [--profile] [--json FILE]
//
// Per view and round:
//   answer → painted: from the last answer the view waits for reaching the
//     page (from the click when the step calls nothing) to the first frame
//     painted after the view drew its rows;
//   longest task: the longest main-thread task from the answer until every
//     row is in the document and two more frames have passed (Chromium's own
//     trace of its renderer); the task that delivers the answer counts;
//   entering: the longest task between the click and the answer (showing
//     the view again with the rows it still holds);
//   leaving: the longest task of moving on from the view, every row drawn,
//     to the next one;
//   all rows: until every row is in the document, or, in a list that holds
//     only the rows near the screen, until the rows it draws stop changing;
//   (cpu): the renderer main thread's own CPU time over the same spans.
// Answers cross as JSON text that the page parses, as with the native bridge.
// Targets: answer → painted within 300 ms, no task over 100 ms (medians).
// --page-root builds the page of another checkout (default: this one), so
// that an older commit can be measured with the same benchmark. --profile
// traces the timeline too and prints what the drawing time went to (the
// trace's own overhead makes those rounds slower). --json writes every
// round's figures to FILE.
// Wall times grow with the machine's load, which is printed alongside.
import { writeFile } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { REPO_ROOT } from "../tests/page/support/command-table.mjs";
import {
  clientDetailReply,
  clientsReply,
  dashboardReply,
  exercisesReply,
  informativeReply,
  ivaFavorReply,
  pendingTasks,
  usersReply,
} from "./support/office.mjs";
import { installProbe } from "./support/paint-probe.mjs";
import { median } from "./support/median.mjs";
import { launchBrowser, openSignedIn, servePage, showView } from "./support/page-session.mjs";
import {
  breakdown,
  cpuBetween,
  functionTimes,
  longestTasks,
  parseTrace,
  PROFILE_CATEGORIES,
  roundWindow,
  TASK_CATEGORIES,
} from "./support/trace.mjs";

const PAINT_TARGET_MS = 300;
const TASK_TARGET_MS = 100;
const CLIENTS = 5000;

function options(argv) {
  const result = { views: [], rounds: 7, pageRoot: REPO_ROOT, profile: false, json: null };
  for (let i = 0; i < argv.length; i++) {
    const arg = argv[i];
    if (arg === "--view") result.views.push(argv[++i]);
    else if (arg === "--rounds") result.rounds = Number(argv[++i]);
    else if (arg === "--page-root") result.pageRoot = path.resolve(argv[++i]);
    else if (arg === "--profile") result.profile = true;
    else if (arg === "--json") result.json = path.resolve(argv[++i]);
    else throw new Error(`unknown argument ${arg}`);
  }
  if (!Number.isInteger(result.rounds) || result.rounds < 1) throw new Error("--rounds takes a whole number of at least 1");
  return result;
}

const today = new Date();
const YEAR = today.getFullYear();

// Answers every view loads in the background, small, so that only the view
// under measurement carries the large office.
function answerQuietOffice(bridge) {
  bridge.on("get_dashboard", (args) => dashboardReply({ year: args.year, month: args.month, entries: 0 }));
  bridge.answer("get_pending_tasks", []);
  bridge.answer("get_exercises", exercisesReply(YEAR));
  bridge.on("get_clients", (args) => clientsReply({ year: args.year, month: args.month, count: CLIENTS }));
  bridge.on("get_informative_clients", (args) => informativeReply({ year: args.year, month: args.month, count: 0 }));
  bridge.answer("get_iva_favor", { contributors: [], declarations: [], balances: [] });
  bridge.answer("get_users", []);
  bridge.answer("get_email_log", []);
  bridge.answer("get_scan_status", {
    state: "completed", scanScope: "", scanClientId: null, workingPath: null, startedAt: null, finishedAt: null,
    clientsTotal: 0, clientsScanned: 0, clientsMatched: 0, filesSeen: 0, filesProcessed: 0, filesLinked: 0,
    filesInvalid: 0, errors: 0, cancelRequested: false, message: null,
  });
  bridge.answer("get_scan_configuration", {
    protocolVersion: 1,
    dataStatus: "ready",
    configuration: { configured: false, localPath: null, sharedPath: null, sharedResource: false, markers: [], warning: null },
  });
  bridge.answer("get_database_backup_configuration", {
    primaryFolder: "D:\\Respaldos", dailyTime: "22:30", retentionDays: 30, automatedEnabled: true,
    lastResult: null, lastError: null, lastSuccessAt: null, warnings: [],
  });
  bridge.answer("get_email_configuration", {
    provider: "otro", email: "despacho@ejemplo.com", signature: "Despacho Contable", messageTemplate: "",
    smtpHost: "mail.ejemplo.com", smtpPort: 465, smtpSecurity: "ssl", smtpConfigured: false, smtpVerified: false,
    signatureImageConfigured: false, signatureImageName: null, signatureImageData: null,
  });
}

const tag = (round) => `r${round}`;

// Clicks the `index`th match of `selector` from a task of the page's own, so
// that a click whose handler holds the page for seconds does not hold the
// benchmark's driver (the click still reaches the page's handlers as a
// user's would, and the probe's clock notes when it happened).
async function clickSoon(page, selector, index = 0) {
  const found = await page.evaluate(
    ([sel, i]) => {
      const element = document.querySelectorAll(sel)[i];
      if (!element) return false;
      setTimeout(() => element.click(), 0);
      return true;
    },
    [selector, index],
  );
  if (!found) throw new Error(`nothing to click at ${selector} [${index}]`);
}

// Leaves for Principal (which loads nothing when shown) so that the next
// click on the menu loads the view again.
async function park(page) {
  await showView(page, "principal");
  await page.evaluate(() => window.__bench.settle());
}

async function enterConfigurationUsers(page) {
  await showView(page, "configuracion");
  await page.click('[data-configuration-tab="usuarios-panel"]');
  await page.locator("#users-list .user-list-item").first().waitFor();
  await page.evaluate(() => window.__bench.settle());
}

const USERS = 500;
const IVA = { contributors: 1000, filings: 5000 };
const ivaShown = ivaFavorReply({ ...IVA, year: YEAR }).contributors.filter((c) => c.reviewed && c.currentBalanceCents > 0).length;

// Each view: the office it needs, how to get ready, the measured step, the
// commands whose answers it draws from, and what it draws.
const VIEWS = {
  pendientes: {
    title: "Pendientes, 5,000 tasks",
    answer(bridge, now) {
      bridge.on("get_pending_tasks", (args) =>
        args.archived
          ? pendingTasks({ count: 50, year: YEAR, archived: true, firstId: 100_000, tag: tag(now.round) })
          : pendingTasks({ count: 5000, year: YEAR, tag: tag(now.round) }),
      );
    },
    prepare: park,
    step: (page) => clickSoon(page, '[data-dashboard-view="pendientes"]'),
    after: park,
    commands: ["get_pending_tasks", "get_clients"],
    waitsFor: ["get_pending_tasks"],
    ready: ["#pending-active-list .pending-task-row"],
    rows: "#pending-active-list .pending-task-row",
    expected: 5000,
  },
  principal: {
    title: "Principal, 5,000 calendar entries + 2,000 tasks",
    answer(bridge, now) {
      bridge.on("get_dashboard", (args) => dashboardReply({ year: args.year, month: args.month, entries: 5000, tag: tag(now.round) }));
      bridge.on("get_pending_tasks", (args) =>
        args.archived
          ? []
          : pendingTasks({ count: 2000, year: YEAR, tag: tag(now.round) }).map((task) => ({ ...task, status: "pendiente", completedAt: null })),
      );
    },
    // Month by month within the exercise, back and forth.
    step: async (page, round) => {
      const back = await page.locator("#previous-month").isEnabled();
      const forward = await page.locator("#next-month").isEnabled();
      await clickSoon(page, (round % 2 === 0 ? back : !forward) ? "#previous-month" : "#next-month");
    },
    commands: ["get_dashboard", "get_pending_tasks"],
    waitsFor: ["get_dashboard", "get_pending_tasks"],
    ready: ["#calendar-grid .calendar-day.has-events", "#dashboard-task-list .dashboard-task-row"],
    rows: "#dashboard-task-list .dashboard-task-row",
    expected: 2000,
  },
  informativas: {
    title: "Decl. informativas, 5,000 clients",
    answer(bridge, now) {
      bridge.on("get_informative_clients", (args) => informativeReply({ year: args.year, month: args.month, count: 5000, tag: tag(now.round) }));
    },
    prepare: park,
    step: (page) => clickSoon(page, '[data-dashboard-view="informativas"]'),
    after: park,
    commands: ["get_informative_clients"],
    waitsFor: ["get_informative_clients"],
    ready: ["#view-informativas tr[data-informative-client-id]"],
    rows: "#view-informativas tr[data-informative-client-id]",
    expected: 5000,
  },
  usuarios: {
    title: "Configuración › Usuarios, 500 users + 5,000 clients",
    answer(bridge, now) {
      bridge.on("get_users", () => usersReply({ count: USERS, clients: CLIENTS, tag: tag(now.round) }));
      bridge.on("get_clients", (args) => clientsReply({ year: args.year, month: args.month, count: CLIENTS, tag: tag(now.round) }));
    },
    setup: async (page) => {
      await enterConfigurationUsers(page);
      await park(page);
    },
    step: (page) => clickSoon(page, '[data-dashboard-view="configuracion"]'),
    after: park,
    commands: ["get_users", "get_clients"],
    waitsFor: ["get_users", "get_clients"],
    ready: ["#users-list .user-list-item", "#user-client-options .user-client-option"],
    rows: "#user-client-options .user-client-option",
    expected: CLIENTS,
    shown: "#users-list",
  },
  "usuarios-select": {
    title: "Configuración › Usuarios, selecting one user",
    answer(bridge) {
      bridge.on("get_users", () => usersReply({ count: USERS, clients: CLIENTS }));
    },
    setup: enterConfigurationUsers,
    // Users whose id ends in 0 (other than the first, an administrator) see
    // 900 clients each; each round picks another of them.
    step: (page, round) => clickSoon(page, `#users-list [data-managed-user-id="${10 * (2 + (round % 40))}"]`),
    commands: [],
    waitsFor: [],
    ready: ["#user-client-options .user-client-option"],
    rows: "#user-client-options .user-client-option",
    expected: CLIENTS,
    shown: "#user-client-options",
  },
  "client-detail": {
    title: "Client detail, 2,000 obligations with files",
    answer(bridge, now) {
      bridge.on("get_client_detail", (args) =>
        clientDetailReply({ clientId: args.clientId, year: args.year, month: args.month, obligations: 2000, tag: tag(now.round) }),
      );
    },
    setup: async (page) => {
      await showView(page, "contribuyentes");
      await page.locator("#active-clients-body tr[data-client-id]").nth(20).waitFor();
      await page.evaluate(() => window.__bench.settle());
    },
    // Another client of the list's first rows each round.
    step: (page, round) => clickSoon(page, "#active-clients-body tr[data-client-id]", 1 + (round % 20)),
    commands: ["get_client_detail"],
    waitsFor: ["get_client_detail"],
    ready: ["#client-detail .detail-obligation-row"],
    rows: "#client-detail .detail-obligation-row",
    expected: 2000,
  },
  "iva-favor": {
    title: `Saldos a favor de IVA, ${IVA.filings.toLocaleString("en")} filings`,
    answer(bridge, now) {
      bridge.on("get_iva_favor", () => ivaFavorReply({ ...IVA, year: YEAR, tag: tag(now.round) }));
    },
    prepare: park,
    step: (page) => clickSoon(page, '[data-dashboard-view="iva-favor"]'),
    after: park,
    commands: ["get_iva_favor"],
    waitsFor: ["get_iva_favor"],
    ready: ["#iva-contributor-list .iva-contributor-option"],
    rows: "#iva-contributor-list .iva-contributor-option",
    expected: ivaShown,
  },
  contribuyentes: {
    title: "Contribuyentes, 5,000 clients (reference)",
    answer(bridge, now) {
      bridge.on("get_clients", (args) => clientsReply({ year: args.year, month: args.month, count: CLIENTS, tag: tag(now.round) }));
    },
    prepare: park,
    step: (page) => clickSoon(page, '[data-dashboard-view="contribuyentes"]'),
    after: park,
    commands: ["get_clients"],
    waitsFor: ["get_clients"],
    ready: ["#view-contribuyentes tr[data-client-id]"],
    rows: "#view-contribuyentes tr[data-client-id]",
    expected: CLIENTS,
  },
};

function max(values) {
  const finite = values.filter((v) => v !== null && Number.isFinite(v));
  return finite.length ? Math.max(...finite) : NaN;
}

async function measureView(browser, site, key, view, { rounds, profile }) {
  const now = { round: 0 };
  const { context, page, bridge, errors } = await openSignedIn(browser, site, {
    answer(b) {
      answerQuietOffice(b);
      view.answer(b, now);
    },
  });
  const figures = [];
  const notes = [];
  try {
    await installProbe(page);
    await page.evaluate(() => window.__bench.settle());
    await view.setup?.(page);
    await browser.startTracing(page, { categories: profile ? PROFILE_CATEGORIES : TASK_CATEGORIES });
    const cdp = profile ? await context.newCDPSession(page) : null;
    if (cdp) {
      await cdp.send("Profiler.enable");
      await cdp.send("Profiler.setSamplingInterval", { interval: 200 });
      await cdp.send("Profiler.start");
    }
    // One round more than asked: the first warms the page's code up and is not counted.
    for (let round = 0; round <= rounds; round++) {
      now.round = round;
      await view.prepare?.(page);
      const name = `${key}-${round}`;
      await page.evaluate(
        (spec) => window.__bench.begin(spec),
        { name, commands: view.commands, waitsFor: view.waitsFor, ready: view.ready, rows: view.rows, expected: view.expected },
      );
      await view.step(page, round);
      await page.waitForFunction(() => window.__bench.painted(), null, { timeout: 300_000, polling: 50 });
      const result = await page.evaluate((ms) => window.__bench.finish(ms), 120_000);
      if (!result.settled) notes.push(`round ${round}: ${result.drawn} of ${view.expected} rows drawn`);
      if (round === 0 && view.shown && !(await page.locator(view.shown).isVisible())) notes.push(`${view.shown} is not shown`);
      figures.push({ name, ...result });
      if (view.after) {
        await page.evaluate((n) => performance.mark(`qvb-start-leave-${n}`), name);
        await view.after(page);
        await page.evaluate((n) => performance.mark(`qvb-end-leave-${n}`), name);
      }
    }
    const cpuProfile = cdp ? (await cdp.send("Profiler.stop")).profile : null;
    const buffer = await browser.stopTracing();
    if (process.env.QVB_TRACE_DIR) await writeFile(path.join(process.env.QVB_TRACE_DIR, `${key}.json`), buffer);
    const trace = parseTrace(buffer);
    for (const figure of figures) {
      const longest = longestTasks(trace, figure.name, figure.markAt, figure.clockAt);
      figure.longest = longest?.drawing.wall ?? null;
      figure.longestCpu = longest?.drawing.cpu ?? null;
      figure.entering = longest?.entering.wall ?? null;
      figure.leaving = longestTasks(trace, `leave-${figure.name}`, null, null)?.drawing.wall ?? null;
      figure.paintCpu = cpuBetween(trace, figure.name, figure.markAt, figure.clockAt, figure.paintedAt);
    }
    const measured = figures.slice(1);
    const profiled = profile ? measured.map((f) => breakdown(trace, f.name)).filter(Boolean) : [];
    const functions = cpuProfile
      ? functionTimes(cpuProfile, measured.map((f) => roundWindow(trace, f.name)).filter(Boolean)).map(([name, ms]) => [name, ms / measured.length])
      : [];
    if (bridge.violations.length) notes.push(`calls the router would refuse: ${[...new Set(bridge.violations)].join("; ")}`);
    if (errors.length) notes.push(`page errors: ${[...new Set(errors)].join("; ")}`);
    return { key, title: view.title, figures: measured, notes, profiled, functions };
  } finally {
    await context.close();
  }
}

function fmt(ms) {
  return Number.isFinite(ms) ? ms.toFixed(0).padStart(5) : "    —";
}

// Medians decide pass or fail; the maxima show the spread. The CPU columns
// are the main thread's own time over the same spans: what a loaded machine
// changes least.
function printTable(results) {
  const header = ["view", "answer → painted med/max", "(cpu)", "longest task med/max", "(cpu)", "all rows", "entering", "leaving", "target", "result"];
  const verdicts = [];
  const rows = results.map((r) => {
    const paint = r.figures.map((f) => f.toPaint);
    const task = r.figures.map((f) => f.longest);
    const pass = median(paint) <= PAINT_TARGET_MS && median(task) <= TASK_TARGET_MS;
    const cpuPass = median(r.figures.map((f) => f.paintCpu)) <= PAINT_TARGET_MS && median(r.figures.map((f) => f.longestCpu)) <= TASK_TARGET_MS;
    verdicts.push(pass);
    const clock = r.figures[0]?.clockFrom === "click" ? " (from click)" : "";
    return [
      r.title + clock,
      `${fmt(median(paint))} / ${fmt(max(paint))}`,
      fmt(median(r.figures.map((f) => f.paintCpu))),
      `${fmt(median(task))} / ${fmt(max(task))}`,
      fmt(median(r.figures.map((f) => f.longestCpu))),
      fmt(median(r.figures.map((f) => f.toAll))),
      fmt(median(r.figures.map((f) => f.entering))),
      fmt(median(r.figures.map((f) => f.leaving))),
      `${PAINT_TARGET_MS} / ${TASK_TARGET_MS}`,
      pass ? "pass" : cpuPass ? "FAIL (cpu: pass)" : "FAIL",
    ];
  });
  const widths = header.map((h, i) => Math.max(h.length, ...rows.map((row) => row[i].length)));
  const line = (cells) => cells.map((c, i) => c.padEnd(widths[i])).join(" | ");
  console.log("times in ms; medians and maxima over the rounds. longest task: from the answer until every row is drawn;");
  console.log("entering: the longest task between the click and the answer (showing the view again with what it held);");
  console.log("leaving: the longest task of moving on to another view with every row drawn.");
  console.log(line(header));
  console.log(widths.map((w) => "-".repeat(w)).join("-|-"));
  for (const row of rows) console.log(line(row));
  return verdicts.every(Boolean);
}

function printProfiles(results) {
  for (const r of results) {
    if (!r.profiled.length) continue;
    const sum = (pick) => {
      const total = new Map();
      for (const p of r.profiled) for (const [group, ms] of pick(p)) total.set(group, (total.get(group) ?? 0) + ms / r.profiled.length);
      return [...total].sort((a, b) => b[1] - a[1]).filter(([, ms]) => ms >= 1).map(([g, ms]) => `${g} ${ms.toFixed(0)}`).join(", ");
    };
    console.log(`\n${r.title} (mean per round, ms)`);
    console.log(`  all tasks:    ${sum((p) => p.total)}`);
    console.log(`  longest task: ${sum((p) => p.longest)} (of ${median(r.profiled.map((p) => p.longestMs)).toFixed(0)} median)`);
    if (r.functions.length) console.log(`  script self time: ${r.functions.map(([name, ms]) => `${name} ${ms.toFixed(0)}`).join("; ")}`);
  }
}

async function main() {
  const opts = options(process.argv.slice(2));
  const keys = opts.views.length ? opts.views : Object.keys(VIEWS);
  const unknown = keys.filter((k) => !VIEWS[k]);
  if (unknown.length) throw new Error(`unknown view ${unknown.join(", ")}; views: ${Object.keys(VIEWS).join(", ")}`);
  // Unminified when profiling, so that the script's functions keep their names.
  const site = await servePage(opts.pageRoot, { minify: !opts.profile });
  const browser = await launchBrowser();
  const load = [os.loadavg()[0]];
  const results = [];
  try {
    for (const key of keys) {
      process.stderr.write(`${key}… `);
      const started = Date.now();
      results.push(await measureView(browser, site, key, VIEWS[key], opts));
      process.stderr.write(`${((Date.now() - started) / 1000).toFixed(0)} s\n`);
      load.push(os.loadavg()[0]);
    }
  } finally {
    await browser.close();
    await site.close();
  }
  console.log(`page: ${opts.pageRoot}, rounds: ${opts.rounds} (after one warm-up round)${opts.profile ? ", with timeline trace" : ""}`);
  const ok = printTable(results);
  if (opts.json) {
    const rounds = results.map(({ key, title, figures, notes }) => ({ key, title, notes, figures }));
    await writeFile(opts.json, JSON.stringify({ pageRoot: opts.pageRoot, load, rounds }, null, 1));
  }
  for (const r of results) for (const note of r.notes) console.log(`note (${r.key}): ${note}`);
  printProfiles(results);
  console.log(`machine: ${os.cpus().length} CPUs, load average ${load.map((l) => l.toFixed(1)).join(" → ")}`);
  if (!ok) process.exitCode = 1;
}

if (process.argv[1] && path.resolve(process.argv[1]) === fileURLToPath(import.meta.url)) {
  main().catch((err) => {
    console.error(err);
    process.exit(2);
  });
}
