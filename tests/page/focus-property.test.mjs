// The focus over generated runs of keys and actions in the lists of the
// views: after each step it is not on the document, it is inside the same
// list (or on the control acted on), it is in sight, it looks unlike the
// same element unfocused, and a reload did not move the page by itself.
// Each run draws new seeds from the clock and prints them; seeds that found
// a fault are kept below and run every time, all their steps; a budget of
// time bounds a new seed's run (it says how far it got).
import assert from "node:assert/strict";
import { test } from "node:test";
import { callOperation, catalog, catalogObligation, clientRow, clientsReply, detailReply, identity, obligation, openClients } from "./support/clients-fixture.mjs";
import { openConfiguration, user } from "./support/config-cuentas-fixture.mjs";
import { showView } from "./support/probe-page.mjs";
import { atScrollEndInPage, focusPlaceInPage, latePick, movedRows, pickChoice as pickStep, reloadWithout as reloadStep, rowsOnScreenInPage, scrollsInPage, statusToggle } from "./support/focus-steps.mjs";
import { waitUntil } from "./support/harness.mjs";
import { ownShare } from "./support/shares.mjs";
import { random, scrollsEnded, seedsOfRun } from "./support/user-moves.mjs";

// 2442839908: a reload removing a row near the end of the document, which the
// engine then takes up partly by moving the view.
// 2678580750: in Decl. informativas, a reload without the client shown in
// the detail empties the detail below the list, and the engine takes the
// view up by what the page lost.
// 1068919980: the client list's last active row, focused at the top edge of
// the tables' box, removed by a reload: the row above takes the focus and
// comes into sight.
const KEPT_SEEDS = [2442839908, 2678580750, 1068919980];
const FRESH = 1;
// Steps per seed, and the time after which a new seed's run stops early on
// a slow machine (it says how far it got); a kept seed runs all its steps.
const STEPS = 30;
const BUDGET_MS = 60_000;

// Printed by seedsOfRun, which draws the fresh ones apart from other test
// files started at the same time.
const SEEDS = seedsOfRun("focus property", { kept: KEPT_SEEDS.map((seed) => [seed]), steps: STEPS, fresh: FRESH });

// The tests of this file, each seed's run of each list a test of its own on
// a page of its own: ctest deals them out over several entries
// (support/shares.mjs), a run costing its steps (`lists`: the number of
// lists it walks) and the opening of its page, as much as 20 steps, about
// 0.4 s each with every core busy; one entry takes at most 400 of them.
// Registered at the end of the file.
const RUNS = [];
function property(title, body, { seeded = true, lists = 1 } = {}) {
  if (!seeded) RUNS.push({ title, cost: 20, body: (t) => body(t) });
  else for (const run of SEEDS) RUNS.push({ title: title.replace(":", `, seed ${run.seed}:`), cost: run.steps * lists + 20, body: (t) => body(t, run) });
}

// Where the focus is and how it looks, measured in the page: the computed
// outline (where it stands too: the chosen calendar day keeps a mark in the
// ring's colour, and focused the ring stands off it), shadow and background
// with the focus, then without it (the focus put back at once, without
// scrolling).
async function focusFacts(page, listSelector) {
  const place = await page.evaluate(focusPlaceInPage, listSelector);
  if (place.onDocument) return place;
  const looks = await page.evaluate(() => {
    const element = document.activeElement;
    const look = () => {
      const style = getComputedStyle(element);
      return [style.outlineStyle, style.outlineWidth, style.outlineColor, style.outlineOffset, style.boxShadow, style.backgroundColor].join("|");
    };
    const focusedLook = look();
    element.blur();
    const plainLook = look();
    element.focus({ preventScroll: true });
    return { seen: focusedLook !== plainLook, back: document.activeElement === element };
  });
  return { ...place, ...looks };
}

const rowsOnScreen = (page, rows, attribute) => page.evaluate(rowsOnScreenInPage, [rows, attribute]);
const atScrollEnd = (page, list) => page.evaluate(atScrollEndInPage, list);
const scrolls = (page) => page.evaluate(scrollsInPage);

// Runs `steps` drawn from `choices` ({ name, weight, run(page), settles(page) });
// checks the focus after each. moves: whether the step may scroll the page.
// Every answer the page asked for drawn, and every scroll ended: where a
// step is judged.
async function atRest({ page, bridge }) {
  await bridge.quiet(page);
  await scrollsEnded(page);
}

