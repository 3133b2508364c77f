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
//   setShown(element, shown)    shows or hides an element (a button that hides
//                               itself once used); hidden while it held the
//                               focus, it hands the focus to the nearest
//                               control around it.
//   focusBack(element, region)  gives the focus back to `element` (what
//                               opened a form or a dialog), or to the control
//                               of its identity drawn since, else to the
//                               nearest control of `region`.
//   focusOpened(element)        an action that opens another view focuses what
//                               it opened (a detail still loading: its box).
//   isUnavailable(control)      whether the core holds the control busy or
//                               not offered.
//
// A busy control also carries data-focus-busy while its request is on its
// way. A control whose state changes while it has the focus is kept in
// sight. A dialog that closes gives the focus back to what had it, or to the
// control of its identity drawn since; and a focus that code outside this
// module took away (removed or disabled what had it) goes to the nearest
// control, after the lists' own keeping of it (list-keys.js).
//
// A control's identity is its id, or its tag, name, classes (not the state
// ones, is-* and has-*) and its data attributes. Drawn anew, a control whose
// state attributes changed (a status toggle's target) is still the same
// control when the data attributes naming its item (those ending in "-id")
// are the same. Its item is the nearest element around it that has an
// identity of its own (an id, a key of a list row, a data attribute).

import { rowKeys } from "./list-reading.js";
import { sightOf } from "./sight.js";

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

// Whether `element` shows in the window and in every box around it that
// scrolls (a dialog taller than the window): at all, or `whole`.
function inSight(element, whole = false) {
  const edges = element.getBoundingClientRect();
  if (edges.right <= 0 || edges.left >= innerWidth) return false;
  const { top, bottom } = sightOf(element);
  if (whole) return edges.top >= top - 0.5 && edges.bottom <= bottom + 0.5;
  return edges.bottom > top && edges.top < bottom;
}

// A control whose state changes while it has the focus and shows stays
// wholly in sight: the line that tells its request's progress or outcome,
// written above it, may push it out of its box (the foot of a dialog taller
// than the window). Looked at once the frame is laid out, before it is
// drawn; a control the user had scrolled away from, wholly out of sight,
// stays where it is.
function keepInSight(control) {
  if (!inSight(control)) return;
  requestAnimationFrame(() => {
    if (document.activeElement === control && !inSight(control, true)) control.scrollIntoView({ block: "nearest" });
  });
}

