// The keyboard's walk through every part of the real window (WebKitGTK) at
// 800×600, keys typed through the X server: each view and each tab of
// Configuración, every enabled button, box and row acted on by Enter or
// Space, the office's writes held until the walk has looked at the focus
// (the first of each part answered with an error). What is judged is in
// tests/page/support/focus-walk.mjs, which the Chromium walk shares; the
// dialogs of the system the page opens (a folder picker) are closed by
// Escape once they show.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { describe, it } from "node:test";

import { settingsRoutes } from "../../bench/support/office-routes.mjs";
import { officeRead, officeWrite, PARTS, walkPart } from "../page/support/focus-walk.mjs";
import { routes as signInRoutes } from "./routes.mjs";
import { officeBehindProxy } from "./lib/office-session.mjs";
import { nextFrame, xPointAt } from "./lib/x-input.mjs";
import { waitFor } from "./lib/webdriver.mjs";

const run = promisify(execFile);
const today = new Date();
const YEAR = today.getFullYear();
const WAIT = { timeout: 60_000 };
const REFUSAL = "El servidor rechazó el cambio (respuesta de prueba).";

const ok = (json) => (json === undefined ? undefined : { status: 200, json });

// The walk's office (the one the Chromium walk reads through the fake
// bridge) as the backend's replies, by the path each command asks: every
// request that changes something answers a success once the walk lets it
// go (or, let go as the refusal, an error).
function reply(method, target) {
  const url = new URL(target, "http://office");
  const p = url.pathname;
  const q = url.searchParams;
  const period = { year: Number(q.get("year")) || YEAR, month: Number(q.get("month")) || today.getMonth() + 1 };
  let m;
  if (method === "GET") {
    if (p === "/api/clientes") return ok(officeRead("get_clients", period));
    if ((m = /^\/api\/clientes\/(\d+)$/.exec(p))) return ok(officeRead("get_client_detail", { ...period, clientId: Number(m[1]) }));
    const reads = {
      "/api/declaraciones-informativas": ["get_informative_clients", period],
      "/api/pendientes": ["get_pending_tasks", { archived: q.get("archived") === "true" }],
      "/api/dashboard": ["get_dashboard", period],
      "/api/configuracion/ejercicios": ["get_exercises"],
      "/api/iva-saldos": ["get_iva_favor"],
      "/api/usuarios": ["get_users"],
      "/api/configuracion/correo/bitacora": ["get_email_log", period],
      "/api/catalogos/regimenes": ["get_regimenes"],
      "/api/catalogos/obligaciones": ["get_obligaciones"],
    };
    return reads[p] ? ok(officeRead(...reads[p])) : undefined;
  }
  // Writes, held by the walk; the sign-in goes on to the backend.
  if (p.startsWith("/api/auth/")) return undefined;
  const writes = {
    "/api/configuracion/ejercicios": "enable_exercise",
    "/api/configuracion/correo": "save_email_configuration",
    "/api/configuracion/respaldo-base": "save_database_backup_configuration",
    "/api/configuracion/escaneo": "update_scan_configuration",
  };
  return ok(officeWrite(writes[p] ?? "") ?? { message: "Listo." });
}

// The writes the office proxy holds, one hold at a time for each method,
// armed again as each comes in.
function holdWrites(proxy) {
  const arrived = [];
  const arm = (method) => {
    const held = proxy.hold(method, () => true);
    held.arrived.then(() => {
      arrived.push(held);
      arm(method);
    });
  };
  for (const method of ["POST", "PUT", "DELETE", "PATCH"]) arm(method);
  return {
    count: () => arrived.length,
    // The reply is read as the request is let go: the refusal is told then.
    release(fail) {
      refusing = fail;
      arrived.shift().release();
    },
  };
}

let refusing = false;

const json = (method, path, body) => ({ method, path, replies: [{ status: 200, json: body }] });
const stage = officeBehindProxy((port) => [
  ...signInRoutes(port, { setupRequired: false }),
  json("GET", "/api/escaneo/estado", {
    state: "completed", scanScope: "", scanClientId: null, workingPath: null, startedAt: null, finishedAt: null,
    clientsTotal: 0, clientsScanned: 0, clientsMatched: 0, filesSeen: 0, filesProcessed: 0, filesLinked: 0,
    filesInvalid: 0, errors: 0, cancelRequested: false, message: null,
  }),
  json("GET", "/api/configuracion/clientes/plantilla", [80, 75]),
  json("GET", "/api/configuracion/respaldo", [123, 125]),
  ...settingsRoutes(),
]);
let writes;

const X_KEYS = { Enter: "Return", " ": "space", Tab: "Tab", Escape: "Escape" };

function inPage(fn, arg = null) {
  return stage.session.execute(`return (${fn})(arguments[0]);`, arg);
}