// run: the seed, its steps, and whether it is kept.
async function runSteps(opened, { seed, steps, kept }, listSelector, [rows, attribute], choices) {
  const { page } = opened;
  const draw = random(seed);
  const total = choices.reduce((sum, choice) => sum + choice.weight, 0);
  const done = [];
  const unseen = [];
  const started = Date.now();
  let seenBefore = true;
  let step = 0;
  for (; step < steps && (kept || Date.now() - started < BUDGET_MS); step++) {
    let at = draw.next() * total;
    const choice = choices.find((c) => (at -= c.weight) < 0) ?? choices[0];
    done.push(choice.name);
    const before = await rowsOnScreen(page, rows, attribute);
    const scrolledBefore = await scrolls(page);
    if (process.env.FOCUS_TRACE) console.log(`step ${step}: ${choice.name}`);
    const where = `seed ${seed}, step ${step} (${done.slice(-4).join(" → ")})`;
    let slack;
    try {
      slack = (await choice.run(draw)) ?? 0;
    } catch (error) {
      error.message = `${where}: ${error.message}`;
      throw error;
    }
    await atRest(opened);
    // The focus back off the document, as the page gives it back after a
    // region is drawn anew.
    await waitUntil(page, `${where}: the focus back off the document (it fell to the document)`, () => document.activeElement && document.activeElement !== document.body);
    const facts = await focusFacts(page, listSelector);
    assert.equal(facts.onDocument, false, `${where}: the focus fell to the document`);
    assert.equal(facts.inList, true, `${where}: the focus left the list (${facts.what})`);
    // A step that may not move the page leaves a focus out of sight (after
    // a pick showed the detail) where it was.
    if (!choice.away && (choice.moves || seenBefore)) assert.equal(facts.inSight, true, `${where}: the focus is out of sight (${facts.what})`);
    seenBefore = facts.inSight;
    assert.equal(facts.back, true, `${where}: the focus did not come back to ${facts.what}`);
    // Kept apart: the run goes on, so that the other properties are tried
    // on every step even where the focus styling is what fails.
    if (!facts.seen) unseen.push(`${where}: the focused ${facts.what} looks as it does unfocused`);
    if (!choice.moves) {
      const moved = movedRows(before, await rowsOnScreen(page, rows, attribute), slack, await atScrollEnd(page, listSelector));
      assert.deepEqual(moved, [], `${where}: the page moved by itself (scroll positions ${scrolledBefore} → ${await scrolls(page)})`);
    }
  }
  console.log(`seed ${seed}: ${step} of ${steps} steps in ${Date.now() - started} ms${step < steps ? " (a new seed, stopped at the budget)" : ""}`);
  assert.ok(!kept || step === steps, `seed ${seed}: a kept seed runs all its steps; it ran ${step} of ${steps}`);
  assert.deepEqual(unseen, [], "the focus is seen on every step");
}

const KEYS = ["ArrowDown", "ArrowUp", "PageDown", "PageUp", "Home", "End"];

function keyChoices(page, keys = KEYS) {
  return keys.map((key) => ({ name: key, weight: 2, moves: true, run: () => page.keyboard.press(key) }));
}

// The user of the shared steps in Chromium: keys by the keyboard, loads by
// the page's operations; held: what the test's handler of the pick holds.
function chromiumUser({ page, bridge }, { operation = null, held = null } = {}) {
  return {
    press: (key) => page.keyboard.press(key === " " ? "Space" : key),
    settled: () => atRest({ page, bridge }),
    inPage: (fn, arg) => page.evaluate(fn, arg),
    reload: () => callOperation(page, operation),
    gone: (selector) => page.locator(selector).waitFor({ state: "detached" }),
    until: (fn, arg) => page.waitForFunction(fn, arg, { timeout: 60_000 }),
    held,
  };
}

function pickChoice(opened, key) {
  return pickStep(chromiumUser(opened), key);
}

// A reload by `operation` after drop(key) took the focused row out of the
// data (answering whether it did).
function reloadWithout(opened, name, rows, attribute, operation, drop) {
  return reloadStep(chromiumUser(opened, { operation }), { name, rows, attribute, drop });
}