// Shows the control's state: aria-disabled while it holds the focus (a text
// field also read-only), `disabled` otherwise.
function apply(control) {
  if (!control) return;
  managed.add(control);
  const off = isOff(control);
  const wasOff = control.disabled || control.getAttribute("aria-disabled") === "true";
  if (holdsFocus(control) && off !== wasOff) keepInSight(control);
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

// A busy control carries data-focus-busy too: its request is on its way.
export async function busy(control, work) {
  const controls = controlsOf(control);
  for (const one of controls) {
    busyCount.set(one, (busyCount.get(one) ?? 0) + 1);
    one.dataset.focusBusy = "";
    apply(one);
  }
  try {
    return await work();
  } finally {
    for (const one of controls) {
      const left = Math.max(0, (busyCount.get(one) ?? 0) - 1);
      busyCount.set(one, left);
      if (!left) delete one.dataset.focusBusy;
      apply(one);
    }
  }
}

// Whether `control` is busy or not offered now (by the core's account).
export function isUnavailable(control) {
  return managed.has(control) && isOff(control);
}

// A control held unavailable that lets go of the focus is disabled as any
// other once the focus is elsewhere: it leaves the Tab order. Let go of for
// nothing (a blur, a click on nothing), it stays as it is until the focus
// goes somewhere: disabled then, it would read as a focus lost to a
// disabling, which the lists give back. While the focus moves (between its
// focusout and the focusin that follows), the document holds it: nothing is
// judged lost meanwhile.
let moving = null;
const lettingGo = new Set();

function onFocusOut(event) {
  const control = event.target;
  moving = event.relatedTarget instanceof Element ? event.relatedTarget : null;
  if (managed.has(control) && control.getAttribute("aria-disabled") === "true") lettingGo.add(control);
}

function onFocusIn() {
  moving = null;
  for (const control of [...lettingGo]) {
    if (document.activeElement === control) continue;
    lettingGo.delete(control);
    apply(control);
  }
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
  document.addEventListener("focusin", onFocusIn, true);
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

// The focus given back (to a control drawn anew, to what opened a dialog)
// shows: a box drawn anew may have come back to its top, shorter for a
// moment than its content grows to, and a dialog may have covered a change
// that moved the opener. Only what is not wholly in sight moves, by as
// little as it takes.
function reveal(element) {
  if (!element || element === document.body || !element.isConnected || inSight(element, true)) return;
  if (element.getBoundingClientRect().height >= innerHeight && inSight(element)) return;
  element.scrollIntoView({ block: "nearest" });
}

function lost() {
  if (moving) return false;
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
  // A region left without controls (a list emptied): the control nearest
  // to it, else the region itself.
  const around = nearestAround(region);
  if (!around || !give(around)) give(region);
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
  // A control the user had scrolled away from is given the focus back where
  // it is; one in sight is kept in sight.
  const seen = Boolean(place?.element && inSight(place.element));
  draw();
  if (key === undefined) drawnFrom.delete(region);
  else drawnFrom.set(region, key);
  if (place && lost()) {
    restore(region, place);
    if (seen) reveal(document.activeElement);
  }
  return true;
}

export function fillRegion(region, markup) {
  return drawRegion(region, markup, () => {
    region.innerHTML = markup;
  });
}

// ——— elements hidden ———

// The nearest control around `element` (which is leaving): the one before it
// in its box, else the one after, looked for in ever larger boxes.
function nearestAround(element) {
  for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
    const controls = controlsIn(box).filter((control) => !element.contains(control));
    if (!controls.length) continue;
    const before = controls.filter((control) => control.compareDocumentPosition(element) & Node.DOCUMENT_POSITION_FOLLOWING);
    return before.at(-1) ?? controls[0];
  }
  return null;
}

export function setShown(element, shown) {
  if (!element) return;
  const held = !shown && !element.hidden && element.contains(document.activeElement);
  const next = held ? nearestAround(element) : null;
  element.hidden = !shown;
  if (held && next) give(next);
}

// ——— focus handed back or on ———

export function focusBack(element, region = null) {
  handBack(element, region);
  if (!lost()) reveal(document.activeElement);
}

function handBack(element, region) {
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

// ——— the focus lost all the same ———

// Dialogs give the focus back to what had it when they opened, as the engine
// does; one drawn anew meanwhile (a reload under the dialog) gives its place
// to the same control drawn now.
let outsideDialogs = null;
// Where the focus was last, and the way to it from the document: each
// ancestor with the place of the next one among its children.
let lastFocus = null;

function remember(element) {
  const path = [];
  for (let node = element; node?.parentElement; node = node.parentElement) {
    path.unshift({ box: node.parentElement, index: Array.prototype.indexOf.call(node.parentElement.children, node) });
  }
  lastFocus = { element, path };
}

// The control nearest to where the focus was, in the deepest box of its way
// that is still in the document.
function nearestToLast() {
  const { path } = lastFocus;
  let depth = -1;
  for (let i = 0; i < path.length && path[i].box.isConnected; i++) depth = i;
  for (let i = depth; i >= 0; i--) {
    const { box, index } = path[i];
    const controls = controlsIn(box);
    if (!controls.length) continue;
    const at = box.children[Math.min(index, box.children.length - 1)];
    const after = at ? controls.find((control) => at === control || at.contains(control) || at.compareDocumentPosition(control) & Node.DOCUMENT_POSITION_FOLLOWING) : null;
    return after ?? controls.at(-1);
  }
  return null;
}

// Disabled by something other than this module, which disables a control
// only once it has let go of the focus.
function disabledByOthers(element) {
  return element.disabled === true && !isUnavailable(element);
}

// What took the focus away without going through this module (an element
// removed or disabled by code that draws no region): the nearest control
// takes it. Runs after the lists' own keeping of the focus (list-keys.js),
// which knows their rows better.
function rescue() {
  if (!lastFocus || !lost()) return;
  const { element } = lastFocus;
  // A focus let go of (a blur, a click on nothing) stays where it went; a
  // control held unavailable is disabled only once it let go.
  if (element.isConnected && !disabledByOthers(element)) return;
  const next = nearestToLast();
  if (next) give(next);
}

if (typeof document !== "undefined") {
  document.addEventListener(
    "focusin",
    (event) => {
      const element = event.target;
      if (!(element instanceof Element)) return;
      remember(element);
      if (!element.closest("dialog[open]")) outsideDialogs = element;
    },
    true,
  );
  // A focus the user or the page let go of (a blur, a click on nothing) is
  // not taken back when its element later leaves; one lost to a removal or
  // a disabling is.
  document.addEventListener(
    "focusout",
    (event) => {
      const element = event.target;
      queueMicrotask(() => {
        if (lastFocus?.element === element && element.isConnected && !disabledByOthers(element) && lost()) lastFocus = null;
      });
    },
    true,
  );
  document.addEventListener(
    "close",
    (event) => {
      if (!(event.target instanceof HTMLDialogElement)) return;
      const opener = outsideDialogs;
      queueMicrotask(() => {
        if (lost() || document.activeElement?.closest?.("dialog:not([open])")) focusBack(opener);
      });
    },
    true,
  );
  new MutationObserver(() => queueMicrotask(rescue)).observe(document.documentElement, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ["disabled"],
  });
}
