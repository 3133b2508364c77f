// Shared fixture of the page tests: the page built into a temporary folder,
// served from 127.0.0.1, opened in Debian's Chromium with the fake bridge.
import assert from "node:assert/strict";
import { rmSync } from "node:fs";
import { mkdtemp, readFile, rm } from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { after } from "node:test";
import { chromium } from "playwright-core";
import { buildPage } from "../../../scripts/build-page.mjs";
import { loadCommandTable, REPO_ROOT } from "./command-table.mjs";
import { FakeBridge } from "./fake-bridge.mjs";
import { WAIT_LIMIT_MS } from "./waits.mjs";

export { FakeBridge };

export const CHROMIUM = process.env.QUELVAR_CHROMIUM || "/usr/bin/chromium";
export const CHROMIUM_FLAGS = [
  "--headless",
  "--no-sandbox",
  "--disable-gpu",
  "--disable-quic",
  "--no-first-run",
  "--disable-background-networking",
  "--disable-component-update",
  "--disable-sync",
  // One renderer a page: without site isolation the page stays in the
  // renderer of the blank page it opens on, and with the limit no spare one
  // is started beside it. A new process costs this machine more than the
  // page it draws, and a run of the suite opens thousands; the page tests
  // load no one else's site that isolation would guard.
  "--disable-site-isolation-trials",
  "--renderer-process-limit=1",
];
export { WAIT_LIMIT_MS, waitUntil } from "./waits.mjs";
const CONTENT_TYPES = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png" };
const PAGE_SOURCES = path.join(REPO_ROOT, "src/ui/page");
const PROBE = path.join(REPO_ROOT, "tests/page/support/views-probe.js");

// Answers a request with one file of the built page, typed by its extension.
export async function sendFile(res, file) {
  try {
    const body = await readFile(file);
    res.writeHead(200, { "content-type": CONTENT_TYPES[path.extname(file)] ?? "application/octet-stream" });
    res.end(body);
  } catch {
    res.writeHead(404).end();
  }
}

let served = null;

// Builds the page once per test file and serves it at /; /probe/ serves the
// same page with the views replaced by a probe that logs the core's calls
// into them; /src/ serves the page's source modules, so that helpers can be
// exercised on their own.
async function servePage() {
  if (served) return served;
  const dir = await mkdtemp(path.join(os.tmpdir(), "quelvar-page-"));
  await buildPage(path.join(dir, "page"));
  await buildPage(path.join(dir, "probe"), { viewsModule: PROBE });
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    let file;
    if (url.pathname === "/blank") {
      res.writeHead(200, { "content-type": "text/html" });
      res.end("<!doctype html><title>blank</title>");
      return;
    }
    if (url.pathname.startsWith("/src/")) file = path.join(PAGE_SOURCES, url.pathname.slice(5));
    else if (url.pathname.startsWith("/probe/")) file = path.join(dir, "probe", url.pathname.slice(7) || "index.html");
    else file = path.join(dir, "page", url.pathname.slice(1) || "index.html");
    if (!file.startsWith(dir) && !file.startsWith(PAGE_SOURCES)) {
      res.writeHead(403).end();
      return;
    }
    await sendFile(res, file);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  // The server must not keep a finished test file alive.
  server.unref();
  process.once("exit", () => rmSync(dir, { recursive: true, force: true }));
  served = {
    dir,
    origin: `http://127.0.0.1:${server.address().port}`,
    async close() {
      await new Promise((resolve) => server.close(resolve));
      await rm(dir, { recursive: true, force: true });
    },
  };
  return served;
}

export async function closeServer() {
  if (served) await served.close();
  served = null;
}

// One browser serves every test of a file: starting Chromium costs seconds,
// a context of its own per test costs little and shares nothing with the
// others (storage, cookies, clock, bindings and routes are the context's).
let browser = null;
// The same with the scroll bars shown, which a headless browser hides
// unless told otherwise: for tests that take the scroll bar with the pointer.
let barsBrowser = null;

function launchBrowser(scrollBars = false) {
  if (scrollBars) {
    barsBrowser ??= chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS, ignoreDefaultArgs: ["--hide-scrollbars"] });
    return barsBrowser;
  }
  browser ??= chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS });
  return browser;
}

// Registered while the file loads, so it runs once its last test is done.
after(async () => {
  const running = [browser, barsBrowser].filter(Boolean);
  browser = barsBrowser = null;
  for (const one of running) await (await one).close();
});

