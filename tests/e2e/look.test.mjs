// What a user sees in the program's own 800×600 window (see run.sh): the
// whole sign-in form, the shell with the Principal header in view, a failed
// sign-in saying so where the user is looking, and the configuration's
// controls drawn in the palette's colours.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { readPng } from "./lib/png.mjs";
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

// How many pixels of the box (in CSS pixels) of a window's screenshot are near
// the colour (the web view draws a control's accent a shade lighter), and how
// many are of the system's own blue accent (blue well above red and green).
function countColours(png, box, [r, g, b]) {
  const image = readPng(png);
  const scale = image.width / box.windowWidth;
  let near = 0;
  let blue = 0;
  for (let y = Math.floor(box.top * scale); y < Math.ceil(box.bottom * scale); y++) {
    for (let x = Math.floor(box.left * scale); x < Math.ceil(box.right * scale); x++) {
      const [pr, pg, pb] = image.pixel(x, y);
      if (Math.abs(pr - r) + Math.abs(pg - g) + Math.abs(pb - b) <= 60) near++;
      if (pb > pr + 60 && pb > pg + 40) blue++;
    }
  }
  return { near, blue };
}

const PALETTES = [
  ["cafe", [0x8c, 0x5b, 0x43]],
  ["verde", [0x14, 0x7d, 0x78]],
  ["rojo", [0x96, 0x3b, 0x45]],
];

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

  it("Configuración: radio buttons drawn in each palette's colour, and the detected share's hint whole", async () => {
    await atSignIn(routes(port, { setupRequired: false }), async (session) => {
      await session.click("#authentication-submit");
      await waitFor("the shell", async () => session.visible("dashboard-screen"), { timeout: 60_000 });
      await session.click('[data-dashboard-view="configuracion"]');
      try {
        await session.click('[data-configuration-tab="diseno-panel"]');
        await waitFor("the Diseño tab", async () => session.visible("diseno-panel"));
        for (const [palette, colour] of PALETTES) {
          const radio = `input[name="client-theme"][value="${palette}"]`;
          await session.click(radio);
          await waitFor(`the palette ${palette}`, async () => (await session.execute("return document.documentElement.dataset.theme")) === palette);
          const box = await session.execute(
            `const { top, bottom, left, right } = document.querySelector(arguments[0]).getBoundingClientRect();
             return { top, bottom, left, right, windowWidth: innerWidth };`,
            radio,
          );
          // The new palette may reach the screen a frame or two after the
          // document took it.
          let seen;
          await waitFor(`${palette}: the checked radio to show the palette's colour`, async () => {
            seen = countColours(await session.screenshot(), box, colour);
            return seen.near > 0;
          }, { timeout: 60_000 });
          assert.equal(seen.blue, 0, `${palette}: the checked radio is drawn in the system's blue`);
        }
        await session.click('[data-configuration-tab="datos-panel"]');
        await waitFor("the Datos tab", async () => session.visible("datos-panel"));
        const hint = await session.execute(
          `const field = document.getElementById("scan-shared-path");
           field.value = field.placeholder;
           const fits = field.scrollWidth <= field.clientWidth && field.scrollHeight <= field.clientHeight;
           field.value = "";
           return fits;`,
        );
        assert.equal(hint, true, "the hint of the detected share is cut");
      } finally {
        // The later tests start with no palette chosen.
        await session.execute('localStorage.removeItem("quelvar-theme")');
      }
    });
  });

  it("after sign-in the shell opens with the Principal header in view", async () => {
    await atSignIn(routes(port, { setupRequired: false }), async (session) => {
      await session.click("#authentication-submit");
      await waitFor("the shell", async () => session.visible("dashboard-screen"), { timeout: 60_000 });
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
        { timeout: 60_000 },
      );
      const line = await placement(session, "#authentication-result");
      assert.notEqual(line.text, "");
      assertInView(line, "the sign-in failure");
    });
  });
});
