// A walk through one part of the page by the keyboard, shared by both
// engines: from the part's way in (its button in the side bar, its tab), Tab
// goes from stop to stop, and every enabled button, box and row met is acted
// on once (Enter, or Space for a box). The controls come from the page, so a
// control added later is walked without a new case. The backend answers
// every request that changes something late: while it waits, and once it has
// answered (the first time in each part with an error), the focus is
// connected, not on the document, in sight, and on the control acted on or
// its row; an action that opens a dialog or another view has the focus in
// what it opened, and a dialog that closes gives it back to what opened it.
//
// The walk acts through `user`, which each engine gives:
//   open(part)          shows the part, the focus on its way in
//   press(key)          a key by its DOM name ("Tab", "Enter", " ", "Escape")
//   inPage(fn, arg)     runs fn(arg) in the page (fn is sent as its text)
//   quiet()             every answer not held is in and drawn
//   held()              how many answers the backend holds now
//   release(fail)       lets the oldest held answer go, as an error when `fail`
//   nativeDialog()      (the real window) a dialog of the system the action
//                       opened (a folder picker) is closed by Escape; answers
//                       whether there was one
// Answers { acted, faults, controls }.

import {
  clientDetailReply,
  clientsReply,
  dashboardReply,
  exercisesReply,
  informativeReply,
  ivaFavorReply,
  pendingTasks,
  usersReply,
} from "../../../bench/support/office.mjs";
import { settingsRoutes } from "../../../bench/support/office-routes.mjs";
import { catalog, catalogObligation, regime } from "./clients-fixture.mjs";
import { scanStatus } from "./probe-page.mjs";

// The parts walked: the views and the tabs of Configuración, the client
// detail a part of its own (it holds most of the controls of its view).
// region: what the walk stays in; way: where Tab starts; open: what is
// clicked first (a client, for its detail).
export const PARTS = {
  principal: { view: "principal", region: "#view-principal", way: '[data-dashboard-view="principal"]' },
  contribuyentes: {
    view: "contribuyentes",
    region: "#view-contribuyentes .page-header, #view-contribuyentes .client-period-bar, #view-contribuyentes .client-lists, #new-client-panel",
    way: '[data-dashboard-view="contribuyentes"]',
  },
  cliente: {
    view: "contribuyentes",
    region: "#client-detail",
    open: '#active-clients-body tr[data-client-id="2"]',
    way: '#active-clients-body tr[data-client-id="2"]',
  },
  informativas: { view: "informativas", region: "#view-informativas", way: '[data-dashboard-view="informativas"]' },
  "iva-favor": { view: "iva-favor", region: "#view-iva-favor", way: '[data-dashboard-view="iva-favor"]' },
  pendientes: { view: "pendientes", region: "#view-pendientes", way: '[data-dashboard-view="pendientes"]' },
  datos: { view: "configuracion", tab: "datos-panel", region: "#datos-panel", way: '[data-configuration-tab="datos-panel"]' },
  correo: { view: "configuracion", tab: "correo-panel", region: "#correo-panel", way: '[data-configuration-tab="correo-panel"]' },
  diseno: { view: "configuracion", tab: "diseno-panel", region: "#diseno-panel", way: '[data-configuration-tab="diseno-panel"]' },
  usuarios: { view: "configuracion", tab: "usuarios-panel", region: "#usuarios-panel", way: '[data-configuration-tab="usuarios-panel"]' },
  sistema: { view: "configuracion", tab: "sistema-panel", region: "#sistema-panel", way: '[data-configuration-tab="sistema-panel"]' },
};

// ——— the office ———

const YEAR = new Date().getFullYear();
const OPTIONS = [{ year: YEAR + 1, kind: "siguiente", requires_rescan: false }];
const settings = Object.fromEntries(settingsRoutes().map((route) => [route.path, route.replies[0].json]));

