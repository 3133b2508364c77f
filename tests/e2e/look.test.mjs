// What a user sees in the program's own 800×600 window (see run.sh): the
// whole sign-in form, the shell with the Principal header in view, and a
// failed sign-in saying so where the user is looking.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { QUELVAR, startBackend } from "./lib/processes.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";
import { routes } from "./routes.mjs";

let driver;
let port;

before(async () => {
  driver = await Driver.start();
  port = await freePort();
});

after(async () => {
  await driver?.stop();
});

// Where the element with this id lies against the window, and the window's size.
function placement(session, selector) {
  return session.execute(
    `const el = document.querySelector(arguments[0]);
     const box = el.getBoundingClientRect();
     return { top: box.top, bottom: box.bottom, height: box.height, width: innerWidth, windowHeight: innerHeight, text: el.textContent.trim() };`,
    selector,
  );
}

function assertInView(box, what) {
  assert.ok(box.height > 0, `${what} has no height`);
  // Within the window, give or take the fraction of a pixel that layout rounds.
  assert.ok(box.top >= -1 && box.bottom <= box.windowHeight + 1, `${what} lies at ${box.top}–${box.bottom}, the window is ${box.windowHeight} high`);
}

// Starts the backend and the program, and fills the sign-in form; then runs
// step(session) and closes both whatever happens.
async function atSignIn(backendRoutes, step) {
  const backend = await startBackend(backendRoutes, { port, discovery: true });
  let session;
  try {
    session = await driver.newSession(QUELVAR, ["--automation"]);
    // Discovery alone takes two seconds; a loaded machine takes longer.
    await waitFor("the sign-in form", async () => session.visible("authentication-form"), { timeout: 60000 });
    const size = await session.execute("return [innerWidth, innerHeight]");
    assert.deepEqual(size, [800, 600], "the program's own window size");
    await session.type("#authentication-username", "admin");
    await session.type("#authentication-password", "secreto1");
    await step(session);
  } finally {
    if (session) {
      await session.closeWindow().catch(() => {});
      await session.end();
    }
    await backend.stop();
  }
}

describe("look at 800×600", () => {
  for (const setupRequired of [false, true]) {
    it(`on first start the whole ${setupRequired ? "registration" : "sign-in"} form is in view`, async () => {
      await atSignIn(routes(port, { setupRequired }), async (session) => {
        const form = await session.execute(
          `const controls = [...document.querySelectorAll("#authentication-form :is(input, button)")].filter((el) => el.getClientRects().length);
           return {
             count: controls.length,
             outOfView: controls.filter((el) => { const b = el.getBoundingClientRect(); return b.top < -1 || b.bottom > innerHeight + 1; }).map((el) => el.id),
             scrolls: document.documentElement.scrollHeight > innerHeight,
           };`,
        );
        assert.deepEqual(form, { count: setupRequired ? 4 : 3, outOfView: [], scrolls: false });
        assertInView(await placement(session, "#authentication-submit"), "the submit button");
      });
    });
  }

  it("after sign-in the shell opens with the Principal header in view", async () => {
    await atSignIn(routes(port, { setupRequired: false }), async (session) => {
      await session.click("#authentication-submit");
      await waitFor("the shell", async () => session.visible("dashboard-screen"), { timeout: 30000 });
      assertInView(await placement(session, "#view-principal .page-header"), "the Principal header");
      assert.equal(await session.execute("return scrollY"), 0);
    });
  });

  it("a failed sign-in shows its message in view", async () => {
    const refusing = routes(port, { setupRequired: false }).map((route) =>
      route.path === "/api/auth/login"
        ? { ...route, replies: [{ status: 401, json: { error: "Usuario o contraseña incorrectos" } }] }
        : route,
    );
    await atSignIn(refusing, async (session) => {
      await session.click("#authentication-submit");
      await waitFor(
        "the failure",
        async () =>
          session.execute(`const line = document.getElementById("authentication-result");
            return !line.hidden && line.dataset.state === "error";`),
        { timeout: 30000 },
      );
      const line = await placement(session, "#authentication-result");
      assert.notEqual(line.text, "");
      assertInView(line, "the sign-in failure");
    });
  });
});