// A late answer: the handler of a list's pick holds the next call while
// `late.wanted`, until the test lets it go.
function lateAnswers() {
  const late = { wanted: false, came: null, release: null };
  return {
    late,
    // Answers `reply` now, or once released when a hold is wanted.
    answer(reply) {
      if (!late.wanted) return reply;
      late.wanted = false;
      return new Promise((resolve) => {
        late.release = () => resolve(reply);
        late.came?.();
      });
    },
    held() {
      late.wanted = true;
      return {
        arrived: new Promise((resolve) => (late.came = resolve)),
        release: () => {
          late.release?.();
          late.release = null;
        },
      };
    },
  };
}

property("the client list: Tab in, keys, Enter on a row, a reload without the focused row, a pick answered after the user moved on", async (t, run) => {
  let active = Array.from({ length: 400 }, (_, i) => clientRow(i + 1, `Cliente ${String(i + 1).padStart(3, "0")}`));
  const answers = lateAnswers();
  const opened = await openClients(t, {
    viewport: { width: 800, height: 600 },
    setup(b) {
      b.on("get_clients", () => clientsReply({ active }));
      // Only the pick answered late waits; every other detail (a reload's,
      // a pick answered at once) answers at once.
      b.on("get_client_detail", (args) => answers.answer(detailReply({ client: identity({ id: args.clientId }) })));
    },
  });
  const { page } = opened;
  await page.locator("#active-clients-body tr[data-client-id]").first().focus();
  const detailShown = () => page.locator("#client-detail h2").waitFor();
  await runSteps(opened, run, "#active-clients-body", ["#active-clients-body tr[data-client-id]", "data-client-id"], [
    ...keyChoices(page),
    pickStep(chromiumUser(opened), "Enter", { done: detailShown }),
    latePick(chromiumUser(opened, { held: answers.held }), { rows: ["#active-clients-body tr[data-client-id]", "data-client-id"], list: "#active-clients-body", on: "tr[data-client-id]", done: detailShown }),
    reloadWithout(opened, "reload without the focused row", "#active-clients-body tr", "data-client-id", "loadClients", (id) => {
      active = active.filter((client) => client.id !== id);
      return true;
    }),
  ]);
  answers.late.release?.();
  await page.close();
});

property("Decl. informativas: keys, Enter on a row, a reload without the focused row", async (t, run) => {
  let active = Array.from({ length: 400 }, (_, i) => ({
    id: i + 1, client_name: `Cliente ${String(i + 1).padStart(3, "0")}`, rfc: null, status: "pendiente", obligations: [],
  }));
  const opened = await openClients(t, {
    view: null,
    viewport: { width: 800, height: 600 },
    setup(b) {
      b.on("get_informative_clients", (args) => ({ protocol_version: 1, data_status: "ready", year: args.year, month: args.month, active, inactive: [] }));
      b.on("get_client_detail", (args) => detailReply({ client: identity({ id: args.clientId }), informative: [] }));
      b.answer("get_obligaciones", catalog([catalogObligation("DIOT_MENSUAL", "DIOT")]));
    },
  });
  const { page, bridge } = opened;
  const rows = "#informative-clients-body tr[data-informative-client-id]";
  await showView(page, "informativas");
  await page.locator(rows).first().focus();
  await runSteps(opened, run, "#informative-clients-body", [rows, "data-informative-client-id"], [
    ...keyChoices(page),
    pickChoice(opened, "Enter"),
    reloadWithout(opened, "reload without the focused row", "#informative-clients-body tr", "data-informative-client-id", "loadInformatives", (id) => {
      active = active.filter((client) => client.id !== id);
      return true;
    }),
  ]);
  await page.close();
});

property("Decl. informativas: the last active client is followed by the inactive group's label and its empty note: Down and Page Down reach it, keep the focus there and bring it into sight", async (t) => {
  const active = Array.from({ length: 400 }, (_, i) => ({
    id: i + 1, client_name: `Cliente ${String(i + 1).padStart(3, "0")}`, rfc: null, status: "pendiente", obligations: [],
  }));
  const { page } = await openClients(t, {
    view: null,
    viewport: { width: 800, height: 600 },
    setup(b) {
      b.on("get_informative_clients", (args) => ({ protocol_version: 1, data_status: "ready", year: args.year, month: args.month, active, inactive: [] }));
    },
  });
  await showView(page, "informativas");
  const rows = "#informative-clients-body tr[data-informative-client-id]";
  await page.locator(rows).first().focus();
  await page.keyboard.press("End");
  await page.locator(`${rows}[data-informative-client-id="400"]`).waitFor();
  // Each from a row near the end, taken out of sight (as a detail brought in
  // elsewhere takes it), then the key.
  for (const [from, key] of [[400, "ArrowDown"], [400, "PageDown"], [399, "PageDown"]]) {
    await page.locator(`${rows}[data-informative-client-id="${from}"]`).focus();
    await page.evaluate(() => {
      for (let box = document.getElementById("informative-clients-body"); box; box = box.parentElement) box.scrollTop = 0;
      scrollTo(0, 0);
    });
    await scrollsEnded(page);
    await page.keyboard.press(key);
    await scrollsEnded(page);
    const place = await page.evaluate(focusPlaceInPage, "#informative-clients-body");
    assert.match(place.what, / 400$/, `${key} from client ${from}: ${place.what}`);
    assert.equal(place.inSight, true, `${key} from client ${from}: the focused client is out of sight`);
  }
}, { seeded: false });

