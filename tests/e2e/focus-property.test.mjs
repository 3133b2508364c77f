// A seeded random run of the keyboard through the lists of the real window
// (WebKitGTK), keys typed through the X server as a person types them:
// entered by Tab, moved with the arrows, Page keys, Home and End, acted on
// with Enter and Space. After each step the focus is not on the document,
// is inside the same list and in sight, looks unlike the same element
// unfocused (by the screenshot's pixels: the engine decides what it draws,
// not the computed style), and nothing moves the page once the step is done.
// Each run draws a new seed per list and prints it; QUELVAR_SEED=<seed>
// runs that seed alone. A budget of steps and of time bounds the run.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { clientDetailReply, clientsReply, dashboardReply, exercisesReply, pendingTasks } from "../../bench/support/office.mjs";
import { random, seedsOfRun } from "../page/support/user-moves.mjs";
import { routes as signInRoutes } from "./routes.mjs";
import { closeOffice, openOffice } from "./lib/office-session.mjs";
import { startBackend } from "./lib/processes.mjs";
import { readPng } from "./lib/png.mjs";
import { nextFrame, scrollSettled, xKey, xPointAt } from "./lib/x-input.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";

const today = new Date();
const YEAR = today.getFullYear();
const MONTH = today.getMonth() + 1;
const STEPS = 12;
// Seeds that found faults, with the steps they took: Home, Enter (the
// detail brought into sight below the list), then Up at the list's top
// left the focused row out of sight.
const KEPT = { "the client list": [[2137129624, 9]] };
const BUDGET_MS = 35_000;
const CLIENTS = clientsReply({ year: YEAR, month: MONTH, count: 300 });
const TASKS = pendingTasks({ count: 60, year: YEAR });

function officeRoutes(port) {
  const json = (method, p, body) => ({ method, path: p, replies: [{ status: 200, json: body }] });
  const period = `year=${YEAR}&month=${MONTH}`;
  return [
    ...signInRoutes(port, { setupRequired: false }),
    json("GET", "/api/clientes", CLIENTS),
    ...CLIENTS.active.map((c) => json("GET", `/api/clientes/${c.id}?${period}`, clientDetailReply({ clientId: c.id, year: YEAR, month: MONTH, obligations: 3 }))),
    json("GET", "/api/pendientes?archived=false", TASKS),
    json("GET", "/api/pendientes?archived=true", []),
    // The backend takes every change of a task's state; the list reloaded
    // after it is the same, which is all the focus needs.
    ...TASKS.map((task) => json("PUT", `/api/pendientes/${task.id}/estado`, { ...task, status: task.status === "completada" ? "pendiente" : "completada" })),
    json("GET", `/api/dashboard?${period}`, dashboardReply({ year: YEAR, month: MONTH, entries: 40, clients: 300 })),
    json("GET", "/api/configuracion/ejercicios", exercisesReply(YEAR)),
  ];
}

let driver;

before(async () => {
  driver = await Driver.start();
});

after(async () => {
  await driver?.stop();
});

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Where the focus is, as the page has it.
function focusFacts(session, list) {
  return session.execute(
    `const el = document.activeElement;
     const onDocument = !el || el === document.body || el === document.documentElement;
     if (onDocument) return { onDocument };
     const b = el.getBoundingClientRect();
     return {
       onDocument,
       inList: Boolean(document.querySelector(arguments[0])?.contains(el)),
       inSight: b.bottom > 0 && b.top < innerHeight && b.right > 0 && b.left < innerWidth && b.height > 0,
       box: { top: b.top, left: b.left, bottom: b.bottom, right: b.right, windowWidth: innerWidth, windowHeight: innerHeight },
       what: el.tagName.toLowerCase() + "." + el.className + " " + (el.dataset.clientId ?? el.dataset.date ?? el.dataset.pendingTaskId ?? ""),
     };`,
    list,
  );
}

