// What the eye gets in the real window (see run.sh), by its pixels: a client
// row clicked and left by the Down arrow shows the palette's ring on the row
// the arrow reached and on no plain row, in every palette (the engine gives
// no :focus-visible to a script's focus after a click); and a picked IVA
// balance shows its detail's heading and first history row at 800×600 and
// 1280×900.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import { clientDetailReply, clientsReply, dashboardReply, exercisesReply, ivaFavorReply, pendingTasks } from "../../bench/support/office.mjs";
import { routes as signInRoutes } from "./routes.mjs";
import { withOffice as withSession } from "./lib/office-session.mjs";
import { scrollSettled, xClick, xKey, xPointAt } from "./lib/x-input.mjs";
import { readPng } from "./lib/png.mjs";
import { Driver, waitFor } from "./lib/webdriver.mjs";

const today = new Date();
const YEAR = today.getFullYear();
const MONTH = today.getMonth() + 1;
const CLIENTS = clientsReply({ year: YEAR, month: MONTH, count: 40 });
// QUELVAR_E2E_SHOTS: a folder for the screenshots, to look at them.
const SHOTS = process.env.QUELVAR_E2E_SHOTS || null;

// A small office: forty clients, each with a detail, and two IVA
// contributors of many balances each (the first has none left, so the view
// opens on the second).
function officeRoutes(port, ivaFilings) {
  const json = (p, body) => ({ method: "GET", path: p, replies: [{ status: 200, json: body }] });
  const period = `year=${YEAR}&month=${MONTH}`;
  return [
    ...signInRoutes(port, { setupRequired: false }),
    json("/api/clientes", CLIENTS),
    ...CLIENTS.active.map((c) => json(`/api/clientes/${c.id}?${period}`, clientDetailReply({ clientId: c.id, year: YEAR, month: MONTH, obligations: 3 }))),
    json("/api/pendientes?archived=false", pendingTasks({ count: 5, year: YEAR })),
    json("/api/pendientes?archived=true", []),
    json(`/api/dashboard?${period}`, dashboardReply({ year: YEAR, month: MONTH, entries: 5, clients: 40 })),
    json("/api/configuracion/ejercicios", exercisesReply(YEAR)),
    json("/api/iva-saldos", ivaFavorReply({ contributors: 2, filings: 2 * ivaFilings, year: YEAR })),
  ];
}

let driver;

before(async () => {
  driver = await Driver.start();
});

after(async () => {
  await driver?.stop();
});


function withOffice(size, ivaFilings, step) {
  return withSession(driver, size, (port) => officeRoutes(port, ivaFilings), step);
}

async function shot(session, name) {
  const png = await session.screenshot();
  if (SHOTS) writeFileSync(path.join(SHOTS, `${name}.png`), png);
  return png;
}

// The share of the pixels along a row's top edge (inside it, clear of its
// ends) that are of the ring's colour, on a screenshot.
function ringShare(png, box, [r, g, b]) {
  const image = readPng(png);
  const scale = image.width / box.windowWidth;
  let near = 0;
  let all = 0;
  for (let y = Math.round((box.top + 0.5) * scale); y < Math.round((box.top + 2) * scale); y++) {
    for (let x = Math.round((box.left + 8) * scale); x < Math.round((box.right - 8) * scale); x++) {
      const [pr, pg, pb] = image.pixel(x, y);
      if (Math.abs(pr - r) + Math.abs(pg - g) + Math.abs(pb - b) <= 60) near++;
      all++;
    }
  }
  return all ? near / all : 0;
}

// The boxes of the client rows by id, the window's width, and the ring's colour.
function rowBoxes(session, ids) {
  return session.execute(
    `const boxes = {};
     for (const id of arguments[0]) {
       const b = document.querySelector('#active-clients-body tr[data-client-id="' + id + '"]').getBoundingClientRect();
       boxes[id] = { top: b.top, left: b.left, right: b.right, windowWidth: innerWidth };
     }
     const probe = document.body.appendChild(document.createElement("span"));
     probe.style.color = "var(--focus-ring)";
     const ring = getComputedStyle(probe).color.match(/\\d+/g).slice(0, 3).map(Number);
     probe.remove();
     return { boxes, ring };`,
    ids,
  );
}

const focusedClient = (session) => session.execute("return document.activeElement?.dataset?.clientId ?? null");

