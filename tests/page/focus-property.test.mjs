// The focus over generated runs of keys and actions in the lists of the
// views: after each step it is not on the document, it is inside the same
// list (or on the control acted on), it is in sight, it looks unlike the
// same element unfocused, and a reload did not move the page by itself.
// Each run draws new seeds from the clock and prints them; seeds that found
// a fault are kept below and run every time; a budget of steps bounds it.
import assert from "node:assert/strict";
import { test } from "node:test";
import { callOperation, catalog, catalogObligation, clientRow, clientsReply, detailReply, identity, obligation, openClients } from "./support/clients-fixture.mjs";
import { openConfiguration, user } from "./support/config-cuentas-fixture.mjs";
import { showView } from "./support/probe-page.mjs";
import { random, scrollsEnded } from "./support/user-moves.mjs";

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
// The budget: steps per seed, and a time after which a run stops early on a
// slow machine (it says how far it got).
const STEPS = 30;
const BUDGET_MS = 60_000;

function seeds() {
  const fresh = Array.from({ length: FRESH }, (_, i) => (Date.now() * 7919 + i * 104729) >>> 0);
  console.log(`focus property seeds: fresh ${fresh.join(", ")}; kept ${KEPT_SEEDS.join(", ") || "none"}`);
  return [...KEPT_SEEDS, ...fresh];
}

// Where the focus is and how it looks, measured in the page: the computed
// outline (where it stands too: the chosen calendar day keeps a mark in the
// ring's colour, and focused the ring stands off it), shadow and background
// with the focus, then without it (the focus put back at once, without
// scrolling).
function focusFacts(page, listSelector) {
  return page.evaluate((selector) => {
    const element = document.activeElement;
    const onDocument = !element || element === document.body || element === document.documentElement;
    if (onDocument) return { onDocument };
    const list = document.querySelector(selector);
    const edges = element.getBoundingClientRect();
    // What shows: the window, cut by every box that scrolls the element.
    let [top, bottom, left, right] = [0, innerHeight, 0, innerWidth];
    for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
      if (getComputedStyle(box).overflowY === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
      const b = box.getBoundingClientRect();
      [top, bottom] = [Math.max(top, b.top + box.clientTop), Math.min(bottom, b.top + box.clientTop + box.clientHeight)];
      [left, right] = [Math.max(left, b.left), Math.min(right, b.right)];
    }
    const look = () => {
      const style = getComputedStyle(element);
      return [style.outlineStyle, style.outlineWidth, style.outlineColor, style.outlineOffset, style.boxShadow, style.backgroundColor].join("|");
    };
    const focusedLook = look();
    element.blur();
    const plainLook = look();
    element.focus({ preventScroll: true });
    return {
      onDocument,
      inList: Boolean(list?.contains(element)),
      inSight: edges.bottom > top && edges.top < bottom && edges.right > left && edges.left < right,
      seen: focusedLook !== plainLook,
      back: document.activeElement === element,
      what: `${element.tagName.toLowerCase()}.${element.className} ${element.dataset.clientId ?? element.dataset.date ?? ""}`,
    };
  }, listSelector);
}

// The screen top of each row in sight, by its key: a row that stays in the
// list and in sight keeps its place unless the user moved.
function rowsOnScreen(page, rows, attribute) {
  return page.evaluate(
    ([selector, name]) => {
      const tops = {};
      for (const row of document.querySelectorAll(selector)) {
        const edges = row.getBoundingClientRect();
        if (edges.height > 0 && edges.bottom > 0 && edges.top < innerHeight) tops[row.getAttribute(name)] = Math.round(edges.top);
      }
      return tops;
    },
    [rows, attribute],
  );
}

// slack: the height of a row removed in sight. The rows below it close the
// gap (they move up by that much); near the end of the document the engine
// takes the view up by what the document lost below it, up to that height,
// and every row comes down by that part: one shift c for the rows above, c -
// slack for those below, 0 <= c <= slack. clamped: the view ended the step
// at the end of a box that scrolls the list, where the engine takes it up by
// whatever the document lost below it (a detail emptied, say): there c may be
// any amount down. Anything else moved by itself.
function movedRows(before, after, slack = 0, clamped = false) {
  const keys = Object.keys(before).filter((key) => key in after);
  const shifts = keys.map((key) => after[key] - before[key]);
  const near = (a, b) => Math.abs(a - b) <= 1;
  const fits = (c) => c >= -1 && (clamped || c <= slack + 1) && shifts.every((s) => near(s, c) || near(s, c - slack));
  if (fits(0) || shifts.some((s) => fits(s) || fits(s + slack))) return [];
  return keys.filter((key, i) => !near(shifts[i], 0)).map((key) => `${key}: ${before[key]} → ${after[key]}`);
}

