// A seeded random run of the keyboard through the lists of the real window
// (WebKitGTK), keys typed through the X server as a person types them:
// entered by Tab, moved with the arrows, Page keys, Home and End, acted on
// with Enter and Space; reloads that no longer hold the focused row, and
// picks whose answer the backend holds until the user's next key. After
// each step the focus is not on the document, is inside the same list (or
// on the control acted on) and in sight, looks unlike the same element
// unfocused (by the screenshot's pixels: the engine decides what it draws,
// not the computed style), a step that should not move the page did not,
// and nothing moves the page once the step is done.
// Each run draws a new seed per list and prints it; QUELVAR_SEED=<seed>
// runs that seed alone. A budget of time bounds a new seed's run (it says
// how far it got); a kept seed runs all the steps it was kept with.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { clientDetailReply, clientsReply, dashboardReply, exercisesReply, informativeReply, ivaFavorReply, pendingTasks, usersReply } from "../../bench/support/office.mjs";
import {
  archiveTask,
  atScrollEndInPage,
  focusPlaceInPage,
  latePick,
  movedRows,
  pickChoice,
  reloadWithout,
  rowsOnScreenInPage,
  statusToggle,
} from "../page/support/focus-steps.mjs";
import { settingsRoutes } from "../../bench/support/office-routes.mjs";
import { ownShare } from "../page/support/shares.mjs";
import { random, seedsOfRun } from "../page/support/user-moves.mjs";
import { routes as signInRoutes } from "./routes.mjs";
import { officeBehindProxy } from "./lib/office-session.mjs";
import { readPng } from "./lib/png.mjs";
import { nextFrame, scrollSettled, xClick, xKey, xPointAt } from "./lib/x-input.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const today = new Date();
const YEAR = today.getFullYear();
const MONTH = today.getMonth() + 1;
const PERIOD = `year=${YEAR}&month=${MONTH}`;
const STEPS = 6;
// Seeds that found faults, with the steps they took ("plain": drawn from
// the keys and Enter alone, as then): Home, Enter (the detail brought into
// sight below the list), then Up at the list's top left the focused row
// out of sight.
// Decl. informativas, End → Enter → Enter → Down: the last active client
// is followed by the inactive group's label and its empty note, which take
// no focus; Down on it did nothing, and the row the detail had taken out of
// sight stayed there.
// A contributor's periods, End onto the last period: the box scrolled it
// in to its very edge and cut off its focus ring; and the period picked,
// left at the window's top edge as the detail came into sight, then
// brought into sight by a key with no room for its ring.
// Pendientes, Home → Space, then Down, then the answer: the task marked at
// the top of what showed went to the completed group, and took the page
// with it.
// The IVA contributors, Enter → Page Down → a reload without the focused
// contributor: in their grid of two columns the next line comes up by a
// line's room, which the test took for none (the next contributor stands
// beside the one removed).
// A client's obligations, End → Space on the last toggle: the page took the
// key for a scroll on its way, and the detail drawn anew left the toggle
// 156,000 px below what showed.
const KEPT = {
  "the client list": [[2137129624, 9, "plain"]],
  // Enter → a reload without the focused row → End → Enter: the pick took
  // the page down to the detail and left 22 px of the last row at the
  // window's top, its ring showing there; the test counted the window's
  // edge among the row's edges, where no ring can show.
  "Decl. informativas": [[176408858, 7], [1777562146, 6]],
  // PageDown → Space → Enter → a reload without the focused row: the pick
  // took the page down to the detail, the list (a box that scrolls by
  // itself) wholly above the window, and the rows past its own edges, which
  // no one sees, closed up in two columns of unlike heights; the test took
  // them for rows in sight.
  "Saldos a favor de IVA, the contributors": [[899318752, 4], [73393917, 6]],
  "Saldos a favor de IVA, a contributor's periods": [[899979537, 8], [1174592490, 6]],
  // ArrowUp → End → Space → Space, then a key, then the answer: the last
  // open task went to the completed ones, and the rows above it came down
  // by its room, the gap above it included, which the test took for its
  // height alone.
  Pendientes: [[1034768593, 8], [520001751, 6]],
  "a client's 2,000 obligations": [[2031609779, 6]],
};
const BUDGET_MS = 30_000;
const WAIT = { timeout: 60_000 };