describe("the focus in the real window", () => {
  it("1280×900: a clicked client row and the row Down reaches wear the palette's ring, plain rows and the picked row left behind do not, in every palette", async () => {
    await withOffice({ width: 1280, height: 900 }, 4, async (session) => {
      await session.click('[data-dashboard-view="contribuyentes"]');
      await waitFor("client rows", () => session.execute("return document.querySelectorAll('#active-clients-body tr[data-client-id]').length >= 8"), { timeout: 60_000 });
      const ids = await session.execute("return [...document.querySelectorAll('#active-clients-body tr[data-client-id]')].slice(2, 6).map((r) => r.dataset.clientId)");
      const [picked, reached, plain] = ids;
      const faults = [];
      for (const palette of ["cafe", "verde", "rojo"]) {
        // As the Diseño tab applies a palette.
        await session.execute("document.documentElement.dataset.theme = arguments[0]; return null;", palette);
        await xClick(session, `#active-clients-body tr[data-client-id="${picked}"]`);
        await waitFor("the row picked and focused", async () =>
          (await focusedClient(session)) === picked &&
          (await session.execute(`return document.querySelector('#active-clients-body tr[data-client-id="${picked}"]').classList.contains("is-selected")`)));
        // The pointer away from the rows: a hovered row would be tinted.
        await xPointAt(session, 5, 5);
        const first = await rowBoxes(session, ids);
        const atClick = await shot(session, `${palette}-row-clicked`);
        await xKey(session, "Down");
        await waitFor("the focus on the next row", async () => (await focusedClient(session)) === reached);
        await scrollSettled(session);
        const then = await rowBoxes(session, ids);
        const afterDown = await shot(session, `${palette}-row-reached`);
        const shares = {
          "clicked row, focused": ringShare(atClick, first.boxes[picked], first.ring),
          "row reached by Down": ringShare(afterDown, then.boxes[reached], then.ring),
          "picked row left behind": ringShare(afterDown, then.boxes[picked], then.ring),
          "plain row": ringShare(afterDown, then.boxes[plain], then.ring),
        };
        const expected = { "clicked row, focused": true, "row reached by Down": true, "picked row left behind": false, "plain row": false };
        for (const [what, share] of Object.entries(shares)) {
          const ringed = share >= 0.6;
          if (ringed !== expected[what] || (!ringed && share > 0.1)) faults.push(`${palette}: ${what}: ${Math.round(share * 100)} % of its top edge in the ring's colour`);
        }
      }
      assert.deepEqual(faults, []);
    });
  });

  for (const [size, filings] of [
    [{ width: 800, height: 600 }, 4],
    [{ width: 800, height: 600 }, 48],
    [{ width: 1280, height: 900 }, 4],
    [{ width: 1280, height: 900 }, 48],
  ]) {
    it(`${size.width}×${size.height}: the second of ${filings} IVA balances picked shows its detail's heading and first history row`, async () => {
      await withOffice(size, filings, async (session) => {
        await session.click('[data-dashboard-view="iva-favor"]');
        await waitFor("the periods", () => session.execute("return document.querySelectorAll('#iva-period-list .iva-period-option').length >= 3"), { timeout: 60_000 });
        // Near the top of the list, where the user finds it: the page moves
        // only as far as it must to show the period.
        const second = "#iva-period-list .iva-period-option:nth-of-type(2)";
        const title = await session.execute(`return document.querySelector(arguments[0]).querySelector("strong").textContent.trim()`, second);
        await xClick(session, second, "nearest");
        await waitFor("the picked balance's detail", () =>
          session.execute(`return document.querySelector("#iva-period-detail h3")?.textContent.trim() === arguments[0]`, title));
        await scrollSettled(session);
        await shot(session, `iva-${size.width}x${size.height}-${filings}`);
        const seen = await session.execute(
          `const box = (s) => { const b = document.querySelector(s)?.getBoundingClientRect(); return b && { top: Math.round(b.top), bottom: Math.round(b.bottom) }; };
           const list = document.getElementById("iva-period-list");
           const inner = list.getBoundingClientRect().left + list.clientLeft + list.clientWidth;
           const cut = [...list.querySelectorAll(".iva-balance")].filter((a) => a.getBoundingClientRect().right > inner + 0.5).map((a) => a.textContent);
           return { heading: box("#iva-period-detail .iva-detail-heading"), row: box("#iva-period-detail .iva-history-row"), height: innerHeight, cut };`,
        );
        assert.deepEqual(seen.cut, [], "periods' balances cut short");
        for (const what of ["heading", "row"]) {
          const b = seen[what];
          assert.ok(b && b.top >= 0 && b.bottom <= seen.height, `the detail's ${what} at ${JSON.stringify(b)} of a window ${seen.height} high`);
        }
      });
    });
  }
});
