// The focused control is seen, in every palette, whatever gave it the focus:
// each kind of control a user reaches (rows of each list, the picked row,
// fields, buttons, tabs, calendar days, IVA periods, the side bar, a dialog)
// looks unlike itself unfocused and wears the palette's ring at 3:1 or more
// against what lies around it. The focus is given by script after a click
// elsewhere, as a list gives it to the row the arrows reach: engines give
// that focus no :focus-visible.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clientRow, clientsReply, detailReply, identity, task, TODAY } from "./support/clients-fixture.mjs";
import { answerBackground, signInWithProbe } from "./support/probe-page.mjs";
import { ownShare } from "./support/shares.mjs";

const PALETTES = ["cafe", "verde", "rojo"];

const CLIENTS = clientsReply({
  active: [clientRow(7, "Comercial Norte", { rfc: "CNO010101AB1" }), clientRow(8, "Beta Servicios"), clientRow(9, "Gamma Textil")],
});

const INFORMATIVES = {
  protocol_version: 1, data_status: "ready", year: 2026, month: 3,
  active: [7, 8].map((id) => ({ id, client_name: `Cliente ${id}`, rfc: null, status: "pendiente", obligations: [] })),
  inactive: [],
};

const TASKS = [task(1, { description: "Llamar al cliente" }), task(2, { status: "completada", completedAt: "2026-03-02T10:00:00Z" })];
const ARCHIVED = [task(3, { status: "completada", archived: true })];

function ivaReply() {
  const declaration = (id, month) => ({
    id, clientId: 7, exercise: 2026, month, period: `2026-${month}`, declarationType: "normal", presentationDate: null,
    operationNumber: String(id), periodicity: "mensual", selected: true, selectedManually: false,
  });
  const balance = (id, month) => ({ clientId: 7, filingId: id, exercise: 2026, month, declaredCents: 50_000, remainingCents: 40_000, movements: [] });
  return {
    contributors: [
      { id: 7, name: "Comercial Norte", rfc: "CNO010101AB1", active: true, reviewed: true, currentBalanceCents: 80_000 },
      { id: 8, name: "Beta Servicios", rfc: null, active: true, reviewed: true, currentBalanceCents: 10_000 },
    ],
    declarations: [declaration(70, 1), declaration(71, 2)],
    balances: [balance(70, 1), balance(71, 2)],
  };
}

// Each kind of control: where it is (view), what it is, how to find it, and
// what to do first to make it show.
const CONTROLS = [
  ["principal", "a calendar day", "#calendar-grid .calendar-day:not(.is-empty, .is-selected)"],
  ["principal", "the chosen calendar day", "#calendar-grid .calendar-day.is-selected", (page) => page.click("#calendar-grid .calendar-day:not(.is-empty)")],
  ["principal", "a month arrow", "#next-month"],
  ["principal", "a side-bar entry", ".nav-button:not(.is-active)"],
  ["principal", "the current view's side-bar entry", ".nav-button.is-active"],
  ["contribuyentes", "a client row", "#active-clients-body tr[data-client-id]:not(.is-selected)"],
  ["contribuyentes", "the picked client row", "#active-clients-body tr.is-selected", (page) => page.click('#active-clients-body tr[data-client-id="7"]')],
  ["contribuyentes", "a month tab", '[data-client-month][aria-selected="false"]'],
  ["contribuyentes", "the chosen month tab", '[data-client-month][aria-selected="true"]'],
  ["contribuyentes", "a search field", "#client-search"],
  ["contribuyentes", "a switch", "#hide-presented-clients"],
  ["contribuyentes", "a primary button", "#new-client-button"],
  ["contribuyentes", "a field of a dialog", "#client-name", (page) => page.click("#new-client-button")],
  ["contribuyentes", "a choice list of a dialog", "#client-person-type"],
  ["contribuyentes", "a secondary button of a dialog", "#cancel-client-button-bottom"],
  ["contribuyentes", "a dialog's close button", "#cancel-client-button"],
  ["informativas", "an informative row", "#informative-clients-body tr[data-informative-client-id]"],
  ["iva-favor", "a contributor", ".iva-contributor-option:not(.is-selected)"],
  ["iva-favor", "the chosen contributor", ".iva-contributor-option.is-selected"],
  ["iva-favor", "an IVA period", ".iva-period-option:not(.is-selected)"],
  ["iva-favor", "the picked IVA period", ".iva-period-option.is-selected"],
  ["iva-favor", "a foldable summary", ".iva-selection-panel summary"],
  ["pendientes", "a task's box", "#pending-active-list .pending-task-toggle"],
  ["pendientes", "a task's archive button", "#pending-active-list .pending-task-archive"],
  ["pendientes", "an archived task's delete button", "#pending-archived-list .pending-task-delete", (page) => page.click("#toggle-pending-archived")],
  ["pendientes", "a text field", "#pending-task-description"],
  ["pendientes", "a date field", "#pending-task-date"],
  ["configuracion", "a configuration tab", ".configuration-tab:not(.is-active)"],
  ["configuracion", "the chosen configuration tab", ".configuration-tab.is-active"],
  ["configuracion", "a number field", "#database-backup-retention-days"],
  ["configuracion", "a check box", "#database-backup-automated-enabled"],
  ["configuracion", "a secondary action", "#download-backup"],
  ["configuracion", "a palette choice", 'input[name="client-theme"]', (page) => page.click('[data-configuration-tab="diseno-panel"]')],
];

