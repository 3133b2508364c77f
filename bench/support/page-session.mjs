// The built page of any source tree, served from 127.0.0.1 and opened in
// Debian's Chromium with the page tests' fake bridge, signed in as an
// administrator of a large office.
import { existsSync, rmSync } from "node:fs";
import { mkdtemp, rm } from "node:fs/promises";
import http from "node:http";
import os from "node:os";
import path from "node:path";
import { pathToFileURL } from "node:url";
import { chromium } from "playwright-core";
import { loadCommandTable } from "../../tests/page/support/command-table.mjs";
import { FakeBridge } from "../../tests/page/support/fake-bridge.mjs";
// The page tests' browser, flags and file serving, so both measure one setup.
import { CHROMIUM, CHROMIUM_FLAGS, discovered, health, sendFile, standardStart } from "../../tests/page/support/harness.mjs";

const SERVER = discovered("Despacho", "192.168.1.20", 8766);
export const ADMIN = { id: 1, username: "ana", role: "administrador", isMaster: false };

// Builds the page of `root` (a checkout with scripts/build-page.mjs) into a
// temporary folder and serves it; answers { origin, stash, close }.
export async function servePage(root, { minify = true } = {}) {
  const builder = path.join(root, "scripts/build-page.mjs");
  if (!existsSync(builder)) throw new Error(`${root} has no scripts/build-page.mjs`);
  const { buildPage } = await import(pathToFileURL(builder).href);
  const dir = await mkdtemp(path.join(os.tmpdir(), "quelvar-bench-page-"));
  process.once("exit", () => rmSync(dir, { recursive: true, force: true }));
  await buildPage(dir, { minify });
  const answers = new Map();
  let nextAnswer = 0;
  const server = http.createServer(async (req, res) => {
    const url = new URL(req.url, "http://127.0.0.1");
    if (url.pathname.startsWith("/__answer/")) {
      const text = answers.get(url.pathname);
      answers.delete(url.pathname);
      if (text === undefined) return res.writeHead(404).end();
      res.writeHead(200, { "content-type": "application/json", "cache-control": "no-store" });
      return res.end(text);
    }
    const file = path.join(dir, url.pathname.slice(1) || "index.html");
    if (!file.startsWith(dir)) return res.writeHead(403).end();
    return sendFile(res, file);
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  server.unref();
  return {
    origin: `http://127.0.0.1:${server.address().port}`,
    // Keeps an answer's JSON text for one fetch; answers its path.
    stash(text) {
      const where = `/__answer/${++nextAnswer}`;
      answers.set(where, text);
      return where;
    },
    async close() {
      await new Promise((resolve) => server.close(resolve));
      await rm(dir, { recursive: true, force: true });
    },
  };
}

export function launchBrowser() {
  return chromium.launch({ executablePath: CHROMIUM, headless: true, args: CHROMIUM_FLAGS });
}

const TEXT_KEY = "__benchAnswerAt";

// The native bridge hands the page each answer as JSON text. The test
// bridge's own transport (the developer tools protocol) takes far longer
// than that with a reply of a megabyte, all of it on the page's main thread
// in the task that then draws. So every answer's text is fetched from the
// page's server instead, and the page parses it, as with the real bridge.
async function carryAnswersAsText(bridge, context, site) {
  const on = bridge.on.bind(bridge);
  bridge.on = (name, handler) =>
    on(name, async (args, call) => {
      const value = await handler(args, call);
      return value === undefined ? value : { [TEXT_KEY]: site.stash(JSON.stringify(value)) };
    });
  await context.addInitScript((key) => {
    const call = window.__quelvarFakeCall;
    window.__quelvarFakeCall = (request) =>
      call(request).then(async (answer) => {
        if (!answer?.ok || typeof answer.value?.[key] !== "string") return answer;
        const text = await (await fetch(answer.value[key])).text();
        return { ok: true, value: JSON.parse(text) };
      });
  }, TEXT_KEY);
}

// Opens the page in a fresh context, signs in and waits for the shell.
// answer(bridge) gives the office's answers before the page loads (the
// sign-in answers are set here). before(page) runs before the page loads.
export async function openSignedIn(browser, site, { answer, before, viewport = { width: 1280, height: 800 } } = {}) {
  const context = await browser.newContext({ viewport, locale: "es-MX" });
  const page = await context.newPage();
  page.setDefaultTimeout(180_000);
  const errors = [];
  page.on("pageerror", (err) => errors.push(err.message));
  const bridge = new FakeBridge();
  await bridge.install(context, loadCommandTable());
  await carryAnswersAsText(bridge, context, site);
  standardStart(bridge, { servers: [SERVER] });
  bridge.answer("check_backend", health("Despacho"));
  bridge.answer("get_auth_status", { setupRequired: false });
  bridge.answer("login", ADMIN);
  bridge.answer("logout", null);
  answer?.(bridge);
  await before?.(page);
  await page.goto(`${site.origin}/`);
  await page.locator("#authentication-form").waitFor({ state: "visible" });
  await page.fill("#authentication-username", ADMIN.username);
  await page.fill("#authentication-password", "secreto1");
  await page.click("#authentication-submit");
  await page.locator("#dashboard-screen").waitFor({ state: "visible" });
  return { context, page, bridge, errors };
}

// Shows a view through the shell's menu, as a user does.
export async function showView(page, view) {
  await page.click(`[data-dashboard-view="${view}"]`);
  await page.locator(`#view-${view}`).waitFor({ state: "visible" });
}