// The focused row's key (attribute `attribute`, a number) and the room it
// takes in its list, from its top to the next row's (gaps between rows
// count): what the rows below move up by when it goes.
function focusedRow(page, attribute) {
  return page.evaluate((name) => {
    const row = document.activeElement?.closest?.(`[${name}]`);
    if (!row) return [NaN, 0];
    const next = row.nextElementSibling;
    const edges = row.getBoundingClientRect();
    const end = next?.hasAttribute(name) ? next.getBoundingClientRect().top : edges.bottom;
    return [Number(row.getAttribute(name)), Math.round(end - edges.top)];
  }, attribute);
}

// Whether a box that scrolls the list (the page among them) is at its end.
function atScrollEnd(page, list) {
  return page.evaluate((selector) => {
    for (let box = document.querySelector(selector)?.parentElement; box; box = box.parentElement) {
      const scroller = box === document.body || box === document.documentElement ? document.scrollingElement : box;
      if (scroller.scrollHeight > scroller.clientHeight + 1 && scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1) return true;
    }
    return false;
  }, list);
}

function scrolls(page) {
  return page.evaluate(() =>
    [document.scrollingElement, ...document.querySelectorAll("*")]
      .filter((element) => element.scrollHeight > element.clientHeight + 1)
      .map((element) => Math.round(element.scrollTop))
      .join(","),
  );
}

// Runs `steps` drawn from `choices` ({ name, weight, run(page), settles(page) });
// checks the focus after each. moves: whether the step may scroll the page.
// Every answer the page asked for drawn, and every scroll ended: where a
// step is judged.
async function atRest({ page, bridge }) {
  await bridge.quiet(page);
  await scrollsEnded(page);
}

