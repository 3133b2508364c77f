// The keys of a list: one Tab stop, whatever its length. Only the list's
// active row is in the Tab order (its own focus, or the controls it holds);
// the arrow keys go from row to row, Page Up and Page Down by what shows,
// Home and End to the first and the last row. Tab from the list goes on to
// what follows it, so a list of thousands no longer stands between its
// filters and what the rows open. The row reached comes into sight, drawn
// if it was not: the user moved the focus there.
//
// The active row is the one the focus was in last, unless another row was
// chosen since (a detail loaded from elsewhere); before that, the chosen
// row, else the first. When it is not in the document (a long
// list draws only what shows), the list's container takes its place in the
// Tab order and hands the focus on to it.
import { viewOf } from "./list-geometry.js";
import { rowHolding, rowKeys } from "./list-reading.js";

// What takes the focus in a row, the row itself first.
const STOPS = "a[href], button, input, select, textarea, summary, [tabindex]";
// Keys a control keeps for itself.
const OWN_KEYS = 'input:not([type="checkbox"]):not([type="button"]):not([type="submit"]), textarea, select, [contenteditable]:not([contenteditable="false"])';
// Rows looked at on the way to the next row that takes the focus.
const SEARCH = 50;

// container → { list: () => its rows by index, parts: the fill's parts,
// active: { key, index, chosen } | null (chosen: the key of the chosen row
// then), shown: the active row as last arranged }
const lists = new WeakMap();
// element → its own tabindex attribute (null: none), before the list set it.
const ownTabIndex = new WeakMap();

// The elements of a row that take the focus, as the row's markup has them.
function stopsOf(row) {
  const all = row.matches(STOPS) ? [row] : [...row.querySelectorAll(STOPS)];
  return all.filter((element) => {
    const own = ownTabIndex.has(element) ? ownTabIndex.get(element) : element.getAttribute("tabindex");
    return own !== "-1" && !element.disabled;
  });
}

function setActive(row, active) {
  for (const element of stopsOf(row)) {
    if (!ownTabIndex.has(element)) ownTabIndex.set(element, element.getAttribute("tabindex"));
    const own = ownTabIndex.get(element);
    if (!active) element.tabIndex = -1;
    else if (own === null) element.removeAttribute("tabindex");
    else element.setAttribute("tabindex", own);
  }
}

// The chosen row's index and key, as the fill's parts tell (else as the
// drawn rows are marked); undefined when none.
function chosenRow(container, entry, list) {
  const parts = entry.parts;
  if (parts?.selected) {
    const index = parts.selected();
    return index < 0 ? undefined : { index, key: parts.key ? parts.key(index) : null };
  }
  const index = markedIndex(container, list);
  return index === undefined ? undefined : { index, key: rowKeys.get(list.row(index)) ?? null };
}

function markedIndex(container, list) {
  for (const row of container.querySelectorAll(':scope > .is-selected, :scope > [aria-selected="true"]')) {
    const index = list.indexOf(row);
    if (index !== undefined) return index;
  }
  return undefined;
}

// The index of the first row from `from` on, going by `step`, that takes
// the focus; undefined when none near.
function rowWithStops(list, from, step) {
  for (let index = from, seen = 0; index >= 0 && index < list.count && seen < SEARCH; index += step, seen++) {
    const row = list.row(index);
    if (row && stopsOf(row).length) return index;
  }
  return undefined;
}

function activeIndex(container, entry) {
  const list = entry.list();
  if (!list.count) return undefined;
  const active = entry.active;
  const chosen = chosenRow(container, entry, list);
  if (active && (!chosen || chosen.key === null || chosen.key === active.chosen)) {
    const byKey = active.key === null ? undefined : list.indexOfKey(active.key);
    if (byKey !== undefined) return byKey;
    if (active.key === null && active.index < list.count) return active.index;
  }
  return chosen?.index ?? rowWithStops(list, 0, 1);
}