// What the fake backend answers as it is: signing in, the dashboard and the
// settings a view loads beside its list. The lists themselves, which change
// under the user, come from the proxy's office (see officeFor).
function fixedRoutes(port) {
  const json = (method, p, body) => ({ method, path: p, replies: [{ status: 200, json: body }] });
  return [
    ...signInRoutes(port, { setupRequired: false }),
    json("GET", `/api/dashboard?${PERIOD}`, dashboardReply({ year: YEAR, month: MONTH, entries: 40, clients: 300 })),
    json("GET", "/api/configuracion/ejercicios", exercisesReply(YEAR)),
    ...settingsRoutes(),
  ];
}

// The office whose lists the steps change: 300 clients (the first with 2,000
// obligations), 60 open tasks, 300 informative clients, 300 users and 300
// IVA contributors. answer(method, target, body) gives the proxy's reply.
function officeFor() {
  const clients = clientsReply({ year: YEAR, month: MONTH, count: 300 });
  const office = {
    clients: clients.active,
    tasks: pendingTasks({ count: 60, year: YEAR }),
    archived: [],
    informative: informativeReply({ year: YEAR, month: MONTH, count: 300 }).active,
    users: usersReply({ count: 300, clients: 300 }),
    // 300 contributors; the first has 48 filings, whose periods make a
    // list of their own.
    contributors: ivaFavorReply({ contributors: 300, filings: 300, year: YEAR }).contributors.map((c) =>
      c.id === 1 ? { ...c, active: true, reviewed: true, currentBalanceCents: 1_500_000 } : c,
    ),
    filings: ivaFavorReply({ contributors: 1, filings: 48, year: YEAR }),
    // Client 2's obligations (client 1 is inactive), without files: the
    // status toggle is the one control of each row.
    obligations: clientDetailReply({ clientId: 2, year: YEAR, month: MONTH, obligations: 2000 }).obligations.map((o) => ({ ...o, files: [] })),
  };
  const reply = (json) => ({ status: 200, json });
  office.answer = (method, target, body) => {
    let m;
    if (method === "GET" && target.startsWith("/api/clientes?")) return reply({ ...clients, active: office.clients });
    if (method === "GET" && (m = /^\/api\/clientes\/(\d+)\?/.exec(target))) {
      const id = Number(m[1]);
      const detail = clientDetailReply({ clientId: id, year: YEAR, month: MONTH, obligations: 3 });
      return reply(id === 2 ? { ...detail, obligations: office.obligations } : detail);
    }
    if (method === "POST" && (m = /^\/api\/declaraciones\/(\d+)\/estado$/.exec(target))) {
      const id = Number(m[1]);
      const { status } = JSON.parse(body);
      office.obligations = office.obligations.map((o) => (o.id === id ? { ...o, status } : o));
      return reply({ id, status, message: "ok" });
    }
    if (method === "GET" && target === "/api/pendientes?archived=false") return reply(office.tasks);
    if (method === "GET" && target === "/api/pendientes?archived=true") return reply(office.archived);
    if (method === "PUT" && (m = /^\/api\/pendientes\/(\d+)\/estado$/.exec(target))) {
      const id = Number(m[1]);
      const { completed } = JSON.parse(body);
      office.tasks = office.tasks.map((t) => (t.id === id ? { ...t, status: completed ? "completada" : "pendiente" } : t));
      return reply(office.tasks.find((t) => t.id === id));
    }
    if (method === "POST" && (m = /^\/api\/pendientes\/(\d+)\/archivar$/.exec(target))) {
      const id = Number(m[1]);
      const task = { ...office.tasks.find((t) => t.id === id), archived: true };
      office.tasks = office.tasks.filter((t) => t.id !== id);
      office.archived = [...office.archived, task];
      return reply(task);
    }
    if (method === "GET" && target.startsWith("/api/declaraciones-informativas?")) {
      return reply({ protocol_version: 1, data_status: "ready", year: YEAR, month: MONTH, active: office.informative, inactive: [] });
    }
    if (method === "GET" && target === "/api/usuarios") return reply(office.users);
    if (method === "GET" && target === "/api/iva-saldos") return reply({ ...office.filings, contributors: office.contributors });
    return undefined;
  };
  return office;
}

