// The right-click menu of the program's window, clicked as a person clicks
// (xdotool on the virtual display): in a text field the five edit actions and
// nothing more, and where there is nothing to edit or copy no menu at all;
// the engine's own entries (back, reload, emoji, control characters) never.
// Its words are checked by the unit tests; here its rows of text (those of
// entries that can be chosen) are counted on screen.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { after, before, describe, it } from "node:test";
import { promisify } from "node:util";

import { readPng } from "./lib/png.mjs";
import { QUELVAR, startBackend } from "./lib/processes.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";
import { routes } from "./routes.mjs";

const run = promisify(execFile);
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

let driver;
let backend;
let session;

before(async () => {
  const port = await freePort();
  backend = await startBackend(routes(port, { setupRequired: false }), { port, discovery: true });
  driver = await Driver.start();
  session = await driver.newSession(QUELVAR, ["--automation"]);
  await waitFor("the sign-in form", () => session.visible("authentication-form"), { timeout: 60000 });
  await session.type("#authentication-username", "administrador");
});

after(async () => {
  await session?.closeWindow().catch(() => {});
  await session?.end();
  await driver?.stop();
  await backend?.stop();
});

async function xdotool(...args) {
  return (await run("xdotool", args)).stdout.trim();
}

// The program's windows that show, each with its box on screen.
async function shownWindows() {
  let ids = [];
  try {
    ids = (await xdotool("search", "--onlyvisible", "--classname", "^quelvar$")).split("\n").filter(Boolean);
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
  const shown = [];
  for (const id of ids) {
    try {
      const box = Object.fromEntries((await xdotool("getwindowgeometry", "--shell", id)).split("\n").map((l) => l.split("=")));
      shown.push({ id, x: Number(box.X), y: Number(box.Y), width: Number(box.WIDTH), height: Number(box.HEIGHT) });
    } catch {
      // gone meanwhile
    }
  }
  return shown;
}

// The lines of text in a box of the screen: bands of rows with dark pixels.
async function textLines({ x, y, width, height }) {
  const inset = 3;
  const { stdout } = await run(
    "import",
    ["-window", "root", "-crop", `${width - 2 * inset}x${height - 2 * inset}+${x + inset}+${y + inset}`, "+repage", "png24:-"],
    { encoding: "buffer", maxBuffer: 64 << 20 },
  );
  const image = readPng(stdout);
  let lines = 0;
  let inLine = false;
  for (let row = 0; row < image.height; row++) {
    let dark = false;
    for (let col = 0; col < image.width && !dark; col++) {
      const [r, g, b] = image.pixel(col, row);
      dark = r + g + b < 3 * 110;
    }
    if (dark && !inLine) lines++;
    inLine = dark;
  }
  return lines;
}

// Right-clicks the middle of the element and answers the menu that opened
// (its box on screen), or null; the menu is closed again.
async function rightClick(selector) {
  const main = (await xdotool("search", "--onlyvisible", "--name", "^Quelvar$")).split("\n")[0];
  const place = Object.fromEntries((await xdotool("getwindowgeometry", "--shell", main)).split("\n").map((l) => l.split("=")));
  const [left, top] = await session.execute(
    `const box = document.querySelector(arguments[0]).getBoundingClientRect();
     return [box.left + Math.min(30, box.width / 2), box.top + box.height / 2];`,
    selector,
  );
  const before = new Set((await shownWindows()).map((w) => w.id));
  await xdotool("mousemove", String(Math.round(Number(place.X) + left)), String(Math.round(Number(place.Y) + top)));
  await xdotool("click", "3");
  // A menu that does not come within this long does not come.
  let menu = null;
  for (let waited = 0; waited < 1500 && !menu; waited += 100) {
    await sleep(100);
    menu = (await shownWindows()).find((w) => !before.has(w.id) && w.width > 20 && w.height > 20) ?? null;
  }
  if (menu) {
    await sleep(300);
    menu.lines = await textLines(menu);
  }
  await xdotool("key", "Escape");
  await waitFor("the menu to close", async () => !menu || !(await shownWindows()).some((w) => w.id === menu.id));
  return menu;
}

describe("the right-click menu", () => {
  it("in a text field with its text selected holds the five edit actions and nothing more", async () => {
    await session.execute("const field = document.getElementById('authentication-username'); field.focus(); field.select(); return null;");
    const menu = await rightClick("#authentication-username");
    assert.ok(menu, "a menu opens");
    // Cortar, Copiar, Pegar, Eliminar, Seleccionar todo.
    assert.equal(menu.lines, 5);
  });

  it("where nothing can be edited or copied opens no menu", async () => {
    await session.execute(
      `getSelection().removeAllRanges();
       document.querySelector("#connection-screen h1, #connection-screen h2").dataset.picked = "yes";
       return null;`,
    );
    assert.equal(await rightClick('[data-picked="yes"]'), null);
  });
});