// What a screen reader is told of a list drawn a window at a time: how many
// rows it has, where each drawn row stands among them and which is chosen,
// as the grid pattern has it (a table, or rows of several controls) or the
// listbox pattern (rows that are one choice each). A reader otherwise hears
// the few rows drawn as the whole list.
function describe(container, list, rows) {
  const table = container.tagName === "TBODY" ? container.closest("table") : null;
  const box = table ?? container;
  // A group of toggle buttons: each says by itself whether it is pressed.
  if (box.hasAttribute("data-toggle-group")) return;
  const listbox = box.getAttribute("role") === "listbox";
  if (!listbox) box.setAttribute("role", "grid");
  const above = table ? table.querySelectorAll("thead tr").length : 0;
  if (table) table.querySelectorAll("thead tr").forEach((row, index) => row.setAttribute("aria-rowindex", String(index + 1)));
  if (!listbox) box.setAttribute("aria-rowcount", String(list.count + above));
  for (const row of rows) {
    const index = list.indexOf(row);
    if (index === undefined || row.getAttribute("aria-hidden") === "true") continue;
    if (listbox) {
      if (!row.hasAttribute("role")) row.setAttribute("role", "option");
      row.setAttribute("aria-setsize", String(list.count));
      row.setAttribute("aria-posinset", String(index + 1));
    } else {
      row.setAttribute("role", "row");
      row.setAttribute("aria-rowindex", String(above + index + 1));
      for (const cell of row.children) {
        const role = cell.getAttribute("role");
        if ((!role && !cell.matches(STOPS)) || role === "cell") cell.setAttribute("role", "gridcell");
      }
    }
    if (!row.hasAttribute("aria-selected")) row.setAttribute("aria-selected", String(row.classList.contains("is-selected")));
  }
}

// The row `row` (index `index`) becomes the active one.
function activate(container, entry, row, index) {
  const chosen = chosenRow(container, entry, entry.list());
  entry.active = { key: rowKeys.get(row) ?? null, index, chosen: chosen?.key ?? null };
  arrange(container, entry, []);
}

// Puts the list's rows in the Tab order as the active row says: the rows
// just drawn, the row that was active before, and the container when the
// active row is not in the document.
function arrange(container, entry, rows) {
  const list = entry.list();
  describe(container, list, rows);
  const index = activeIndex(container, entry);
  for (const row of rows) {
    const own = list.indexOf(row);
    if (own !== undefined) setActive(row, own === index);
  }
  if (entry.shown && list.indexOf(entry.shown) !== index) setActive(entry.shown, false);
  const row = index === undefined ? null : list.row(index);
  entry.shown = row;
  if (row) setActive(row, true);
  if (row && !row.isConnected && stopsOf(row).length) container.tabIndex = 0;
  else container.removeAttribute("tabindex");
}

// The focus goes to row `index`, at the place `at` among its stops (the
// same control as in the row it comes from), brought into sight.
// reveal: whether the row is brought into sight, as a key's move does.
// Answers the row.
function focusRow(container, entry, index, at, reveal = true) {
  const row = entry.list().bringIn(index);
  if (!row) return null;
  activate(container, entry, row, index);
  const stops = stopsOf(row);
  for (const stop of [...stops.slice(Math.min(at, stops.length - 1)), row]) {
    stop.focus({ preventScroll: true });
    if (document.activeElement === stop) break;
  }
  if (reveal) row.scrollIntoView({ block: "nearest" });
  return row;
}

// Rows that make about one screen of the list: what shows, over the mean
// height of the rows in the document.
function pageRows(container, list, columns) {
  const view = viewOf(container);
  const rows = [...container.children].filter((row) => list.indexOf(row) !== undefined);
  if (!rows.length) return columns;
  const height = rows.reduce((sum, row) => sum + row.getBoundingClientRect().height, 0) / rows.length || 1;
  return Math.max(1, Math.floor((view.bottom - view.top) / height) - 1) * columns;
}

// The rows of a list drawn whole, by index, as a long list gives them.
function wholeRows(container) {
  const rows = [...container.children];
  const at = (index) => rows[index] ?? null;
  return {
    count: rows.length,
    columns: () => {
      const top = rows[0]?.getBoundingClientRect().top;
      let columns = 1;
      while (columns < rows.length && Math.abs(rows[columns].getBoundingClientRect().top - top) < 1) columns++;
      return columns;
    },
    indexOf: (row) => {
      const index = rows.indexOf(row);
      return index < 0 ? undefined : index;
    },
    indexOfKey: (key) => {
      const index = rows.findIndex((row) => rowKeys.get(row) === key);
      return index < 0 ? undefined : index;
    },
    row: at,
    bringIn: (index) => (at(index)?.isConnected ? at(index) : null),
  };
}

const KEYS = new Set(["ArrowDown", "ArrowUp", "ArrowLeft", "ArrowRight", "PageDown", "PageUp", "Home", "End"]);