// Opens a fresh browser context with the fake bridge (unless bridge: false).
// options: storage (key -> text, set before the page loads), clock (a Date to
// install the fake clock at), viewport, bridge setup(bridge) before loading,
// load (false: do not navigate yet), probe (true: the page with the views
// probe), init (a function run in the page before its own scripts),
// scrollBars (true: the page's scroll bars shown).
export async function openPage(t, options = {}) {
  const table = loadCommandTable();
  const site = await servePage();
  const context = await (await launchBrowser(options.scrollBars)).newContext({
    viewport: options.viewport ?? { width: 1280, height: 800 },
    locale: "es-MX",
    acceptDownloads: true,
  });
  const errors = [];
  const bridge = new FakeBridge();
  const page = await context.newPage();
  // Every wait here is for a condition; the limit only ends a test that is
  // broken, and must not end one on a machine whose every core is busy.
  page.setDefaultTimeout(WAIT_LIMIT_MS);
  page.setDefaultNavigationTimeout(WAIT_LIMIT_MS);
  page.on("pageerror", (err) => errors.push(err.message));
  t.after(() => context.close());
  if (options.bridge !== false) await bridge.install(context, table);
  if (options.clock) await context.clock.install({ time: options.clock });
  if (options.init) await context.addInitScript(options.init);
  if (options.storage) {
    await page.goto(`${site.origin}/blank`);
    await page.evaluate((items) => {
      for (const [key, value] of Object.entries(items)) localStorage.setItem(key, value);
    }, options.storage);
  }
  options.setup?.(bridge);
  const result = {
    page,
    bridge,
    context,
    origin: site.origin,
    errors,
    async load() {
      await page.goto(`${site.origin}${options.probe ? "/probe/" : "/"}`);
    },
    async storage() {
      return page.evaluate(() => Object.fromEntries(Object.keys(localStorage).map((k) => [k, localStorage.getItem(k)])));
    },
    // The page broke no rule of the command table and threw nothing.
    assertClean() {
      assert.deepEqual(bridge.violations, [], "calls that the router would refuse");
      assert.deepEqual(errors, [], "uncaught errors in the page");
    },
  };
  if (options.load !== false) await result.load();
  return result;
}

// The usual answers of a start: version 1.0.0 and a discovery that finds
// nothing unless told otherwise.
export function standardStart(bridge, { version = "1.0.0", servers = [] } = {}) {
  bridge.answer("get_system_version", version);
  bridge.answer("discover_servers", servers);
  return bridge;
}

export function discovered(name, host, port, { protocol = 1, backend = "1.0.0" } = {}) {
  return { server_name: name, api_port: port, host, protocol_version: protocol, backend_version: backend };
}

export function health(name, { protocol = 1, backend = "1.0.0", port = 8766 } = {}) {
  return { status: "ok", service: "quelvar-backend", protocol_version: protocol, backend_version: backend, server_name: name, api_port: port };
}

// Visible text of an element, or null when it is not displayed.
export async function shownText(page, selector) {
  const locator = page.locator(selector);
  return (await locator.isVisible()) ? (await locator.textContent()).trim() : null;
}

// Signs in through the connection screen and waits for the shell.
// beforeLoad(opened) runs before the page loads (to route its requests);
// beforeSubmit(page) runs once the form is shown, before it is sent.
export async function signIn(
  t,
  { user, server = discovered("Despacho", "192.168.1.20", 8766), storage, clock, viewport, probe, scrollBars, setup, beforeLoad, beforeSubmit } = {},
) {
  const signedUser = user ?? { id: 1, username: "ana", role: "administrador", isMaster: false };
  const opened = await openPage(t, {
    storage,
    clock,
    viewport,
    probe,
    scrollBars,
    load: false,
    setup(bridge) {
      standardStart(bridge, { servers: [server] });
      bridge.answer("check_backend", health(server.server_name, { port: server.api_port }));
      bridge.answer("get_auth_status", { setupRequired: false });
      bridge.answer("login", signedUser);
      setup?.(bridge);
    },
  });
  await beforeLoad?.(opened);
  await opened.load();
  const { page } = opened;
  await page.locator("#authentication-form").waitFor({ state: "visible" });
  await beforeSubmit?.(page);
  await page.fill("#authentication-username", signedUser.username);
  await page.fill("#authentication-password", "secreto1");
  await page.click("#authentication-submit");
  await page.locator("#dashboard-screen").waitFor({ state: "visible" });
  return opened;
}