// The small office every part reads, by command: a few of everything, so
// that every kind of control shows (a client with obligations, files and
// tasks, periods with versions, archived tasks, a user who is no
// administrator, an exercise to enable). Undefined for a command it does not
// answer.
export function officeRead(name, args = {}) {
  switch (name) {
    case "get_clients":
      return clientsReply({ year: args.year, month: args.month, count: 6 });
    case "get_client_detail":
      return clientDetailReply({ clientId: args.clientId, year: args.year, month: args.month, obligations: 3 });
    case "get_informative_clients":
      return informativeReply({ year: args.year, month: args.month, count: 6 });
    case "get_pending_tasks":
      return args.archived ? pendingTasks({ count: 2, year: YEAR, archived: true, firstId: 100 }) : pendingTasks({ count: 6, year: YEAR });
    case "get_dashboard":
      return {
        ...dashboardReply({ year: args.year, month: args.month, entries: 40, clients: 6 }),
        fiel_expiring_clients: [{ clientId: 2, clientName: "Contribuyente 2", expirationDate: `${args.year}-${String(args.month).padStart(2, "0")}-20` }],
      };
    case "get_exercises":
      return { ...exercisesReply(YEAR), options: OPTIONS };
    case "get_iva_favor":
      return ivaFavorReply({ contributors: 3, filings: 15, year: YEAR });
    case "get_users":
      // A user who is no administrator first: the clients that user sees show.
      return usersReply({ count: 4, clients: 6 }).reverse();
    case "get_scan_status":
      return scanStatus();
    case "get_scan_configuration":
      return settings["/api/configuracion/escaneo"];
    case "get_database_backup_configuration":
      return settings["/api/configuracion/respaldo-base"];
    case "get_email_configuration":
      return settings["/api/configuracion/correo"];
    case "get_email_log":
      return [1, 2].map((i) => ({
        sentAt: `${YEAR}-01-0${i}T10:00:00Z`,
        clientName: `Contribuyente ${i}`,
        recipients: `contacto${i}@ejemplo.com`,
        subject: `Declaración ${i}`,
        declarationPeriod: "Enero",
        body: "Envío de la declaración.",
        attachmentCount: 1,
        attachmentNames: ["acuse.pdf"],
      }));
    case "get_regimenes":
      return catalog([regime("601", "General", { nombre_coloquial: "General de Ley", persona_fisica: false }), regime("626", "RESICO")]);
    case "get_obligaciones":
      return catalog([catalogObligation("IVA_MENSUAL", "IVA mensual"), catalogObligation("DIOT_MENSUAL", "DIOT")]);
    case "download_client_template":
    case "download_backup":
      return [80, 75];
    case "poll_email_oauth":
      return { status: "authorized", message: "Cuenta autorizada." };
    default:
      return undefined;
  }
}

// What a held write answers once let go.
export function officeWrite(name) {
  switch (name) {
    case "enable_exercise":
      return { ...exercisesReply(YEAR), options: OPTIONS };
    case "save_email_configuration":
      return settings["/api/configuracion/correo"];
    case "save_database_backup_configuration":
      return settings["/api/configuracion/respaldo-base"];
    case "run_database_backup":
      return { configuration: settings["/api/configuracion/respaldo-base"], message: "Copia creada." };
    case "update_scan_configuration":
      return { configuration: settings["/api/configuracion/escaneo"].configuration };
    case "start_email_oauth":
      return { verificationUri: "https://microsoft.com/devicelogin", userCode: "ABCD-1234", interval: 1, expiresIn: 60, message: "" };
    case "pick_working_folder":
    case "pick_backup_folder":
    case "open_external_url":
    case "open_local_file":
    case "open_local_location":
      return null;
    default:
      return { message: "Listo." };
  }
}


// Requests that change nothing: answered at once. Every other is held.
export function isRead(name) {
  return /^(get_|check_|discover_|poll_|download_)/.test(name);
}

// ——— in the page ———