// IVA balances: the contributors given, the first with 48 periods of balance.
function ivaOffice(contributors) {
  const balances = Array.from({ length: 48 }, (_, i) => ({
    clientId: 1, filingId: 1000 + i, exercise: 2022 + Math.floor(i / 12), month: (i % 12) + 1,
    declaredCents: 100_000 + i, remainingCents: 50_000 + i, movements: [],
  }));
  return {
    contributors: contributors.map((c) => ({ id: c.id, name: c.name, rfc: null, active: true, reviewed: true, currentBalanceCents: c.id === 1 ? 50_047 : 0 })),
    declarations: balances.map((b) => ({
      id: b.filingId, clientId: 1, exercise: b.exercise, month: b.month, period: `${b.exercise}-${b.month}`, declarationType: "normal",
      presentationDate: null, operationNumber: null, periodicity: null, selected: false, selectedManually: false, sourceBalance: null,
      previousPeriodCredit: null, fileName: null,
    })),
    balances,
  };
}

property("Saldos a favor de IVA: the contributors and a contributor's periods: keys, Enter and Space pick, a reload without the focused contributor", async (t, run) => {
  let contributors = Array.from({ length: 400 }, (_, i) => ({ id: i + 1, name: `Contribuyente ${String(i + 1).padStart(3, "0")}` }));
  const opened = await openClients(t, {
    view: null,
    viewport: { width: 800, height: 600 },
    setup(b) {
      b.on("get_iva_favor", () => ivaOffice(contributors));
    },
  });
  const { page, bridge } = opened;
  await showView(page, "iva-favor");
  const people = "#iva-contributor-list [data-iva-client-id]";
  await page.locator(people).first().focus();
  await runSteps(opened, run, "#iva-contributor-list", [people, "data-iva-client-id"], [
    ...keyChoices(page),
    pickChoice(opened, "Enter"),
    pickChoice(opened, " "),
    // The first keeps its periods for the run below.
    reloadWithout(opened, "reload without the focused contributor", "#iva-contributor-list ", "data-iva-client-id", "loadIvaFavor", (id) => {
      if (id === 1) return false;
      contributors = contributors.filter((c) => c.id !== id);
      return true;
    }),
  ]);

  // The first contributor's 48 periods.
  const first = page.locator('#iva-contributor-list [data-iva-client-id="1"]');
  await page.evaluate(() => document.getElementById("iva-contributor-list").scrollTo(0, 0));
  await first.click();
  const periods = "#iva-period-list .iva-period-option";
  await page.locator(periods).nth(10).waitFor();
  await page.locator(periods).first().focus();
  await runSteps(opened, run, "#iva-period-list", [periods, "data-iva-source-filing"], [...keyChoices(page), pickChoice(opened, "Enter"), pickChoice(opened, " ")]);
  await page.close();
}, { lists: 2 });

property("Configuración, Usuarios: keys, Enter on a user, a reload without the focused user", async (t, run) => {
  let users = [user(1, "ana", "administrador"), ...Array.from({ length: 499 }, (_, i) => user(i + 2, `usuario${String(i + 2).padStart(3, "0")}`, "usuario", [7]))];
  const opened = await openConfiguration(t, {
    tab: "usuarios-panel",
    viewport: { width: 800, height: 600 },
    setup(b) {
      b.on("get_users", () => users);
      b.answer("get_clients", clientsReply({ active: [clientRow(7, "Comercial Norte")] }));
    },
  });
  const { page, bridge } = opened;
  const rows = "#users-list [data-managed-user-id]";
  await page.locator(rows).first().waitFor();
  await page.locator(rows).first().focus();
  await runSteps(opened, run, "#users-list", [rows, "data-managed-user-id"], [
    ...keyChoices(page),
    // The user picked fills the form beside or below the list.
    pickChoice(opened, "Enter"),
    reloadWithout(opened, "reload without the focused user", "#users-list ", "data-managed-user-id", "loadUsers", (id) => {
      users = users.filter((u) => u.id !== id);
      return true;
    }),
  ]);
  await page.close();
});