// A dialog of the program over its window (transient for it), or null.
async function systemDialog() {
  let ids;
  try {
    ids = (await run("xdotool", ["search", "--onlyvisible", "--pid", String(await programPid()), "--name", "."])).stdout.split("\n").filter(Boolean);
  } catch {
    return null;
  }
  for (const id of ids) {
    const { stdout } = await run("xprop", ["-id", id, "WM_TRANSIENT_FOR", "_NET_WM_WINDOW_TYPE"]).catch(() => ({ stdout: "" }));
    if (/WM_TRANSIENT_FOR\(WINDOW\)/.test(stdout)) return id;
  }
  return null;
}

let pid = null;
async function programPid() {
  if (pid) return pid;
  const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", "^Quelvar$", "getwindowpid"]);
  pid = Number(stdout.trim().split("\n")[0]);
  return pid;
}

// A key typed through the X server; done once the page took it (its keyup)
// and drew a frame, or once a dialog of the system took its keyup (Enter on
// "Examinar" opens a folder picker as the key goes down).
async function press(name) {
  const keyups = () =>
    stage.session.execute(
      `if (!window.__walkKeyups) { window.__walkKeyups = { count: 0 }; addEventListener("keyup", () => window.__walkKeyups.count++, true); }
       return window.__walkKeyups.count;`,
    );
  const before = await keyups();
  await run("xdotool", ["key", "--clearmodifiers", name]);
  await waitFor(`the page or a dialog to take ${name}`, async () => (await keyups()) > before || Boolean(await systemDialog()), WAIT);
  await nextFrame(stage.session);
}

function windowUser() {
  return {
    async open(part) {
      await stage.session.click(`[data-dashboard-view="${part.view}"]`);
      await waitFor(`the view ${part.view}`, () => stage.session.visible(`view-${part.view}`), WAIT);
      if (part.tab) {
        await stage.session.click(part.way);
        await waitFor(`the tab ${part.tab}`, () => stage.session.visible(part.tab), WAIT);
      }
      if (part.open) {
        await stage.session.click(part.open);
        await waitFor(`what ${part.open} opens`, () => stage.session.execute("return Boolean(document.querySelector(arguments[0]))", `${part.region} h2`), WAIT);
      }
      await stage.session.execute("document.querySelector(arguments[0]).focus(); return null;", part.way);
      await this.quiet();
    },
    press: (key) => press(X_KEYS[key] ?? key),
    inPage,
    async quiet() {
      await waitFor("the office quiet", async () => stage.proxy.quiet(), WAIT);
      await nextFrame(stage.session);
      await waitFor("the office quiet", async () => stage.proxy.quiet(), WAIT);
    },
    held: () => writes.count(),
    release: (fail) => writes.release(fail),
    // An action busy with nothing held waits on the system: a dialog it
    // opened (a folder picker), closed here by Escape.
    async nativeDialog() {
      const busy = await inPage(() => document.activeElement?.hasAttribute("data-focus-busy") ?? false);
      if (!busy) return false;
      const dialog = await waitFor("a dialog of the system, or the action's end", async () => {
        const id = await systemDialog();
        if (id) return { id };
        return (await inPage(() => !document.activeElement?.hasAttribute("data-focus-busy"))) ? { id: null } : null;
      }, WAIT);
      if (!dialog.id) return true;
      await run("xdotool", ["windowfocus", "--sync", dialog.id]);
      await run("xdotool", ["key", "--clearmodifiers", "Escape"]);
      await waitFor("the dialog of the system closed", async () => !(await systemDialog()), WAIT);
      return true;
    },
  };
}

describe("the keyboard's walk through the real window", () => {
  for (const name of Object.keys(PARTS)) {
    it(`${name}: every button, box and row acted on by the keyboard keeps the focus, through late answers and a refusal`, async () => {
      stage.proxy.answer((method, target) => {
        const answer = reply(method, target);
        if (!answer || method === "GET") return answer;
        // Told when let go whether it is the refusal.
        return {
          get status() {
            return refusing ? 500 : answer.status;
          },
          get json() {
            return refusing ? { error: REFUSAL } : answer.json;
          },
        };
      });
      writes = holdWrites(stage.proxy);
      // The program signed in with its page loaded anew for each part:
      // started once, then emptied and signed in again.
      await stage.fresh();
      await xPointAt(stage.session, 5, 5);
      const outcome = await walkPart(windowUser(), name, { log: process.env.FOCUS_WALK_TRACE ? console.log : undefined });
      console.log(`${name} at 800×600: acted on ${outcome.acted} controls`);
      assert.ok(outcome.acted > 0, `nothing to act on in ${name}`);
      assert.deepEqual(outcome.faults, []);
    });
  }
});