// What the walk leaves to the system in a run of its own, answered in the
// page instead: a confirmation is accepted, a file chooser gives a small file
// of the kind it asks for, a download goes nowhere. Installed once per page.
export function standInsInPage() {
  if (window.__walkStandIns) return true;
  window.__walkStandIns = true;
  window.confirm = () => true;
  document.addEventListener(
    "click",
    (event) => {
      const target = event.target;
      if (target?.closest?.("a[download]")) {
        event.preventDefault();
        return;
      }
      if (!(target instanceof HTMLInputElement) || target.type !== "file") return;
      event.preventDefault();
      const accept = target.accept ?? "";
      const [name, type, body] = accept.includes("json")
        ? ["migracion.json", "application/json", "{}"]
        : accept.includes("image")
          ? ["firma.png", "image/png", atob("iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==")]
          : ["clientes.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", "PK"];
      const bytes = Uint8Array.from(body, (c) => c.charCodeAt(0));
      const files = new DataTransfer();
      files.items.add(new File([bytes], name, { type }));
      target.files = files.files;
      setTimeout(() => target.dispatchEvent(new Event("change", { bubbles: true })), 0);
    },
    true,
  );
  return true;
}

// Where the focus is, as the walk judges it. region: the part's region;
// shown: the loose identity of a control, answered as whether it is shown
// now (`shown`).
export function focusStateInPage({ region, shown = null }) {
  const STATE_CLASS = /^(is|has)-/;
  const describe = (element, loose) => {
    if (!element) return null;
    if (element.id) return `#${element.id}`;
    const parts = [element.tagName.toLowerCase()];
    for (const name of ["name", "type", "role"]) if (element.getAttribute(name)) parts.push(`[${name}=${element.getAttribute(name)}]`);
    if (element.type === "checkbox" || element.type === "radio") parts.push(`[value=${element.value}]`);
    for (const name of [...element.classList].sort()) if (!STATE_CLASS.test(name)) parts.push(`.${name}`);
    const data = [...element.attributes]
      .filter((a) => a.name.startsWith("data-") && a.value !== "" && !a.name.startsWith("data-focus-") && (!loose || a.name.endsWith("-id")))
      .map((a) => `[${a.name}=${a.value}]`)
      .sort();
    return parts.join("") + data.join("");
  };
  const element = document.activeElement;
  const onDocument = !element || element === document.body || element === document.documentElement;
  const modalOf = (node) => node?.closest?.('dialog[open], [role="dialog"]:not([hidden])') ?? null;
  const openModals = [...document.querySelectorAll('dialog[open], [role="dialog"]:not([hidden])')].filter((m) => m.getClientRects().length > 0);
  const stillShown =
    shown !== null &&
    [...document.querySelectorAll("a[href], button, input, select, textarea, summary, [tabindex]")].some(
      (control) => describe(control, true) === shown && control.getClientRects().length > 0 && !control.closest("[hidden]"),
    );
  const view = document.querySelector("section.dashboard-view.is-visible")?.id ?? null;
  const panel = document.querySelector("[data-configuration-panel]:not([hidden])")?.id ?? null;
  if (onDocument || !element.isConnected) {
    return { onDocument, connected: Boolean(element?.isConnected), modals: openModals.map((m) => describe(m)), view, panel, shown: stillShown };
  }
  const rect = element.getBoundingClientRect();
  let [top, bottom, left, right] = [0, innerHeight, 0, innerWidth];
  for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
    const style = getComputedStyle(box);
    if (style.overflowY === "visible" && style.overflowX === "visible") continue;
    if (box.scrollHeight <= box.clientHeight + 1 && box.scrollWidth <= box.clientWidth + 1) continue;
    const b = box.getBoundingClientRect();
    [top, bottom] = [Math.max(top, b.top), Math.min(bottom, b.bottom)];
    [left, right] = [Math.max(left, b.left), Math.min(right, b.right)];
  }
  const inSight = rect.width > 0 && rect.height > 0 && rect.bottom > top && rect.top < bottom && rect.right > left && rect.left < right;
  const row = element.closest('tr, [role="row"], [role="option"], [data-pending-task-row], .detail-obligation-row, li, .choice-option, .iva-declaration-selection-row');
  const tag = element.tagName.toLowerCase();
  const type = element.getAttribute("type");
  let kind = "field";
  if (tag === "input" && (type === "checkbox" || type === "radio")) kind = "box";
  else if (tag === "button" || tag === "summary" || (tag === "a" && element.hasAttribute("href")) || element.getAttribute("role") === "button") kind = "press";
  else if (element.matches('tr, [role="row"], [role="option"], [role="gridcell"]')) kind = "press";
  const label = (element.getAttribute("aria-label") ?? element.textContent ?? "").trim();
  const closer = kind === "press" && /^(Cancelar|Cerrar|×|✕)/.test(label);
  const modal = modalOf(element);
  const form = element.form ?? element.closest("form");
  return {
    onDocument: false,
    connected: true,
    inSight,
    identity: describe(element, false),
    loose: describe(element, true),
    row: row && row !== element ? describe(row, false) : null,
    kind,
    // A row, a day or a toggle of a group (the IVA periods): what it picks
    // shows elsewhere.
    pick: element.matches('tr, [role="row"], [role="option"], [role="gridcell"], [aria-pressed]'),
    enabled: !element.disabled && element.getAttribute("aria-disabled") !== "true" && !element.closest("[inert]"),
    closer,
    submit: tag === "button" && (type === "submit" || (!type && Boolean(form))),
    form: form ? describe(form, false) : null,
    modal: modal ? describe(modal, false) : null,
    modals: openModals.map((m) => describe(m, false)),
    inRegion: [...document.querySelectorAll(region)].some((box) => box.contains(element)),
    view,
    panel,
    label: label.slice(0, 60),
    shown: stillShown,
    box: { top: Math.round(rect.top), left: Math.round(rect.left), bottom: Math.round(rect.bottom), right: Math.round(rect.right) },
  };
}

