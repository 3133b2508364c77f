// The keyboard focus belongs to the page core, as replies do (replies.js).
// The engine gives the focus to the document whenever the focused control is
// disabled or drawn anew: the next Tab then starts at the top of the page and
// the arrows scroll it. So no view disables or redraws a control by itself;
// each goes through one of these:
//
//   busy(control, work)         runs work() (a request) with the control busy:
//                               it keeps the focus, reads as unavailable
//                               (aria-disabled) and ignores activation until
//                               work ends. Answers work's promise. `control`
//                               may be a list of controls.
//   setUnavailable(control, off)
//                               a control the view offers or not (a month
//                               past the exercise's end): `disabled` while it
//                               does not hold the focus, aria-disabled while
//                               it does, `disabled` again once it lets go.
//   drawRegion(region, data, draw)
//                               draws a region anew by draw(). The focus that
//                               was in it comes back to the control of the
//                               same identity (its action and its item), else
//                               its item, else the nearest control of the
//                               region, else the region itself; never the
//                               document. When `data` is what the region was
//                               last drawn from, nothing is drawn: its nodes
//                               stay as they are (a live region is not read
//                               again for a reload that changed nothing).
//   fillRegion(region, markup)  drawRegion with the markup as its data.
//   focusBack(element, region)  gives the focus back to `element` (what
//                               opened a form or a dialog), or to the control
//                               of its identity drawn since, else to the
//                               nearest control of `region`.
//   focusOpened(element)        an action that opens another view focuses what
//                               it opened (a detail still loading: its box).
//
// A control's identity is its id, or its tag, name, classes (not the state
// ones, is-* and has-*) and its data attributes. Drawn anew, a control whose
// state attributes changed (a status toggle's target) is still the same
// control when the data attributes naming its item (those ending in "-id")
// are the same. Its item is the nearest element around it that has an
// identity of its own (an id, a key of a list row, a data attribute).

import { rowKeys } from "./list-reading.js";

// ——— busy and unavailable controls ———

// control → how many requests keep it busy.
const busyCount = new WeakMap();
// Controls the view does not offer now.
const unavailable = new WeakSet();
// Controls whose disabled state is the core's.
const managed = new WeakSet();

const TEXT_FIELD = 'input:not([type="checkbox"]):not([type="radio"]):not([type="button"]):not([type="submit"]), textarea';

function isOff(control) {
  return (busyCount.get(control) ?? 0) > 0 || unavailable.has(control);
}

function holdsFocus(control) {
  return document.activeElement === control;
}

// Shows the control's state: aria-disabled while it holds the focus (a text
// field also read-only), `disabled` otherwise.
function apply(control) {
  if (!control) return;
  managed.add(control);
  const off = isOff(control);
  if (off && holdsFocus(control)) {
    control.setAttribute("aria-disabled", "true");
    if (control.matches(TEXT_FIELD) && !control.readOnly) {
      control.readOnly = true;
      control.dataset.focusReadOnly = "";
    }
    return;
  }
  if (control.getAttribute("aria-disabled") === "true") control.removeAttribute("aria-disabled");
  if (control.hasAttribute("data-focus-read-only")) {
    control.readOnly = false;
    delete control.dataset.focusReadOnly;
  }
  control.disabled = off;
}

function controlsOf(control) {
  return (Array.isArray(control) ? control : [control]).filter(Boolean);
}

export function setUnavailable(control, off) {
  for (const one of controlsOf(control)) {
    if (off) unavailable.add(one);
    else unavailable.delete(one);
    apply(one);
  }
}

export async function busy(control, work) {
  const controls = controlsOf(control);
  for (const one of controls) {
    busyCount.set(one, (busyCount.get(one) ?? 0) + 1);
    apply(one);
  }
  try {
    return await work();
  } finally {
    for (const one of controls) {
      busyCount.set(one, Math.max(0, (busyCount.get(one) ?? 0) - 1));
      apply(one);
    }
  }
}