// Whether the key goes to a list's keys rather than to its target.
function forList(event) {
  if (!KEYS.has(event.key) || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return false;
  return !event.target.closest?.(OWN_KEYS) && !event.target.matches?.('input[type="radio"]');
}

// Whether a list's keys take this key down: it moves the focus in the list,
// and the engine scrolls nothing by itself.
export function takenByList(event) {
  if (!forList(event)) return false;
  for (let box = event.target.parentElement; box; box = box.parentElement) {
    const entry = lists.get(box);
    if (entry) return entry.list().indexOf(rowHolding(box, event.target)) !== undefined;
  }
  return false;
}

function onKey(container, entry, event) {
  if (event.defaultPrevented || !forList(event)) return;
  const row = rowHolding(container, event.target);
  const list = entry.list();
  const index = row ? list.indexOf(row) : undefined;
  if (index === undefined) return;
  const columns = list.columns();
  const moves = {
    ArrowDown: [index + columns, 1],
    ArrowUp: [index - columns, -1],
    PageDown: [index + pageRows(container, list, columns), 1],
    PageUp: [index - pageRows(container, list, columns), -1],
    Home: [0, 1],
    End: [list.count - 1, -1],
  };
  if (columns > 1) Object.assign(moves, { ArrowRight: [index + 1, 1], ArrowLeft: [index - 1, -1] });
  const move = moves[event.key];
  if (!move) return;
  event.preventDefault();
  const [wanted, step] = move;
  const start = Math.min(list.count - 1, Math.max(0, wanted));
  let to = rowWithStops(list, start, step);
  // Rows that take no focus at the list's end (a group's label, its empty
  // note): the key goes to the last row that does, never back past the
  // focused one.
  if (to === undefined) {
    const back = rowWithStops(list, start, -step);
    to = back === undefined || (back - index) * step < 0 ? index : back;
  }
  // At the list's end the focus stays; a row the page left out of sight (a
  // detail brought in below the list) comes back, since the key was for it.
  if (to === index) {
    row.scrollIntoView({ block: "nearest" });
    return;
  }
  focusRow(container, entry, to, Math.max(0, stopsOf(row).indexOf(event.target.closest(STOPS))));
}

function onFocus(container, entry, event) {
  if (event.target === container) {
    const index = activeIndex(container, entry);
    // Come back from what follows the list (Shift+Tab): its last control.
    const from = event.relatedTarget;
    const back = from instanceof Node && Boolean(container.compareDocumentPosition(from) & Node.DOCUMENT_POSITION_FOLLOWING);
    if (index !== undefined) focusRow(container, entry, index, back ? Infinity : 0);
    return;
  }
  const row = rowHolding(container, event.target);
  const index = row ? entry.list().indexOf(row) : undefined;
  if (index === undefined) return;
  activate(container, entry, row, index);
}

// A click on a row where it holds no control (a task's text, an e-mail's
// heading) leaves the focus on the row's control, else on the row: the
// engine gives it to the document, and the arrows would then scroll the
// page and the next Tab start again at the top.
function onClick(container, entry, event) {
  if (!lostFocus()) return;
  const row = rowHolding(container, event.target);
  const index = row ? entry.list().indexOf(row) : undefined;
  if (index === undefined) return;
  focusRow(container, entry, index, 0, false);
  if (lostFocus()) giveFocus(row);
}

// `added` for fillRows: the rows going into the document take their place
// in the Tab order, then `added` runs. parts: the fill's parts; windowed():
// the rows of a long list by index, null when the container holds its
// whole list.
export function rovingRows(container, parts, windowed, added) {
  let whole = null;
  const list = () => windowed() ?? (whole ??= wholeRows(container));
  let entry = lists.get(container);
  if (!entry) {
    entry = { list, parts, active: null, shown: null };
    lists.set(container, entry);
    container.addEventListener("keydown", (event) => onKey(container, entry, event));
    container.addEventListener("focusin", (event) => onFocus(container, entry, event));
    container.addEventListener("click", (event) => onClick(container, entry, event));
  }
  entry.list = list;
  entry.parts = parts;
  return (rows) => {
    arrange(container, entry, rows);
    added?.(rows);
  };
}

// The focus a redraw takes away. A row's control is disabled while its
// action waits, a reload draws the rows anew (the focused one may be gone),
// a detail draws its lists into new containers: each time the engine gives
// the focus to the document, and the next arrow key would scroll the page,
// the next Tab start again at the top. The focus goes back to the control
// the user was on, else its row, else the nearest row of the same list.
//
// last: where the focus was in a list: { element, container, anchor (the
// nearest element with an id around the container and the container's own
// selector, to find it again when drawn anew), key, index, path }.
let last = null;
// The control whose disabling moved the focus to its row: it takes the
// focus back once it is enabled again, if the focus is still on that row.
let lent = null;
let restoring = false;

function anchorOf(container) {
  let box = container;
  while (box && !box.id) box = box.parentElement;
  if (!box) return null;
  const own = box === container ? "" : container.tagName.toLowerCase() + [...container.classList].map((name) => `.${CSS.escape(name)}`).join("");
  return { id: box.id, own };
}

function findContainer(place) {
  if (place.container.isConnected) return place.container;
  if (!place.anchor) return null;
  const box = document.getElementById(place.anchor.id);
  const found = place.anchor.own ? box?.querySelector(place.anchor.own) : box;
  return found && lists.has(found) ? found : null;
}

// Where `element` is in the list it belongs to; null when in none.
function placeOf(element) {
  for (let box = element.parentElement; box; box = box.parentElement) {
    const entry = lists.get(box);
    if (!entry) continue;
    const row = rowHolding(box, element);
    const index = row ? entry.list().indexOf(row) : undefined;
    if (index === undefined) return null;
    const path = [];
    for (let node = element; node !== row; node = node.parentElement) path.unshift([...node.parentElement.children].indexOf(node));
    return { element, container: box, anchor: anchorOf(box), key: rowKeys.get(row) ?? null, index, path };
  }
  return null;
}

function focusable(element) {
  return Boolean(element?.isConnected) && !element.disabled && !element.closest("[hidden], [inert]");
}

function giveFocus(element) {
  if (!element.matches(STOPS) && !element.hasAttribute("tabindex")) element.tabIndex = -1;
  element.focus({ preventScroll: true });
  return document.activeElement === element;
}

function lostFocus() {
  const active = document.activeElement;
  return !active || active === document.body || active === document.documentElement || active.disabled === true;
}

// The row of `place` drawn now, and what lies at its path there.
function drawnPlace(place) {
  const container = findContainer(place);
  const entry = container && lists.get(container);
  if (!entry) return null;
  const list = entry.list();
  const index = place.key === null ? (place.index < list.count ? place.index : undefined) : list.indexOfKey(place.key);
  if (index === undefined) return { container, entry, list, row: null };
  const row = list.bringIn(index);
  let target = row;
  for (const step of place.path) target = target?.children[step];
  return { container, entry, list, row, index, target };
}

// Whether `place` lies in the row of `other`: a row drawn anew counts as
// the same row by its key.
function sameRow(place, other) {
  if (!place || place.container !== findContainer(other)) return false;
  return other.key === null ? place.index === other.index : place.key === other.key;
}

function restoreFocus() {
  if (lent) {
    const active = document.activeElement;
    const drawn = drawnPlace(lent);
    if (drawn?.row && (lostFocus() || active === drawn.row) && focusable(drawn.target) && drawn.target !== drawn.row) {
      if (giveFocus(drawn.target)) lent = null;
      return;
    }
  }
  if (!last || !lostFocus()) return;
  if (last.element.isConnected && !last.element.disabled) return;
  const drawn = drawnPlace(last);
  if (!drawn) return;
  const { container, entry, list, row, target } = drawn;
  if (row) {
    if (target && target !== row && focusable(target) && giveFocus(target)) return;
    const from = last;
    if (row.isConnected && giveFocus(row)) {
      if (target && target !== row) lent = from;
      return;
    }
  }
  if (!list.count) return;
  // Where the removed row stood: the focus moving on takes `last` along.
  const gone = last.index;
  const from = Math.min(gone, list.count - 1);
  const to = rowWithStops(list, from, 1) ?? rowWithStops(list, from, -1);
  if (to === undefined) return;
  const taken = focusRow(container, entry, to, 0, false);
  // A row after the removed one stands in its place now: in sight where it
  // showed. A row before it (the removed one was the last) ends where it
  // began: brought into sight only when that place showed. One removed
  // while the user read elsewhere (the detail) does not take the page back
  // to the list by itself.
  if (to >= gone || !taken?.isConnected) return;
  const edges = taken.getBoundingClientRect();
  const view = viewOf(container);
  if (edges.bottom + edges.height > view.top && edges.bottom < view.bottom) taken.scrollIntoView({ block: "nearest" });
}

function keepFocus() {
  if (restoring) return;
  restoring = true;
  try {
    restoreFocus();
  } finally {
    restoring = false;
  }
}

if (typeof document !== "undefined") {
  document.addEventListener(
    "focusin",
    (event) => {
      const place = placeOf(event.target);
      // The user gone on to another row: an answer for the one left no
      // longer gives it the focus, nor draws it (far off, where a reload
      // put its task) to look for it.
      if (!restoring && lent && !sameRow(place, lent)) lent = null;
      last = place ?? null;
    },
    true,
  );
  // A focus the user or the page let go of (a blur, a click on nothing)
  // is not taken back when its row is later set aside or drawn anew; a
  // focus lost to a removal or a disabling is.
  document.addEventListener(
    "focusout",
    (event) => {
      const element = event.target;
      queueMicrotask(() => {
        if (!element.isConnected || element.disabled || !lostFocus()) return;
        if (last?.element === element) last = null;
        if (lent && !restoring) lent = null;
      });
    },
    true,
  );
  new MutationObserver(keepFocus).observe(document.documentElement, {
    subtree: true,
    childList: true,
    attributes: true,
    attributeFilter: ["disabled"],
  });
}