// ——— the judgement ———

function where(state) {
  if (state.onDocument) return "the document";
  return `${state.identity} "${state.label}" at ${JSON.stringify(state.box)}`;
}

// The faults of a focus `now` after acting on `acted`: basic ones (on the
// document, gone, out of sight), then where it is. opener: what opened the
// dialog the acted control was in (it gets the focus back when the dialog
// closes). gone: the acted control is no longer shown.
export function judge(acted, now, { opener, gone, during }) {
  if (now.onDocument) return [`the focus fell to the document`];
  if (!now.connected) return [`the focus is on an element no longer in the page`];
  const faults = [];
  // A pick in a list brings what it picked into sight (a client's detail
  // below the list in a narrow window): the row keeps the focus there, and
  // the next key brings it back (the focus properties judge that).
  const away = acted.pick && !during && now.loose === acted.loose;
  if (!now.inSight && !away) faults.push(`the focus is out of sight (${where(now)})`);
  const same = now.loose === acted.loose || (acted.row !== null && now.row === acted.row) || now.identity === acted.row;
  const opened = now.modals.length > acted.modals.length && now.modal !== null;
  const closed = now.modals.length < acted.modals.length;
  const elsewhere = now.view !== acted.view || (acted.panel !== now.panel && now.view === "view-configuracion");
  if (same || opened || elsewhere) return faults;
  if (closed) {
    if (opener && (now.loose === opener.loose || (opener.row !== null && now.row === opener.row))) return faults;
    faults.push(`the dialog closed and the focus is not on what opened it (${opener ? opener.identity : "?"}) but on ${where(now)}`);
    return faults;
  }
  // A form that refuses what it was sent points at the field to mend.
  if (acted.submit && now.form === acted.form && !during) return faults;
  // A control that hid itself (its use is over) leaves the focus near it.
  if (gone && now.modal === acted.modal && (now.inRegion || now.modal)) return faults;
  faults.push(`the focus left ${acted.identity} "${acted.label}" for ${where(now)}${during ? " while its request waited" : ""}`);
  return faults;
}

// ——— the walk ———

const KEY = { press: "Enter", box: " " };
// Stops a part may take: a long walk is one that lost its way.
const MAX_STOPS = 600;