// The screen top of each row in sight, by its key.
function rowsOnScreen(session, rows, attribute) {
  return session.execute(
    `const tops = {};
     for (const row of document.querySelectorAll(arguments[0])) {
       const b = row.getBoundingClientRect();
       if (b.height > 0 && b.bottom > 0 && b.top < innerHeight) tops[row.getAttribute(arguments[1])] = Math.round(b.top);
     }
     return tops;`,
    rows,
    attribute,
  );
}

// The pixels of a box and a margin around it (where a ring standing off the
// element is drawn), in the screenshot's own scale.
function crop(png, box, margin = 5) {
  const image = readPng(png);
  const scale = image.width / box.windowWidth;
  const x0 = Math.max(0, Math.floor((box.left - margin) * scale));
  const y0 = Math.max(0, Math.floor((box.top - margin) * scale));
  const x1 = Math.min(image.width, Math.ceil((box.right + margin) * scale));
  const y1 = Math.min(image.height, Math.ceil((box.bottom + margin) * scale));
  const pixels = [];
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) pixels.push(image.pixel(x, y));
  return { pixels, perimeter: 2 * (x1 - x0 + y1 - y0) };
}

// How many pixels of the focused element's surroundings change when it
// loses the focus, against the perimeter around it: a ring of 2 px changes
// about four times the perimeter; a tint changes the whole area.
async function lookShare(session, box) {
  const focused = crop(await session.screenshot(), box);
  await session.execute("window.__focusProbe = document.activeElement; document.activeElement.blur(); return null;");
  await nextFrame(session);
  const plain = crop(await session.screenshot(), box);
  await session.execute("window.__focusProbe?.focus({ preventScroll: true }); window.__focusProbe = null; return null;");
  let changed = 0;
  for (let i = 0; i < Math.min(focused.pixels.length, plain.pixels.length); i++) {
    const [a, b] = [focused.pixels[i], plain.pixels[i]];
    if (Math.abs(a[0] - b[0]) + Math.abs(a[1] - b[1]) + Math.abs(a[2] - b[2]) > 60) changed++;
  }
  return changed / focused.perimeter;
}

async function enterView(session, view, rows) {
  await session.click(`[data-dashboard-view="${view}"]`);
  await waitFor(`rows of ${view}`, () => session.execute("return document.querySelectorAll(arguments[0]).length > 0", rows), { timeout: 60_000 });
}


// Tab from `from` until the focus is in the list: it must get there within
// a few presses (a list is one Tab stop, so the controls before it are few).
async function tabInto(session, from, list) {
  await session.execute("document.querySelector(arguments[0]).focus(); return null;", from);
  for (let i = 0; i < 12; i++) {
    await xKey(session, "Tab");
    if (await session.execute("return Boolean(document.querySelector(arguments[0])?.contains(document.activeElement))", list)) return i + 1;
  }
  assert.fail(`Tab from ${from} never reached ${list}`);
}

const LISTS = {
  "the client list": {
    view: "contribuyentes",
    rows: "#active-clients-body tr[data-client-id]",
    attribute: "data-client-id",
    list: "#active-clients-body",
    from: "#hide-presented-clients",
    keys: ["Down", "Up", "Next", "Prior", "Home", "End"],
    // Enter opens the client: the detail comes into sight, and the row may
    // leave the window until the next key brings it back.
    acts: [{ key: "Return", away: true, done: "#client-detail h2" }],
  },
  Pendientes: {
    view: "pendientes",
    rows: "#pending-active-list [data-pending-task-row]",
    attribute: "data-pending-task-row",
    list: "#pending-active-list",
    from: '[data-dashboard-view="pendientes"]',
    keys: ["Down", "Up", "Next", "Prior", "Home", "End"],
    // Space marks the task; the focus goes with it, to the other group
    // perhaps, and the list is reloaded after.
    acts: [{ key: "space", settle: "#pending-active-list .pending-task-toggle:disabled" }],
  },
  "the calendar": {
    view: "principal",
    rows: "#calendar-grid [data-date]",
    attribute: "data-date",
    list: "#calendar-grid",
    from: '[data-dashboard-view="principal"]',
    keys: ["Down", "Up", "Left", "Right", "Next", "Prior", "Home", "End"],
    acts: [{ key: "Return" }, { key: "space" }],
  },
};