// The program, started once for every seed of every list: then for each
// seed its page emptied of what it kept, loaded anew (the boxes at their
// tops, for the engine to restore no scroll) and signed in again. Starting
// the program anew for each seed took most of the property's time. A page
// that will not load anew gets a new program.
const stage = officeBehindProxy(fixedRoutes);

// The keys by their X names.
const X_KEYS = { ArrowDown: "Down", ArrowUp: "Up", ArrowLeft: "Left", ArrowRight: "Right", PageDown: "Next", PageUp: "Prior", Enter: "Return", " ": "space" };

function inPage(session, fn, arg = null) {
  return session.execute(`return (${fn})(arguments[0]);`, arg);
}

// Every answer asked for is in (but those held) and drawn, and the page
// has stopped scrolling.
async function settled(session) {
  await waitFor("the office quiet", async () => stage.proxy.quiet(), WAIT);
  await nextFrame(session);
  await scrollSettled(session);
}

// The user of the shared steps in the real window: keys through the X
// server; a reload is the view's own, as entering it again starts it,
// with the focus left where it is.
function windowUser(session, { view, late = null }) {
  return {
    press: (key) => xKey(session, X_KEYS[key] ?? key),
    settled: () => settled(session),
    inPage: (fn, arg) => inPage(session, fn, arg),
    reload: () => session.execute("document.querySelector(arguments[0]).click(); return null;", `[data-dashboard-view="${view}"]`),
    gone: (selector) =>
      waitFor(`${selector} gone`, async () => !(await session.execute("return Boolean(document.querySelector(arguments[0]))", selector)), WAIT),
    until: (fn, arg) => waitFor("the page to show the change", async () => Boolean(await inPage(session, fn, arg)), WAIT),
    held: () => stage.proxy.hold(...late),
  };
}