async function runSteps(opened, seed, listSelector, [rows, attribute], choices) {
  const { page } = opened;
  const draw = random(seed);
  const total = choices.reduce((sum, choice) => sum + choice.weight, 0);
  const done = [];
  const unseen = [];
  const started = Date.now();
  let seenBefore = true;
  let step = 0;
  for (; step < STEPS && Date.now() - started < BUDGET_MS; step++) {
    let at = draw.next() * total;
    const choice = choices.find((c) => (at -= c.weight) < 0) ?? choices[0];
    done.push(choice.name);
    const before = await rowsOnScreen(page, rows, attribute);
    const scrolledBefore = await scrolls(page);
    if (process.env.FOCUS_TRACE) console.log(`step ${step}: ${choice.name}`);
    const slack = (await choice.run(page, draw)) ?? 0;
    await atRest(opened);
    const where = `seed ${seed}, step ${step} (${done.slice(-4).join(" → ")})`;
    let facts;
    await page
      .waitForFunction(() => document.activeElement && document.activeElement !== document.body, null, { timeout: 60_000 })
      .catch(() => {});
    facts = await focusFacts(page, listSelector);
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
  console.log(`seed ${seed}: ${step} steps in ${Date.now() - started} ms`);
  assert.deepEqual(unseen, [], "the focus is seen on every step");
}

const KEYS = ["ArrowDown", "ArrowUp", "PageDown", "PageUp", "Home", "End"];

function keyChoices(keys = KEYS) {
  return keys.map((key) => ({ name: key, weight: 2, moves: true, run: (page) => page.keyboard.press(key) }));
}

// A pick whose answer comes into sight: the page moves to it, and the
// focused row may leave the window until the next key.
function pickChoice(bridge, key) {
  return {
    name: key === " " ? "Space" : key,
    weight: 2,
    moves: true,
    away: true,
    run: async (page) => {
      await page.keyboard.press(key === " " ? "Space" : key);
      await bridge.quiet(page);
    },
  };
}

// A reload by `operation` after drop(key) took the focused row out of the
// data (answering whether it did); `before` runs first.
function reloadWithout(name, rowsSelector, attribute, operation, drop, before = async () => {}) {
  return {
    name,
    weight: 1,
    moves: false,
    run: async (page) => {
      const [id, slack] = await focusedRow(page, attribute);
      const dropped = Number.isFinite(id) && drop(id);
      await before();
      await callOperation(page, operation);
      if (dropped) await page.locator(`${rowsSelector}[${attribute}="${id}"]`).waitFor({ state: "detached" });
      return slack;
    },
  };
}

// Enter or Space on the status toggle holding the focus: the status changes,
// the detail is drawn again after the reloads, and the focus is on the same
// toggle (or its row) without the page moving.
function toggleChoice(bridge, key, toggles) {
  return {
    name: `${key === " " ? "Space" : key} on the toggle`,
    weight: 3,
    moves: false,
    run: async (page) => {
      const id = await page.evaluate(() => document.activeElement?.closest?.(".detail-obligation-row")?.querySelector("[data-declaration-id]")?.dataset.declarationId);
      if (!id) return;
      const target = await page.locator(`${toggles}[data-declaration-id="${id}"]`).getAttribute("data-declaration-status");
      await page.keyboard.press(key === " " ? "Space" : key);
      await bridge.quiet(page);
      await page.locator(`${toggles}[data-declaration-id="${id}"]:not([data-declaration-status="${target}"]):not(:disabled)`).waitFor();
      const where = await page.evaluate(
        (wanted) => {
          const element = document.activeElement;
          if (element?.dataset?.declarationId === wanted) return "toggle";
          return element?.matches?.(".detail-obligation-row") && element.querySelector(`[data-declaration-id="${wanted}"]`) ? "row" : `${element?.tagName} ${element?.className}`;
        },
        id,
      );
      assert.ok(where === "toggle" || where === "row", `the focus left the toggle of obligation ${id} for ${where}`);
    },
  };
}

test("the client list: Tab in, keys, Enter on a row, a reload without the focused row, a pick answered after the user moved on", async (t) => {
  for (const seed of seeds()) {
    let active = Array.from({ length: 400 }, (_, i) => clientRow(i + 1, `Cliente ${String(i + 1).padStart(3, "0")}`));
    const late = { wanted: false, release: null };
    const opened = await openClients(t, {
      viewport: { width: 800, height: 600 },
      setup(b) {
        b.on("get_clients", () => clientsReply({ active }));
        // Only the pick answered late waits; every other detail (a reload's,
        // a pick answered at once) answers at once.
        b.on("get_client_detail", (args) => {
          const reply = detailReply({ client: identity({ id: args.clientId }) });
          if (!late.wanted) return reply;
          late.wanted = false;
          return new Promise((resolve) => {
            late.release = () => resolve(reply);
          });
        });
      },
    });
    const { page, bridge } = opened;
    await page.locator("#active-clients-body tr[data-client-id]").first().focus();
    const answerAll = async () => {
      late.release?.();
      late.release = null;
    };
    await runSteps(opened, seed, "#active-clients-body", ["#active-clients-body tr[data-client-id]", "data-client-id"], [
      ...keyChoices(),
      {
        // The detail picked comes into sight: the page moves to it, and the
        // focused row may leave the window until the next key.
        name: "Enter, answered at once",
        weight: 2,
        moves: true,
        away: true,
        run: async (page) => {
          const id = await page.evaluate(() => document.activeElement?.closest?.("[data-client-id]")?.dataset.clientId);
          await page.keyboard.press("Enter");
          await bridge.quiet(page);
          await page.locator(`#client-detail [data-client-id="${id}"], #client-detail h2`).first().waitFor();
        },
      },
      {
        name: "Enter, then a key, then the answer",
        weight: 2,
        moves: true,
        run: async (page, draw) => {
          late.wanted = true;
          await page.keyboard.press("Enter");
          // The pick's call is out (or none was made, for the client shown).
          await bridge.quiet(page);
          await page.keyboard.press(draw.pick(["ArrowDown", "ArrowUp"]));
          await scrollsEnded(page);
          const before = await scrolls(page);
          await answerAll();
          await atRest(opened);
          await page.locator("#client-detail h2").waitFor();
          assert.equal(await scrolls(page), before, `seed ${seed}: a detail answered after the user moved on moved the page`);
        },
      },
      reloadWithout("reload without the focused row", "#active-clients-body tr", "data-client-id", "loadClients", (id) => {
        active = active.filter((client) => client.id !== id);
        return true;
      }, answerAll),
    ]);
    await answerAll();
    await page.close();
  }
});

test("Decl. informativas: keys, Enter on a row, a reload without the focused row", async (t) => {
  for (const seed of seeds()) {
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
    await runSteps(opened, seed, "#informative-clients-body", [rows, "data-informative-client-id"], [
      ...keyChoices(),
      pickChoice(bridge, "Enter"),
      reloadWithout("reload without the focused row", "#informative-clients-body tr", "data-informative-client-id", "loadInformatives", (id) => {
        active = active.filter((client) => client.id !== id);
        return true;
      }),
    ]);
    await page.close();
  }
});

// IVA balances: 400 contributors, the first with 48 periods of balance.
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

test("Saldos a favor de IVA: the contributors and a contributor's periods: keys, Enter and Space pick, a reload without the focused contributor", async (t) => {
  for (const seed of seeds()) {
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
    await runSteps(opened, seed, "#iva-contributor-list", [people, "data-iva-client-id"], [
      ...keyChoices(),
      pickChoice(bridge, "Enter"),
      pickChoice(bridge, " "),
      // The first keeps its periods for the run below.
      reloadWithout("reload without the focused contributor", "#iva-contributor-list ", "data-iva-client-id", "loadIvaFavor", (id) => {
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
    await runSteps(opened, seed, "#iva-period-list", [periods, "data-iva-source-filing"], [...keyChoices(), pickChoice(bridge, "Enter"), pickChoice(bridge, " ")]);
    await page.close();
  }
});

test("Configuración, Usuarios: keys, Enter on a user, a reload without the focused user", async (t) => {
  for (const seed of seeds()) {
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
    await runSteps(opened, seed, "#users-list", [rows, "data-managed-user-id"], [
      ...keyChoices(),
      // The user picked fills the form beside or below the list.
      pickChoice(bridge, "Enter"),
      reloadWithout("reload without the focused user", "#users-list ", "data-managed-user-id", "loadUsers", (id) => {
        users = users.filter((u) => u.id !== id);
        return true;
      }),
    ]);
    await page.close();
  }
});

test("a client's detail, 2,000 obligations: keys, Enter and Space on a status toggle, the redraw after it keeps the focus on the toggle and the page still", async (t) => {
  for (const seed of seeds()) {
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
    await runSteps(opened, seed, "#client-detail-obligations", [toggles, "data-declaration-id"], [
      ...keyChoices(),
      ...["Enter", " "].map((key) => toggleChoice(bridge, key, toggles)),
    ]);
    await page.close();
  }
});

test("the calendar: keys, Enter and Space pick days, the focus stays in the grid", async (t) => {
  for (const seed of seeds()) {
    const opened = await openClients(t, { view: "principal" });
    const { page } = opened;
    await page.locator("#calendar-grid [data-date]").first().waitFor();
    await page.locator('#calendar-grid [tabindex="0"], #calendar-grid [data-date]:not([tabindex])').first().focus();
    await runSteps(opened, seed, "#calendar-grid", ["#calendar-grid [data-date]", "data-date"], [
      ...keyChoices([...KEYS, "ArrowLeft", "ArrowRight"]),
      ...["Enter", " "].map((key) => ({
        name: key === " " ? "Space" : key,
        weight: 2,
        moves: false,
        run: async (page) => {
          const date = await page.evaluate(() => document.activeElement?.dataset.date);
          await page.keyboard.press(key === " " ? "Space" : key);
          if (date) await page.locator(`#calendar-grid .is-selected[data-date="${date}"]`).waitFor();
        },
      })),
    ]);
    await page.close();
  }
});

test("Pendientes: keys, Space on a box, and the reload after it", async (t) => {
  for (const seed of seeds()) {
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
    await runSteps(opened, seed, "#pending-active-list", ["#pending-active-list [data-pending-task-row]", "data-pending-task-row"], [
      ...keyChoices(),
      {
        name: "Space",
        weight: 3,
        // A task changed goes to the other group, and the focus with it.
        moves: true,
        run: async (page) => {
          await page.keyboard.press("Space");
          // The action ends with the reload it asks for.
          await bridge.quiet(page);
          await page.waitForFunction(() => !document.querySelector("#pending-active-list .pending-task-toggle:disabled"));
        },
      },
    ]);
    await page.close();
  }
});