describe("the keyboard's focus in the lists of the real window", () => {
  for (const [name, spec] of Object.entries(LISTS)) {
    it(`${name}: entered by Tab, moved and acted on by keys, the focus stays in the list, in sight, seen, and the page keeps still`, async () => {
      for (const { seed, steps } of seedsOfRun(`focus property (real window), ${name}`, { kept: KEPT[name] ?? [], fresh: 1, steps: STEPS })) {
        const port = await freePort();
        const backend = await startBackend(officeRoutes(port), { port, discovery: true });
        let session;
        try {
          session = await openOffice(driver, { width: 800, height: 600 });
          await enterView(session, spec.view, spec.rows);
          // The pointer away from the rows: a hovered row would be tinted.
          await xPointAt(session, 5, 5);
          await tabInto(session, spec.from, spec.list);
          const draw = random(seed);
          const faults = [];
          const done = ["Tab"];
          const started = Date.now();
          const choices = [...spec.keys.map((key) => ({ key, moves: true })), ...spec.acts.flatMap((act) => [act, act])];
          let step = 0;
          for (; step < steps && Date.now() - started < BUDGET_MS; step++) {
            const where = `seed ${seed}, step ${step} (${done.slice(-4).join(" → ")})`;
            const facts = await focusFacts(session, spec.list);
            assert.equal(facts.onDocument, false, `${where}: the focus fell to the document`);
            assert.equal(facts.inList, true, `${where}: the focus left the list (${facts.what})`);
            const choice = step === 0 ? { key: null } : draw.pick(choices);
            if (choice.key) {
              done.push(choice.key);
              await xKey(session, choice.key);
              if (choice.settle) await waitFor("the action done", async () => !(await session.execute("return Boolean(document.querySelector(arguments[0]))", choice.settle)), { timeout: 60_000 });
              if (choice.done) await waitFor("the action done", () => session.execute("return Boolean(document.querySelector(arguments[0]))", choice.done), { timeout: 60_000 });
            }
            const there = `seed ${seed}, step ${step} (${done.slice(-4).join(" → ")})`;
            await waitFor(`${there}: the focus back off the document`, () =>
              session.execute("const a = document.activeElement; return Boolean(a && a !== document.body && a !== document.documentElement);"), { timeout: 60_000 }).catch(() => {});
            await scrollSettled(session);
            const first = await rowsOnScreen(session, spec.rows, spec.attribute);
            const now = await focusFacts(session, spec.list);
            assert.equal(now.onDocument, false, `${there}: the focus fell to the document`);
            assert.equal(now.inList, true, `${there}: the focus left the list (${now.what})`);
            if (!choice.away) assert.equal(now.inSight, true, `${there}: the focus is out of sight (${now.what} at ${JSON.stringify(now.box)})`);
            await pause(600);
            const later = await rowsOnScreen(session, spec.rows, spec.attribute);
            const moved = Object.keys(first).filter((key) => key in later && Math.abs(later[key] - first[key]) > 1).map((key) => `${key}: ${first[key]} → ${later[key]}`);
            assert.deepEqual(moved, [], `${there}: the page moved by itself`);
            if (now.inSight) {
              const share = await lookShare(session, now.box);
              // Kept apart: the run goes on, so that the other properties
              // are tried on every step even where the look fails.
              if (share < 1) faults.push(`${there}: the focused ${now.what} looks as it does unfocused (${share.toFixed(2)} of its perimeter changed)`);
            }
          }
          console.log(`seed ${seed}: ${step} steps in ${Date.now() - started} ms`);
          assert.deepEqual(faults, [], "the focus is seen on every step");
        } finally {
          if (session) await closeOffice(session);
          await backend.stop();
        }
      }
    });
  }
});
