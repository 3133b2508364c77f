// One pass through the Contribuyentes view in the real program: sign in,
// open the view, open a client's detail, against the fake backend; and the
// client form's focus, as a modal dialog of the page keeps it.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { QUELVAR, startBackend } from "./lib/processes.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";
import { routes } from "./routes.mjs";

const today = new Date();
const YEAR = today.getFullYear();
const MONTH = today.getMonth() + 1;

function clientRow(id, name, fields = {}) {
  return {
    id, client_name: name, rfc: null, active: true, declaration_status: "pendiente", declaration_total: 1,
    declaration_generated: 1, declaration_presented: 0, email_status: "no_enviado", ...fields,
  };
}

const CLIENTS = {
  protocol_version: 1,
  data_status: "ready",
  year: YEAR,
  month: MONTH,
  active: [clientRow(7, "Comercial <Norte>", { rfc: "CNO010101AB1" }), clientRow(8, "Ámbar Textil", { declaration_status: "presentada" })],
  inactive: [clientRow(9, "Viejo Taller", { active: false })],
};

const DETAIL = {
  client: {
    id: 7, client_name: "Comercial <Norte>", rfc: "CNO010101AB1", curp: null, email: "norte@ejemplo.com", person_type: "moral",
    ciec: "c", fiel: null, fiel_date: "2027-01-31", calcular_anual_resico: false, active: true,
    regimes: [{ code: "601", name: "General de Ley", periodicity: "mensual" }],
  },
  obligations: [
    {
      id: 100, code: "IVA_MENSUAL", name: "IVA mensual", short_name: "IVA", periodicity: "mensual", informative: false,
      generated: true, status: "pendiente", period: "2026-02", due_date: "2026-03-17", files: [],
    },
  ],
  informative_obligations: [],
  informative_obligation_codes: [],
  assigned_obligations: ["IVA_MENSUAL"],
  pending_tasks: [],
  year: YEAR,
  month: MONTH,
};

function viewRoutes(port) {
  const json = (method, path, body) => ({ method, path, replies: [{ status: 200, json: body }] });
  return [
    ...routes(port, { setupRequired: false }),
    json("GET", "/api/clientes", CLIENTS),
    json("GET", "/api/clientes/7", DETAIL),
    json("GET", "/api/pendientes", []),
  ];
}

let driver;

before(async () => {
  driver = await Driver.start();
});

after(async () => {
  await driver?.stop();
});

async function signIn(session) {
  await waitFor("the sign-in form", async () =>
    (await session.text("authentication-title")) === "Iniciar sesión" && (await session.visible("authentication-form")),
  );
  await session.type("#authentication-username", "admin");
  await session.type("#authentication-password", "secreto1");
  await session.click("#authentication-submit");
  await waitFor("the shell", () => session.visible("dashboard-screen"));
}

describe("Contribuyentes", () => {
  it("signs in, lists the clients and opens one client's detail", async () => {
    const port = await freePort();
    const backend = await startBackend(viewRoutes(port), { port, discovery: true });
    const session = await driver.newSession(QUELVAR, ["--automation"]);
    try {
      await signIn(session);

      await session.click('[data-dashboard-view="contribuyentes"]');
      await waitFor("the client rows", () =>
        session.execute("return document.querySelectorAll('#active-clients-body tr[data-client-id]').length === 2"),
      );
      assert.deepEqual(
        await session.execute(
          "return [...document.querySelectorAll('#active-clients-body tr, #inactive-clients-body tr')].map((r) => [...r.cells].map((c) => c.textContent.trim()))",
        ),
        [
          ["Comercial <Norte>", "CNO010101AB1", "Pendiente", "No enviado"],
          ["Ámbar Textil", "—", "Presentada", "No enviado"],
          ["Viejo Taller", "—", "Pendiente", "No enviado"],
        ],
      );
      const list = backend.requests().filter((r) => r.target.startsWith("/api/clientes?"));
      assert.equal(list.at(-1).target, `/api/clientes?year=${YEAR}&month=${MONTH}`);
      assert.equal(list.at(-1).headers.authorization, "Bearer token-login");

      await session.click('#active-clients-body tr[data-client-id="7"]');
      await waitFor("the client detail", async () => (await session.execute("return document.querySelector('#client-detail h2')?.textContent ?? null")) === "Comercial <Norte>");
      assert.equal(
        await session.execute("return document.querySelector('#client-detail .detail-obligation-row strong').textContent"),
        "IVA mensual",
      );
      assert.equal(await session.text("client-detail-action-message"), "El escaneo puntual solo procesa esta carpeta y no modifica las carpetas vigiladas.");
      assert.equal(await session.execute("return document.querySelector('#client-detail img') === null"), true);
      const detail = backend.requests().filter((r) => r.target.startsWith("/api/clientes/7"));
      assert.equal(detail.at(-1).target, `/api/clientes/7?year=${YEAR}&month=${MONTH}`);
    } finally {
      // The other files start from a profile with nothing saved.
      await session.execute("localStorage.clear(); return null;").catch(() => {});
      await session.closeWindow().catch(() => {});
      await session.end();
      await backend.stop();
    }
  });

  it("the client form opened by keyboard takes the focus to its first field, and Escape gives it back", async () => {
    const port = await freePort();
    const backend = await startBackend(viewRoutes(port), { port, discovery: true });
    const session = await driver.newSession(QUELVAR, ["--automation"]);
    const focused = () => session.execute("return document.activeElement?.id ?? null");
    try {
      await signIn(session);
      await session.click('[data-dashboard-view="contribuyentes"]');
      await session.execute("document.getElementById('new-client-button').focus(); return null;");
      await session.pressKeys("\uE007");
      await waitFor("the client form", () => session.visible("new-client-panel"));
      assert.equal(await focused(), "client-name");
      await session.pressKeys("\uE00C");
      await waitFor("the form closed", async () => !(await session.visible("new-client-panel")));
      assert.equal(await focused(), "new-client-button");
    } finally {
      await session.execute("localStorage.clear(); return null;").catch(() => {});
      await session.closeWindow().catch(() => {});
      await session.end();
      await backend.stop();
    }
  });
});