// Whether `control` is busy or not offered now (by the core's account).
export function isUnavailable(control) {
  return managed.has(control) && isOff(control);
}

// A control held unavailable that lets go of the focus is disabled as any
// other: it leaves the Tab order.
function onFocusOut(event) {
  const control = event.target;
  if (!managed.has(control) || control.getAttribute("aria-disabled") !== "true") return;
  queueMicrotask(() => {
    if (document.activeElement !== control) apply(control);
  });
}

// Keys a control held unavailable does not act on: a button's or a box's
// press, a list's choice. The arrows still move on from it (in a list of
// rows), Tab and Escape still go.
function refusedKey(control, event) {
  if (event.altKey || event.ctrlKey || event.metaKey) return false;
  if (control.tagName === "SELECT") return event.key !== "Tab" && event.key !== "Escape";
  return event.key === "Enter" || event.key === " ";
}

function heldControl(event) {
  const target = event.target;
  const control = target?.closest?.('[aria-disabled="true"]');
  return control && managed.has(control) ? control : null;
}

function refuse(event) {
  event.preventDefault();
  event.stopImmediatePropagation();
}

if (typeof document !== "undefined") {
  document.addEventListener("focusout", onFocusOut, true);
  for (const type of ["click", "mousedown"]) {
    document.addEventListener(
      type,
      (event) => {
        if (heldControl(event)) refuse(event);
      },
      true,
    );
  }
  document.addEventListener(
    "keydown",
    (event) => {
      const control = heldControl(event);
      if (control && refusedKey(control, event)) refuse(event);
    },
    true,
  );
  // Enter in a field of a form whose button is busy: the form is busy.
  document.addEventListener(
    "submit",
    (event) => {
      const submitter = event.submitter ?? event.target.querySelector?.('[type="submit"]');
      if (submitter && isUnavailable(submitter)) refuse(event);
    },
    true,
  );
}

// ——— identities ———

const STATE_CLASS = /^(is|has)-/;

// The data attributes of an element that name something (a value), by name.
function dataOf(element) {
  const data = new Map();
  for (const attribute of element.attributes) {
    if (attribute.name.startsWith("data-") && attribute.value !== "" && !attribute.name.startsWith("data-focus-")) data.set(attribute.name, attribute.value);
  }
  return data;
}

// What tells a control apart: { strict (every part), loose (the parts that
// name its action and its item) }.
function identityOf(element) {
  if (element.id) return { strict: `#${element.id}`, loose: `#${element.id}` };
  const action = [element.tagName.toLowerCase()];
  for (const name of ["name", "type", "role"]) {
    const value = element.getAttribute(name);
    if (value) action.push(`[${name}=${value}]`);
  }
  if (element.type === "checkbox" || element.type === "radio") action.push(`[value=${element.value}]`);
  for (const name of [...element.classList].sort()) if (!STATE_CLASS.test(name)) action.push(`.${name}`);
  const data = [...dataOf(element)].sort(([a], [b]) => (a < b ? -1 : 1));
  const items = data.filter(([name]) => name.endsWith("-id"));
  const text = (pairs) => pairs.map(([name, value]) => `[${name}=${value}]`).join("");
  return { strict: action.join("") + text(data), loose: action.join("") + text(items) };
}

// An element the focus may come back to as an item: one with an id, a key
// of a list's row or a data attribute.
function itemIdentity(element) {
  if (element.id) return `#${element.id}`;
  if (rowKeys.has(element)) return `key ${rowKeys.get(element)}`;
  const data = dataOf(element);
  if (!data.size) return null;
  return `${element.tagName.toLowerCase()}${[...data].sort(([a], [b]) => (a < b ? -1 : 1)).map(([name, value]) => `[${name}=${value}]`).join("")}`;
}

// ——— focusable controls ———

const CONTROLS = 'a[href], button, input:not([type="hidden"]), select, textarea, summary, [tabindex]';

function shown(element) {
  return element.isConnected && element.getClientRects().length > 0 && !element.closest("[hidden], [inert]");
}