// Runs in the page: the element's look unfocused and focused by script, the
// ring's colour against the palette's ring there, and the ring's contrast
// against what it is drawn on.
function focusLook(selector) {
  const el = document.querySelector(selector);
  if (!el) return { missing: true };
  const rgba = (text) => {
    const m = /rgba?\(([^)]+)\)/.exec(text);
    if (!m) return null;
    const [r, g, b, a = 1] = m[1].split(/[\s,/]+/).filter(Boolean).map(Number);
    return [r, g, b, a];
  };
  const resolved = (value) => {
    const probe = document.body.appendChild(document.createElement("span"));
    probe.style.color = value;
    const colour = getComputedStyle(probe).color;
    probe.remove();
    return colour;
  };
  // The opaque colour of the backgrounds from `start` up, laid one over another.
  const backdrop = (start) => {
    const layers = [];
    for (let node = start; node; node = node.parentElement) {
      const colour = rgba(getComputedStyle(node).backgroundColor);
      if (colour && colour[3] > 0) layers.push(colour);
      if (colour && colour[3] >= 1) break;
    }
    let result = [255, 255, 255];
    for (const [r, g, b, a] of layers.reverse()) result = [r * a + result[0] * (1 - a), g * a + result[1] * (1 - a), b * a + result[2] * (1 - a)];
    return result;
  };
  const luminance = ([r, g, b]) => {
    const lin = (c) => ((c /= 255) <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4);
    return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
  };
  const contrast = (a, b) => {
    const [hi, lo] = [luminance(a), luminance(b)].sort((x, y) => y - x);
    return (hi + 0.05) / (lo + 0.05);
  };
  const look = () => {
    const s = getComputedStyle(el);
    return {
      outline: `${s.outlineStyle} ${s.outlineWidth} ${s.outlineColor} ${s.outlineOffset}`,
      shadow: s.boxShadow,
      background: s.backgroundColor,
      border: s.borderTopColor,
    };
  };
  el.scrollIntoView({ block: "center" });
  const before = look();
  el.focus();
  const focused = document.activeElement === el;
  const after = look();
  const s = getComputedStyle(el);
  const ring = rgba(s.outlineColor);
  const offset = parseFloat(s.outlineOffset);
  // A ring inside the element is drawn on its own background; one outside, on its surroundings'.
  const under = backdrop(offset < 0 ? el : el.parentElement);
  const result = {
    focused,
    visibleFocus: el.matches(":focus-visible"),
    before,
    after,
    ringStyle: s.outlineStyle,
    ringWidth: parseFloat(s.outlineWidth),
    ringOpaque: Boolean(ring) && ring[3] === 1,
    paletteRing: resolved(getComputedStyle(el).getPropertyValue("--focus-ring")) === resolved(s.outlineColor),
    contrast: ring ? Math.round(contrast(ring, under) * 100) / 100 : 0,
  };
  el.blur();
  return result;
}

// Each palette a test of its own; ctest deals them out over its entries
// of this file (support/shares.mjs).
for (const palette of ownShare(PALETTES, { file: "tests/page/focus-look.test.mjs" })) {
  test(`${palette}: every kind of focused control shows the palette's ring at 3:1 or more`, async (t) => {
    const { page, assertClean } = await signInWithProbe(t, {
      probe: "clients-probe.js",
      clock: TODAY,
      storage: { "quelvar-theme": palette },
      setup(b) {
        answerBackground(b);
        b.answer("get_clients", CLIENTS);
        b.answer("get_informative_clients", INFORMATIVES);
        b.on("get_pending_tasks", (args) => (args.archived ? ARCHIVED : TASKS));
        b.answer("get_iva_favor", ivaReply());
        b.on("get_client_detail", () => detailReply({ client: identity() }));
      },
    });
    let shown = null;
    const faults = [];
    for (const [view, what, selector, prepare] of CONTROLS) {
      if (view !== shown) {
        if (await page.locator("#new-client-panel").isVisible()) await page.click("#cancel-client-button-bottom");
        await page.click(`[data-dashboard-view="${view}"]`);
        await page.locator(`#view-${view}`).waitFor({ state: "visible" });
        shown = view;
      }
      await prepare?.(page);
      await page.locator(selector).first().waitFor({ state: "visible" });
      // The last thing the user did was a click, away from the control (on a
      // heading, in the dialog while one is open); the pointer then rests
      // where it hovers nothing.
      const dialogOpen = await page.locator("#new-client-panel").isVisible();
      await page.click(dialogOpen ? "#client-form-title" : `#view-${view} .page-header h1`);
      await page.mouse.move(2, 2);
      const found = await page.evaluate(focusLook, selector);
      const fault = [];
      if (found.missing) fault.push("not found");
      else {
        if (!found.focused) fault.push("takes no focus");
        if (JSON.stringify(found.before) === JSON.stringify(found.after)) fault.push(`looks the same focused: ${JSON.stringify(found.after)}`);
        if (found.ringStyle === "none" || found.ringWidth < 2) fault.push(`no ring (${found.after.outline})`);
        else {
          if (!found.ringOpaque || !found.paletteRing) fault.push(`not the palette's opaque ring (${found.after.outline})`);
          if (found.contrast < 3) fault.push(`ring at ${found.contrast}:1`);
        }
      }
      if (fault.length) faults.push(`${what} (${selector}): ${fault.join("; ")}`);
    }
    assert.deepEqual(faults, []);
    await assertClean();
  });
}