// The pixels of a box and a margin around it (where a ring standing off the
// element is drawn), in the screenshot's own scale, and the length of the
// box's edges that lie on the screen: an edge cut off by the window's edge
// shows no ring, and a row a pick scrolled mostly away shows only the rest.
function crop(png, box, margin = 5) {
  const image = readPng(png);
  const scale = image.width / box.windowWidth;
  const [left, top] = [Math.floor((box.left - margin) * scale), Math.floor((box.top - margin) * scale)];
  const [right, bottom] = [Math.ceil((box.right + margin) * scale), Math.ceil((box.bottom + margin) * scale)];
  const x0 = Math.max(0, left);
  const y0 = Math.max(0, top);
  const x1 = Math.min(image.width, right);
  const y1 = Math.min(image.height, bottom);
  const pixels = [];
  for (let y = y0; y < y1; y++) for (let x = x0; x < x1; x++) pixels.push(image.pixel(x, y));
  const [width, height] = [Math.max(0, x1 - x0), Math.max(0, y1 - y0)];
  const perimeter = (top >= 0) * width + (bottom <= image.height) * width + (left >= 0) * height + (right <= image.width) * height;
  return { pixels, perimeter };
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

const shows = (session, selector) => session.execute("return Boolean(document.querySelector(arguments[0]))", selector);

async function enterView(session, view, rows) {
  await session.click(`[data-dashboard-view="${view}"]`);
  await waitFor(`rows of ${view}`, () => shows(session, rows), WAIT);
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

const KEYS = ["ArrowDown", "ArrowUp", "PageDown", "PageUp", "Home", "End"];
const keySteps = (user, keys = KEYS) => keys.map((key) => ({ name: key, weight: 1, moves: true, run: () => user.press(key) }));

// Each list: the view, its rows and their key, where Tab enters it from,
// how it is opened (enter), and its steps beyond the keys. late: the
// request its late pick holds.
const LISTS = {
  "the client list": {
    view: "contribuyentes",
    rows: "#active-clients-body tr[data-client-id]",
    attribute: "data-client-id",
    list: "#active-clients-body",
    from: "#hide-presented-clients",
    late: ["GET", (target) => /^\/api\/clientes\/\d+\?/.test(target)],
    steps: (user, office, session) => {
      const detail = () => waitFor("the detail", () => shows(session, "#client-detail h2"), WAIT);
      return [
        // Enter opens the client: the detail comes into sight, and the row
        // may leave the window until the next key brings it back.
        pickChoice(user, "Enter", { done: detail }),
        latePick(user, { rows: ["#active-clients-body tr[data-client-id]", "data-client-id"], list: "#active-clients-body", on: "tr[data-client-id]", done: detail }),
        reloadWithout(user, {
          rows: "#active-clients-body tr",
          attribute: "data-client-id",
          drop: (id) => {
            office.clients = office.clients.filter((c) => c.id !== id);
            return true;
          },
        }),
      ];
    },
    // The steps the kept "plain" seeds were drawn from.
    plain: (user, office, session) => [pickChoice(user, "Enter", { done: () => waitFor("the detail", () => shows(session, "#client-detail h2"), WAIT) })],
  },
  Pendientes: {
    view: "pendientes",
    rows: "#pending-active-list [data-pending-task-row]",
    attribute: "data-pending-task-row",
    list: "#pending-active-list",
    from: '[data-dashboard-view="pendientes"]',
    late: ["PUT", (target) => /^\/api\/pendientes\/\d+\/estado$/.test(target)],
    steps: (user, office, session) => {
      const unmarked = () => waitFor("the box back", async () => !(await shows(session, "#pending-active-list .pending-task-toggle:disabled")), WAIT);
      return [
        // Space marks the task; the focus goes with it, to the other group
        // perhaps, and the list is reloaded after.
        { ...pickChoice(user, " ", { done: unmarked }), away: false },
        // From any task, the first in sight too: the answer moves the task
        // marked to the other group, while the user's key took the focus on.
        latePick(user, {
          key: " ",
          rows: ["#pending-active-list [data-pending-task-row]", "data-pending-task-row"],
          list: "#pending-active-list",
          on: ".pending-task-toggle",
          done: unmarked,
        }),
        archiveTask(user, { rows: "#pending-active-list [data-pending-task-row]", attribute: "data-pending-task-row" }),
        reloadWithout(user, {
          rows: "#pending-active-list [data-pending-task-row]",
          attribute: "data-pending-task-row",
          drop: (id) => {
            office.tasks = office.tasks.filter((t) => t.id !== id);
            return true;
          },
        }),
      ];
    },
  },
  "the calendar": {
    view: "principal",
    rows: "#calendar-grid [data-date]",
    attribute: "data-date",
    list: "#calendar-grid",
    from: '[data-dashboard-view="principal"]',
    keys: [...KEYS, "ArrowLeft", "ArrowRight"],
    // At 800×600 a day picked brings its agenda, below the calendar, into
    // sight: the page moves, and the day picked may leave the window until
    // the next key brings it back.
    steps: (user) => [pickChoice(user, "Enter"), pickChoice(user, " ")],
  },
  "Decl. informativas": {
    view: "informativas",
    rows: "#informative-clients-body tr[data-informative-client-id]",
    attribute: "data-informative-client-id",
    list: "#informative-clients-body",
    from: '[data-dashboard-view="informativas"]',
    late: ["GET", (target) => /^\/api\/clientes\/\d+\?/.test(target)],
    steps: (user, office) => [
      pickChoice(user, "Enter"),
      latePick(user, { rows: ["#informative-clients-body tr[data-informative-client-id]", "data-informative-client-id"], list: "#informative-clients-body", on: "tr[data-informative-client-id]" }),
      reloadWithout(user, {
        rows: "#informative-clients-body tr",
        attribute: "data-informative-client-id",
        drop: (id) => {
          office.informative = office.informative.filter((c) => c.id !== id);
          return true;
        },
      }),
    ],
  },
  "Saldos a favor de IVA, the contributors": {
    view: "iva-favor",
    rows: "#iva-contributor-list [data-iva-client-id]",
    attribute: "data-iva-client-id",
    list: "#iva-contributor-list",
    from: "#iva-show-all-contributors",
    steps: (user, office) => [
      pickChoice(user, "Enter"),
      pickChoice(user, " "),
      // The first keeps its periods for the list below.
      reloadWithout(user, {
        rows: "#iva-contributor-list ",
        attribute: "data-iva-client-id",
        drop: (id) => {
          if (id === 1) return false;
          office.contributors = office.contributors.filter((c) => c.id !== id);
          return true;
        },
      }),
    ],
  },
  "Saldos a favor de IVA, a contributor's periods": {
    view: "iva-favor",
    rows: "#iva-period-list .iva-period-option",
    attribute: "data-iva-source-filing",
    list: "#iva-period-list",
    from: "#iva-include-used",
    open: async (session) => {
      await xClick(session, '#iva-contributor-list [data-iva-client-id="1"]');
      await waitFor("the periods", () => session.execute("return document.querySelectorAll('#iva-period-list .iva-period-option').length > 10"), WAIT);
    },
    steps: (user) => [pickChoice(user, "Enter"), pickChoice(user, " ")],
  },
  "Configuración's users": {
    view: "configuracion",
    rows: "#users-list [data-managed-user-id]",
    attribute: "data-managed-user-id",
    list: "#users-list",
    from: '[data-configuration-tab="usuarios-panel"]',
    open: async (session) => {
      await session.click('[data-configuration-tab="usuarios-panel"]');
      await waitFor("the users", () => shows(session, "#users-list [data-managed-user-id]"), WAIT);
    },
    steps: (user, office) => [
      // The user picked fills the form beside or below the list.
      pickChoice(user, "Enter"),
      reloadWithout(user, {
        rows: "#users-list ",
        attribute: "data-managed-user-id",
        drop: (id) => {
          office.users = office.users.filter((u) => u.id !== id);
          return true;
        },
      }),
    ],
  },
  "a client's 2,000 obligations": {
    view: "contribuyentes",
    rows: "#client-detail-obligations .detail-obligation-status-button",
    attribute: "data-declaration-id",
    list: "#client-detail-obligations",
    from: "#edit-client-button",
    open: async (session) => {
      await xClick(session, '#active-clients-body tr[data-client-id="2"]');
      await waitFor("the obligations", () => session.execute("return document.querySelectorAll('#client-detail-obligations .detail-obligation-row').length > 5"), WAIT);
      await scrollSettled(session);
    },
    steps: (user) => [statusToggle(user, "Enter"), statusToggle(user, " ")],
  },
};

// The steps drawn by weight: each step as often in the pool as it weighs.
function pool(steps) {
  return steps.flatMap((step) => Array.from({ length: step.weight }, () => step));
}

// Each list's seeds, each seed a test of its own: the kept ones, then one
// new one. ctest deals them out over several entries
// (../page/support/shares.mjs), each entry starting one program for its
// seeds: a seed costs its steps and the setting up of its list, about 2 s
// each in a full run of the suite; one entry takes at most 60 of them
// (under 3 minutes with the program's start).
const RUNS = Object.entries(LISTS).flatMap(([name, spec]) =>
  seedsOfRun(`focus property (real window), ${name}`, { kept: KEPT[name] ?? [], fresh: 1, steps: STEPS }).map((run) => ({ name, spec, ...run })),
);
const SHARE = ownShare(RUNS, { cost: ({ steps }) => steps + 4, most: 60, file: "tests/e2e/focus-property.test.mjs" });

describe("the keyboard's focus in the lists of the real window", () => {
  for (const { name, spec, seed, steps, plain, kept } of SHARE) {
    it(`${name}, seed ${seed} (${steps} steps): entered by Tab, moved and acted on by keys, the focus stays in the list, in sight, seen, and the page keeps still`, async () => {
      const office = officeFor();
      stage.proxy.answer(office.answer);
      const setUp = Date.now();
      const session = await stage.fresh();
      await enterView(session, spec.view, spec.open ? `[data-dashboard-view="${spec.view}"].is-active` : spec.rows);
      await spec.open?.(session);
      // The pointer away from the rows: a hovered row would be tinted.
      await xPointAt(session, 5, 5);
      await tabInto(session, spec.from, spec.list);
      const user = windowUser(session, { view: spec.view, late: spec.late });
      const choices = pool([...keySteps(user, spec.keys), ...(plain ? spec.plain : spec.steps)(user, office, session)]);
      const draw = random(seed);
      const faults = [];
      const done = ["Tab"];
      const started = Date.now();
      const ready = started - setUp;
      let seenBefore = true;
      let step = 0;
      // A new seed stops at the budget, saying so; a kept one runs all the
      // steps it was kept with.
      for (; step < steps && (kept || Date.now() - started < BUDGET_MS); step++) {
        // Step 0 checks where Tab left the focus.
        const choice = step === 0 ? null : draw.pick(choices);
        const before = await inPage(session, rowsOnScreenInPage, [spec.rows, spec.attribute]);
        let slack = 0;
        if (choice) {
          done.push(choice.name);
          if (process.env.FOCUS_TRACE) console.log(`step ${step}: ${choice.name}`);
          try {
            slack = (await choice.run(draw)) ?? 0;
          } catch (error) {
            error.message = `seed ${seed}, step ${step} (${done.slice(-4).join(" → ")}): ${error.message}`;
            throw error;
          }
        }
        const there = `seed ${seed}, step ${step} (${done.slice(-4).join(" → ")})`;
        await waitFor(`${there}: the focus back off the document (it fell to the document)`, () =>
          session.execute("const a = document.activeElement; return Boolean(a && a !== document.body && a !== document.documentElement);"), WAIT);
        await settled(session);
        const first = await inPage(session, rowsOnScreenInPage, [spec.rows, spec.attribute]);
        const now = await inPage(session, focusPlaceInPage, spec.list);
        assert.equal(now.onDocument, false, `${there}: the focus fell to the document`);
        assert.equal(now.inList, true, `${there}: the focus left the list (${now.what})`);
        // A step that may not move the page leaves a focus out of sight
        // (after a pick showed the detail) where it was.
        const mayMove = !choice || choice.moves;
        if (!choice?.away && (mayMove || seenBefore)) assert.equal(now.inSight, true, `${there}: the focus is out of sight (${now.what} at ${JSON.stringify(now.box)})`);
        seenBefore = now.inSight;
        if (!mayMove) {
          const moved = movedRows(before, first, slack, await inPage(session, atScrollEndInPage, spec.list));
          assert.deepEqual(moved, [], `${there}: the page moved by itself`);
        }
        // Nothing moves once the page has come to rest.
        await scrollSettled(session);
        const later = await inPage(session, rowsOnScreenInPage, [spec.rows, spec.attribute]);
        const drifted = Object.keys(first).filter((key) => key in later && Math.abs(later[key] - first[key]) > 1).map((key) => `${key}: ${first[key]} → ${later[key]}`);
        assert.deepEqual(drifted, [], `${there}: the page moved by itself after the step`);
        if (now.inSight) {
          const share = await lookShare(session, now.box);
          // Kept apart: the run goes on, so that the other properties
          // are tried on every step even where the look fails.
          if (share < 1) faults.push(`${there}: the focused ${now.what} looks as it does unfocused (${share.toFixed(2)} of its perimeter changed)`);
        }
      }
      console.log(`seed ${seed}: set up in ${ready} ms, ${step} of ${steps} steps in ${Date.now() - started} ms${step < steps ? " (a new seed, stopped at the budget)" : ""}`);
      assert.ok(!kept || step === steps, `seed ${seed}: a kept seed runs all its steps; it ran ${step} of ${steps}`);
      assert.deepEqual(faults, [], "the focus is seen on every step");
    });
  }
});