// Whether the focus can be given to `element`: shown and enabled, or kept
// from its use by the core alone (it then takes the focus as a control held
// unavailable).
function canTake(element) {
  if (!shown(element)) return false;
  if (element.getAttribute("tabindex") === "-1" && !element.matches("a[href], button, input, select, textarea, summary")) return false;
  return !element.disabled || isUnavailable(element);
}

function controlsIn(region) {
  return [...region.querySelectorAll(CONTROLS)].filter(canTake);
}

// Gives the focus to `element`, without scrolling; answers whether it took it.
function give(element) {
  if (!element?.isConnected) return false;
  if (element.disabled && isUnavailable(element)) {
    element.disabled = false;
    element.setAttribute("aria-disabled", "true");
  }
  if (!element.matches(CONTROLS) && !element.hasAttribute("tabindex")) element.tabIndex = -1;
  element.focus({ preventScroll: true });
  const taken = document.activeElement === element;
  if (managed.has(element)) apply(element);
  return taken;
}

function lost() {
  const active = document.activeElement;
  return !active || active === document.body || active === document.documentElement || !active.isConnected;
}

// Where the focus is in `region`: the control, its identities, its items
// (nearest first) and its place among the region's controls.
function placeOf(region, element) {
  if (!element || element === region || !region.contains(element)) return element === region ? { region: true } : null;
  const items = [];
  for (let node = element.parentElement; node && node !== region; node = node.parentElement) {
    const identity = itemIdentity(node);
    if (identity) items.push(identity);
  }
  const controls = controlsIn(region);
  return { element, identity: identityOf(element), items, index: Math.max(0, controls.indexOf(element)) };
}

function findControl(region, identity) {
  const candidates = [...region.querySelectorAll(CONTROLS)].filter(canTake);
  return (
    candidates.find((candidate) => identityOf(candidate).strict === identity.strict) ??
    candidates.find((candidate) => identityOf(candidate).loose === identity.loose) ??
    null
  );
}

function findItem(region, identity) {
  for (const element of region.querySelectorAll("*")) {
    if (itemIdentity(element) === identity && shown(element)) return element;
  }
  return null;
}

// The focus back at `place` in `region` drawn anew.
function restore(region, place) {
  if (place.region) {
    give(region);
    return;
  }
  const control = findControl(region, place.identity);
  if (control && give(control)) return;
  for (const identity of place.items) {
    const item = findItem(region, identity);
    if (item && give(item)) return;
  }
  const controls = controlsIn(region);
  for (const candidate of [...controls.slice(Math.min(place.index, controls.length - 1)), ...controls.slice(0, place.index).reverse()]) {
    if (give(candidate)) return;
  }
  give(region);
}

// ——— regions ———

// region → the key of the data it was last drawn from.
const drawnFrom = new WeakMap();

function keyOf(data) {
  if (data === undefined) return undefined;
  return typeof data === "string" ? data : JSON.stringify(data);
}

// Answers whether it drew.
export function drawRegion(region, data, draw) {
  if (!region) return false;
  const key = keyOf(data);
  if (key !== undefined && drawnFrom.get(region) === key && region.isConnected) return false;
  const place = placeOf(region, document.activeElement);
  draw();
  if (key === undefined) drawnFrom.delete(region);
  else drawnFrom.set(region, key);
  if (place && lost()) restore(region, place);
  return true;
}

export function fillRegion(region, markup) {
  return drawRegion(region, markup, () => {
    region.innerHTML = markup;
  });
}

// ——— focus handed back or on ———

export function focusBack(element, region = null) {
  if (element?.isConnected && canTake(element) && give(element)) return;
  if (element) {
    const identity = identityOf(element);
    const control = findControl(region ?? document.body, identity);
    if (control && give(control)) return;
  }
  if (region?.isConnected) restore(region, { identity: { strict: "", loose: "" }, items: [], index: 0 });
}

export function focusOpened(element) {
  if (element) give(element);
}
