// A pick shows what it picked, in the real window (see run.sh), by mouse and
// keyboard at 800×600 and 1280×900: a client's detail picked from the list
// and from the agenda (its box at its top), a calendar day's agenda and the
// FIEL list, a user's password panel and visible clients among 500 users,
// each with its heading and first line in sight. And Space in every date
// field scrolls nothing: the engine's date field takes no Space.
import assert from "node:assert/strict";
import { writeFileSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";

import {
  clientDetailReply,
  clientName,
  clientsReply,
  dashboardReply,
  exercisesReply,
  ivaFavorReply,
  pendingTasks,
  usersReply,
} from "../../bench/support/office.mjs";
import { routes as signInRoutes } from "./routes.mjs";
import { withOffice as withSession } from "./lib/office-session.mjs";
import { scrollSettled, xClick, xKey } from "./lib/x-input.mjs";
import { Driver, waitFor } from "./lib/webdriver.mjs";

const today = new Date();
const YEAR = today.getFullYear();
const MONTH = today.getMonth() + 1;
const CLIENTS = 60;
// QUELVAR_E2E_SHOTS: a folder for the screenshots, to look at them.
const SHOTS = process.env.QUELVAR_E2E_SHOTS || null;

function officeRoutes(port) {
  const json = (p, body) => ({ method: "GET", path: p, replies: [{ status: 200, json: body }] });
  const period = `year=${YEAR}&month=${MONTH}`;
  const catalog = { protocol_version: 1, data_status: "ready", items: [] };
  const dashboard = dashboardReply({ year: YEAR, month: MONTH, entries: 240, clients: 40 });
  dashboard.fiel_expiring_clients = [2, 3, 4].map((id) => ({ clientId: id, clientName: clientName(id - 1), expirationDate: `${YEAR}-12-01` }));
  return [
    ...signInRoutes(port, { setupRequired: false }),
    json("/api/clientes", clientsReply({ year: YEAR, month: MONTH, count: CLIENTS })),
    ...Array.from({ length: CLIENTS }, (_, i) =>
      json(`/api/clientes/${i + 1}?${period}`, clientDetailReply({ clientId: i + 1, year: YEAR, month: MONTH, obligations: 30 })),
    ),
    json("/api/pendientes?archived=false", pendingTasks({ count: 60, year: YEAR })),
    json("/api/pendientes?archived=true", []),
    json(`/api/dashboard?${period}`, dashboard),
    json("/api/configuracion/ejercicios", exercisesReply(YEAR)),
    json("/api/iva-saldos", ivaFavorReply({ contributors: 4, filings: 8, year: YEAR })),
    json("/api/usuarios", usersReply({ count: 500, clients: CLIENTS })),
    json("/api/catalogos/regimenes", catalog),
    json("/api/catalogos/obligaciones", catalog),
  ];
}

let driver;

before(async () => {
  driver = await Driver.start();
});

after(async () => {
  await driver?.stop();
});

function withOffice(size, step) {
  return withSession(driver, size, officeRoutes, step);
}

async function shot(session, name) {
  if (SHOTS) writeFileSync(path.join(SHOTS, `${name}.png`), await session.screenshot());
}

// For each selector, true when its element shows whole, inside the window
// and every box that clips it; else where it lies.
function showing(session, selectors) {
  return session.execute(
    `return arguments[0].map((selector) => {
       const element = document.querySelector(selector);
       if (!element) return selector + ": not in the page";
       const edges = element.getBoundingClientRect();
       let top = 0, bottom = innerHeight;
       for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
         if (getComputedStyle(box).overflowY === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
         const b = box.getBoundingClientRect();
         top = Math.max(top, b.top + box.clientTop);
         bottom = Math.min(bottom, b.top + box.clientTop + box.clientHeight);
       }
       if (edges.height > 0 && edges.top >= top - 0.5 && edges.bottom <= bottom + 0.5) return true;
       return selector + " at " + Math.round(edges.top) + "–" + Math.round(edges.bottom) + ", what shows " + Math.round(top) + "–" + Math.round(bottom);
     });`,
    selectors,
  );
}

async function assertShowing(session, what, selectors) {
  await scrollSettled(session);
  assert.deepEqual(await showing(session, selectors), selectors.map(() => true), what);
}

function scrolls(session) {
  return session.execute(
    `return [document.scrollingElement, ...document.querySelectorAll("*")]
       .filter((element) => element.scrollHeight > element.clientHeight + 1)
       .map((element) => [element.id || element.className || element.tagName, Math.round(element.scrollTop)]);`,
  );
}

const detailNamed = (session, name) =>
  session.execute(`return document.querySelector("#client-detail h2")?.textContent === arguments[0] && !!document.querySelector("#client-detail-obligations .detail-obligation-row")`, name);

// The user reads a detail to its end: in the box beside the list, or down
// the page under it.
const readToTheEnd = (session) =>
  session.execute(`const box = document.getElementById("client-detail"); box.scrollTop = box.scrollHeight; scrollTo(0, document.scrollingElement.scrollHeight); return null;`);

const HEADING = ["#client-detail .client-detail-heading", "#client-detail .client-identity"];
const AGENDA = ["#dashboard-day-title", "#dashboard-day-details .dashboard-due-item"];

describe("a pick in the real window", () => {
  for (const size of [{ width: 800, height: 600 }, { width: 1280, height: 900 }]) {
    const name = `${size.width}×${size.height}`;

    it(`${name}: a client picked by the keys after reading another's detail, and from the agenda, shows its name and identity, its box at its top`, async () => {
      await withOffice(size, async (session) => {
        await session.click('[data-dashboard-view="contribuyentes"]');
        await waitFor("client rows", () => session.execute("return document.querySelectorAll('#active-clients-body tr[data-client-id]').length >= 8"), { timeout: 60_000 });
        const [first, next] = await session.execute("return [...document.querySelectorAll('#active-clients-body tr[data-client-id]')].slice(1, 3).map((r) => Number(r.dataset.clientId))");
        await xClick(session, `#active-clients-body tr[data-client-id="${first}"]`);
        await waitFor("the first detail", () => detailNamed(session, clientName(first - 1)));
        await readToTheEnd(session);
        await scrollSettled(session);
        // Round to the list, as Tab would bring the user there, and on by the keys.
        await session.execute(`document.querySelector('#active-clients-body tr[data-client-id="${first}"]').focus(); return null;`);
        await xKey(session, "Down");
        await xKey(session, "Return");
        await waitFor("the next detail", () => detailNamed(session, clientName(next - 1)));
        await assertShowing(session, "picked from the list", HEADING);
        assert.equal(await session.execute(`return document.getElementById("client-detail").scrollTop`), 0, "the detail's box at its top");
        await shot(session, `pick-client-${name}`);

        await readToTheEnd(session);
        await session.click('[data-dashboard-view="principal"]');
        await waitFor("the agenda's clients", () => session.execute(`return document.querySelectorAll('#dashboard-day-details [data-client-id]').length > 0`), { timeout: 60_000 });
        const id = await session.execute(
          `return [...document.querySelectorAll('#dashboard-day-details [data-client-id]')].map((b) => Number(b.dataset.clientId)).find((id) => id !== arguments[0])`,
          next,
        );
        await xClick(session, `#dashboard-day-details [data-client-id="${id}"]`);
        await waitFor("the agenda's client's detail", () => detailNamed(session, clientName(id - 1)));
        await assertShowing(session, "picked from the agenda", HEADING);
        assert.equal(await session.execute(`return document.getElementById("client-detail").scrollTop`), 0, "the detail's box at its top");
        await shot(session, `pick-agenda-client-${name}`);
      });
    });

    it(`${name}: a calendar day clicked or picked by Enter, and the FIEL counter, show the agenda's heading and first item`, async () => {
      await withOffice(size, async (session) => {
        await waitFor("the month's figures", () => session.execute(`return document.querySelectorAll('#calendar-grid .has-events').length > 3`), { timeout: 60_000 });
        const [clicked, entered] = await session.execute(
          `return [...document.querySelectorAll('#calendar-grid .has-events:not(.is-selected)')].slice(-2).map((day) => day.dataset.date)`,
        );
        const dayTitle = (date) => session.execute(`return document.getElementById("dashboard-day-title").textContent.startsWith(arguments[0])`, date.slice(8));
        await xClick(session, `#calendar-grid [data-date="${clicked}"]`);
        await waitFor("the clicked day's agenda", () => dayTitle(clicked));
        await assertShowing(session, "a day clicked", AGENDA);
        await shot(session, `pick-day-${name}`);

        await session.execute(`document.querySelector('#calendar-grid [data-date="${entered}"]').focus(); return null;`);
        await xKey(session, "Return");
        await waitFor("the day's agenda", () => dayTitle(entered));
        await assertShowing(session, "a day picked by Enter", AGENDA);
        // The arrows go on from the day picked, brought back into sight.
        await xKey(session, "Left");
        await assertShowing(session, "the day the arrow reached", ["#calendar-grid [data-date]:focus"]);

        await session.execute("scrollTo(0, 0); return null;");
        await xClick(session, "#metric-fiel-card");
        await waitFor("the FIEL list", () => session.execute(`return document.getElementById("dashboard-day-title").textContent === "FIELs por vencer"`));
        await assertShowing(session, "the FIEL counter", AGENDA);
      });
    });

    it(`${name}: a user picked far down a list of 500 shows its password panel and the heading of its visible clients`, async () => {
      await withOffice(size, async (session) => {
        await session.click('[data-dashboard-view="configuracion"]');
        await session.click('[data-configuration-tab="usuarios-panel"]');
        await waitFor("the users", () => session.execute(`return !!document.querySelector('#users-list [data-managed-user-id]')`), { timeout: 60_000 });
        const target = '#users-list [data-managed-user-id="400"]';
        // Down the list to the user, as the wheel takes it there.
        await waitFor("user 400 drawn", async () => {
          const there = await session.execute(`return !!document.querySelector(arguments[0])`, target);
          if (!there) {
            await session.execute(
              `const box = document.getElementById("users-list");
               const scroller = box.scrollHeight > box.clientHeight + 1 ? box : document.scrollingElement;
               scroller.scrollTop += scroller.clientHeight / 2; return null;`,
            );
          }
          return there;
        });
        await xClick(session, target, "nearest");
        await waitFor("the user picked", () => session.execute(`return document.getElementById("selected-user-name").textContent === "usuario400"`));
        await assertShowing(session, "the user picked", [
          "#managed-user-password-panel h4",
          "#managed-user-password-panel .managed-user-line",
          "#user-clients-section h3",
          "#user-clients-section .help",
        ]);
        await shot(session, `pick-user-${name}`);
      });
    });

    it(`${name}: Space in every date field scrolls nothing and leaves the field in sight`, async () => {
      await withOffice(size, async (session) => {
        const fields = [
          {
            where: "Pendientes' date for the agenda",
            field: "#pending-task-date",
            open: async () => {
              await session.click('[data-dashboard-view="pendientes"]');
              await waitFor("the tasks", () => session.execute(`return document.querySelectorAll('#pending-active-list [data-pending-task-row]').length > 10`), { timeout: 60_000 });
            },
          },
          {
            where: "the client form's FIEL date",
            field: "#client-fiel-date",
            open: async () => {
              await session.click('[data-dashboard-view="contribuyentes"]');
              await session.click("#new-client-button");
              await waitFor("the form", () => session.visible("new-client-panel"));
            },
            close: async () => {
              await session.click("#cancel-client-button-bottom");
              await waitFor("the form closed", async () => !(await session.visible("new-client-panel")));
            },
          },
          {
            where: "an IVA balance's manual decrease",
            field: "#iva-manual-movement-form input[name=date]",
            open: async () => {
              await session.click('[data-dashboard-view="iva-favor"]');
              await waitFor("the manual decrease", () => session.execute(`return !!document.querySelector("#iva-manual-movement-form input[name=date]")`), { timeout: 60_000 });
            },
          },
        ];
        const faults = [];
        for (const { where, field, open, close } of fields) {
          await open();
          // Reached by the keyboard: a click would open the engine's
          // calendar over the field, which then takes the keys.
          await session.execute(`document.querySelector(arguments[0]).focus(); return null;`, field);
          await scrollSettled(session);
          const before = await scrolls(session);
          await xKey(session, "space");
          await scrollSettled(session);
          const now = await scrolls(session);
          if (JSON.stringify(now) !== JSON.stringify(before)) faults.push(`${where}: scrolled ${JSON.stringify(before)} → ${JSON.stringify(now)}`);
          if (!(await session.execute(`return document.activeElement === document.querySelector(arguments[0])`, field))) faults.push(`${where}: the field lost the focus`);
          const [seen] = await showing(session, [field]);
          if (seen !== true) faults.push(`${where}: ${seen}`);
          await close?.();
        }
        assert.deepEqual(faults, []);
      });
    });
  }
});