property("a client's detail, 2,000 obligations: keys, Enter and Space on a status toggle, the redraw after it keeps the focus on the toggle and the page still", async (t, run) => {
  let obligations = Array.from({ length: 2000 }, (_, i) =>
    obligation({ id: i + 1, name: `Obligación ${String(i + 1).padStart(4, "0")}`, status: i % 3 ? "pendiente" : "presentada" }),
  );
  const opened = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    viewport: { width: 800, height: 600 },
    setup(b) {
      b.on("get_client_detail", () => detailReply({ obligations }));
      b.on("update_declaration_status", (args) => {
        obligations = obligations.map((o) => (o.id === args.declarationId ? { ...o, status: args.status } : o));
        return { id: args.declarationId, status: args.status, message: "ok" };
      });
    },
  });
  const { page, bridge } = opened;
  await page.locator('#active-clients-body tr[data-client-id="7"]').click();
  const toggles = "#client-detail-obligations .detail-obligation-status-button";
  await page.locator(toggles).nth(5).waitFor();
  await page.locator(toggles).first().focus();
  await runSteps(opened, run, "#client-detail-obligations", [toggles, "data-declaration-id"], [
    ...keyChoices(page),
    ...["Enter", " "].map((key) => statusToggle(chromiumUser(opened), key)),
  ]);
  await page.close();
});

property("the calendar: keys, Enter and Space pick days, the focus stays in the grid", async (t, run) => {
  const opened = await openClients(t, { view: "principal" });
  const { page } = opened;
  await page.locator("#calendar-grid [data-date]").first().waitFor();
  await page.locator('#calendar-grid [tabindex="0"], #calendar-grid [data-date]:not([tabindex])').first().focus();
  await runSteps(opened, run, "#calendar-grid", ["#calendar-grid [data-date]", "data-date"], [
    ...keyChoices(page, [...KEYS, "ArrowLeft", "ArrowRight"]),
    ...["Enter", " "].map((key) => ({
      name: key === " " ? "Space" : key,
      weight: 2,
      moves: false,
      run: async () => {
        const date = await page.evaluate(() => document.activeElement?.dataset.date);
        await page.keyboard.press(key === " " ? "Space" : key);
        if (date) await page.locator(`#calendar-grid .is-selected[data-date="${date}"]`).waitFor();
      },
    })),
  ]);
  await page.close();
});

property("Pendientes: keys, Space on a box, and the reload after it", async (t, run) => {
  let open = Array.from({ length: 300 }, (_, i) => ({
    id: i + 1, description: `Tarea ${i + 1}`, status: "pendiente", clientId: null, clientName: null, scheduledDate: null,
    createdAt: "2026-03-01T10:00:00Z", archived: false,
  }));
  const opened = await openClients(t, {
    view: null,
    setup(b) {
      b.on("get_pending_tasks", (args) => (args.archived ? [] : open));
      b.on("update_pending_task_status", (args) => {
        open = open.map((entry) => (entry.id === args.taskId ? { ...entry, status: args.completed ? "completada" : "pendiente" } : entry));
        return { message: "ok" };
      });
    },
  });
  const { page, bridge } = opened;
  await showView(page, "pendientes");
  await page.locator("#pending-active-list .pending-task-toggle").first().focus();
  await runSteps(opened, run, "#pending-active-list", ["#pending-active-list [data-pending-task-row]", "data-pending-task-row"], [
    ...keyChoices(page),
    {
      name: "Space",
      weight: 3,
      // A task changed goes to the other group, and the focus with it.
      moves: true,
      run: async () => {
        await page.keyboard.press("Space");
        // The action ends with the reload it asks for.
        await bridge.quiet(page);
        await page.waitForFunction(() => !document.querySelector("#pending-active-list .pending-task-toggle:disabled"));
      },
    },
  ]);
  await page.close();
});

for (const { title, body } of ownShare(RUNS, { cost: ({ cost }) => cost, most: 400, file: "tests/page/focus-property.test.mjs" })) test(title, body);