export async function walkPart(user, name, { log = () => {} } = {}) {
  const part = PARTS[name];
  const faults = [];
  const acted = new Set();
  const controls = [];
  let failNext = true;
  // Dialogs opened by the walk: { modal, opener } (the acted control).
  const openers = [];
  // In a dialog: the stops seen since the last action, and its closers.
  let seen = new Set();
  let closers = [];
  let entered = false;
  let outside = 0;
  let previous = null;
  await user.open(part);
  await user.inPage(standInsInPage);
  const state = () => user.inPage(focusStateInPage, { region: part.region });
  // A tab of Configuración, the tab bar's one stop, is acted on first: the
  // Tabs that follow go into its panel.
  if (part.tab) {
    const tab = await state();
    acted.add(tab.identity);
    controls.push(tab.identity);
    await user.press("Enter");
    failNext = await settle(user, part, faults, tab, openers, failNext);
  }
  for (let stop = 0; stop < MAX_STOPS; stop++) {
    await user.press("Tab");
    await user.quiet();
    const now = await state();
    if (process.env.FOCUS_WALK_TRACE === "2") log(`  tab → ${now.onDocument ? "document" : `${now.identity} ${now.inRegion ? "in" : "out"}${now.modal ? " modal" : ""}`}`);
    // Tab past the page's last stop leaves the page (in a dialog, it comes
    // round to the dialog's first).
    if (now.onDocument) {
      if (now.modals.length) continue;
      if (entered) break;
      continue;
    }
    // A control that takes Tab itself (a date field's parts) keeps the
    // focus for a few presses.
    const again = now.identity === previous;
    previous = now.identity;
    if (again) continue;
    const inModal = now.modal !== null;
    if (!inModal && !now.inRegion) {
      if (entered || ++outside > 40) break;
      continue;
    }
    entered = true;
    if (inModal) {
      if (seen.has(now.identity)) {
        // Round the dialog once with nothing new: its closer, else Escape.
        const closer = closers.find((identity) => !acted.has(identity));
        if (closer && now.identity !== closer) continue;
        if (!closer) {
          const before = now;
          await user.press("Escape");
          await settle(user, part, faults, before, openers, failNext);
          seen = new Set();
          closers = [];
          continue;
        }
      }
      seen.add(now.identity);
      if (now.closer && !acted.has(now.identity) && !closers.includes(now.identity)) {
        closers.push(now.identity);
        continue;
      }
    }
    if (now.kind === "field" || !now.enabled || acted.has(now.identity)) continue;
    acted.add(now.identity);
    controls.push(now.identity);
    log(`${name}: ${KEY[now.kind] === " " ? "Space" : "Enter"} on ${now.identity} "${now.label}"`);
    await user.press(KEY[now.kind]);
    failNext = await settle(user, part, faults, now, openers, failNext);
    seen = new Set();
    if (!(await state()).modal) closers = [];
    // An action that opened another view: back to this part, whose acted
    // controls Tab now passes.
    const after = await state();
    if (!after.modal && (after.view !== now.view || after.panel !== now.panel)) {
      await user.open(part);
      entered = false;
      outside = 0;
    }
  }
  return { acted: controls.length, controls, faults };
}

// After a key on `acted`: each request held is checked while it waits, then
// let go (the first of a part as an error); then the focus where it ends.
// Answers whether the next held request is to fail.
async function settle(user, part, faults, acted, openers, failNext) {
  const opener = openers.findLast?.((entry) => entry.modal === acted.modal)?.opener ?? null;
  for (let round = 0; round < 20; round++) {
    await user.quiet();
    if ((await user.held()) > 0) {
      const during = await user.inPage(focusStateInPage, { region: part.region });
      for (const fault of judge(acted, during, { opener, gone: false, during: true })) faults.push(`${acted.identity} "${acted.label}": ${fault}`);
      await user.release(failNext);
      failNext = false;
      continue;
    }
    if (await user.nativeDialog()) continue;
    break;
  }
  const now = await user.inPage(focusStateInPage, { region: part.region, shown: acted.loose });
  const gone = !now.shown;
  if (now.modal && now.modals.length > acted.modals.length) openers.push({ modal: now.modal, opener: acted });
  for (const fault of judge(acted, now, { opener, gone, during: false })) faults.push(`${acted.identity} "${acted.label}": ${fault}`);
  return failNext;
}
