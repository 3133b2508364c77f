// The program signed in against the test backend, in a window of a given
// size, and closed again with nothing left behind for the next session.
import { execFile } from "node:child_process";
import { after, before } from "node:test";
import { promisify } from "node:util";
import { startOfficeProxy } from "./office-proxy.mjs";
import { QUELVAR, startBackend } from "./processes.mjs";
import { Driver, freePort, waitFor } from "./webdriver.mjs";

const run = promisify(execFile);

export async function setWindowSize(session, { width, height }) {
  await session.cmd("POST", "/window/rect", { width, height });
  await waitFor(`the window at ${width}×${height}`, async () => (await session.execute("return innerWidth")) === width);
}

// A program that does not come up signed in is closed again before the
// failure goes on: its session left open refused every later one ("Maximum
// number of active sessions").
export async function openOffice(driver, size) {
  const session = await driver.newSession(QUELVAR, ["--automation"]);
  try {
    await waitFor("the sign-in form", () => session.visible("authentication-form"), { timeout: 60_000 });
    await session.type("#authentication-username", "admin");
    await session.type("#authentication-password", "secreto1");
    await session.click("#authentication-submit");
    await waitFor("the shell", () => session.visible("dashboard-screen"), { timeout: 60_000 });
    await setWindowSize(session, size);
  } catch (error) {
    await closeOffice(session);
    throw error;
  }
  return session;
}

// The program's page emptied of what it kept, loaded anew (the boxes at
// their tops, for the engine to restore no scroll) and signed in again:
// starting the program anew takes most of a short test's time. Throws when
// the page will not load anew.
export async function signInAnew(session) {
  await session.execute(
    `localStorage.clear();
     sessionStorage.clear();
     history.scrollRestoration = "manual";
     for (const box of [document.scrollingElement, ...document.querySelectorAll("*")]) box.scrollTop = 0;
     window.__pageBefore = true;
     setTimeout(() => location.reload(), 0);
     return null;`,
  );
  const wait = { timeout: 60_000 };
  await waitFor("the page loaded anew", async () => Boolean(await session.execute("return !window.__pageBefore && document.readyState === 'complete'").catch(() => false)), wait);
  await waitFor("the sign-in form", () => session.visible("authentication-form"), wait);
  await session.type("#authentication-username", "admin");
  await session.type("#authentication-password", "secreto1");
  await session.click("#authentication-submit");
  await waitFor("the shell", () => session.visible("dashboard-screen"), wait);
}

// The program signed in, its page as just started: the session's page signed
// in anew (see signInAnew), or, when there is none or its page will not load
// anew, a program started for it. Answers the session.
export async function reopenOffice(driver, session, size) {
  if (session) {
    try {
      await signInAnew(session);
      return session;
    } catch (error) {
      console.log(`the page did not load anew (${error.message}): the program is started again`);
      await closeOffice(session).catch(() => {});
    }
  }
  return openOffice(driver, size);
}

export async function closeOffice(session) {
  await session.execute("localStorage.clear(); return null;").catch(() => {});
  await session.closeWindow().catch(() => {});
  await session.end();
}

// The office of a whole test file behind its proxy (see office-proxy.mjs):
// the proxy, the driver (whose program sends its requests through the proxy,
// as it honours http_proxy; the driver's own, on loopback, do not) and the
// fake backend answering routes(port), started before the file's first test
// and stopped after its last, with the program left open. fresh() gives the
// program signed in with its page loaded anew at 800×600, started only once.
export function officeBehindProxy(routes) {
  const office = {
    proxy: null,
    driver: null,
    backend: null,
    session: null,
    async fresh() {
      office.session = await reopenOffice(office.driver, office.session, { width: 800, height: 600 });
      return office.session;
    },
  };
  before(async () => {
    office.proxy = await startOfficeProxy();
    const env = { ...process.env, http_proxy: office.proxy.url, no_proxy: "127.0.0.1,localhost", NO_PROXY: "127.0.0.1,localhost" };
    office.driver = await Driver.start({ env });
    const port = await freePort();
    office.backend = await startBackend(routes(port), { port, discovery: true });
  });
  after(async () => {
    if (office.session) await closeOffice(office.session);
    await office.backend?.stop();
    await office.driver?.stop();
    await office.proxy?.stop();
  });
  return office;
}

// Runs step(session) against a fresh fake backend answering routes(port) and
// a fresh program signed in to it at `size`, closing both after.
export async function withOffice(driver, size, routes, step) {
  const port = await freePort();
  const backend = await startBackend(routes(port), { port, discovery: true });
  let session;
  try {
    session = await openOffice(driver, size);
    await step(session);
  } finally {
    if (session) await closeOffice(session);
    await backend.stop();
  }
}

// The X window of the program, for keys and wheel turns sent to it.
export async function windowId() {
  const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Quelvar$"]);
  return stdout.split("\n").filter(Boolean)[0];
}
