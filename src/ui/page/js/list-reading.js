// What the user reads in a list and where the focus is in it, by the rows'
// keys: found again in the rows of the next fill, it stays where it was.
import { viewOf } from "./list-geometry.js";

// row → its key, for the rows of lists whose rows have keys.
export const rowKeys = new WeakMap();

// The child of `container` that holds `element`, or null.
export function rowHolding(container, element) {
  if (!element || element === container || !container.contains(element)) return null;
  let row = element;
  while (row.parentElement !== container) row = row.parentElement;
  return row;
}

// Where `element` lies within `row`: the child positions down to it.
function pathTo(row, element) {
  const path = [];
  for (let node = element; node !== row; node = node.parentElement) path.unshift([...node.parentElement.children].indexOf(node));
  return path;
}

// Gives the focus to what lies at `path` in `row` (the row itself when the
// new row holds nothing focusable there), without scrolling: the row is
// where the one that had the focus was.
export function focusWithin(row, path) {
  let target = row;
  for (const step of path) target = target?.children[step];
  for (const candidate of [target, row]) {
    if (!candidate) continue;
    candidate.focus({ preventScroll: true });
    if (document.activeElement === candidate) return;
  }
}

// What the user reads in a container before it is filled anew: the keyed
// rows in sight, top to bottom, each with its distance from the top of what
// shows (at `top` on screen), and the keyed row holding the focus with the
// place of the focus in it. Null when neither. windowed: the container holds
// a long list.
export function readingOf(container, windowed) {
  let focus = null;
  const focused = rowHolding(container, document.activeElement);
  if (focused && rowKeys.has(focused)) focus = { key: rowKeys.get(focused), path: pathTo(focused, document.activeElement) };
  const rows = [];
  let top;
  if (windowed || rowKeys.has(container.firstElementChild ?? container)) {
    const box = container.getBoundingClientRect();
    const view = box.height > 0 ? viewOf(container) : null;
    top = view?.top;
    if (view && box.bottom > view.top && box.top < view.bottom) {
      for (const child of container.children) {
        if (!rowKeys.has(child)) continue;
        const edges = child.getBoundingClientRect();
        // Showing a pixel or less: read by no one.
        if (edges.bottom <= view.top + 1) continue;
        if (edges.top >= view.bottom) break;
        rows.push({ key: rowKeys.get(child), offset: edges.top - view.top });
      }
    }
  }
  return rows.length || focus ? { rows, focus, top } : null;
}

// Of the rows read before a fill (readingOf's rows), the one to keep in
// place, as { key, offset, index }, or null: the first that still lies next
// to a row read beside it. A row the fill put elsewhere (a task done, gone
// to its group lower down) would take the view with it, away from the rows
// the user reads; where no two rows read stay together, the first found.
// indexOf(key): the row's place in the new fill, or undefined.
export function rowToKeep(rows, indexOf) {
  const found = rows.map((row) => ({ ...row, index: indexOf(row.key) }));
  const next = (a, b) => a?.index !== undefined && b?.index !== undefined && b.index - a.index === 1;
  const together = found.find((row, i) => next(row, found[i + 1]) || next(found[i - 1], row));
  return together ?? found.find((row) => row.index !== undefined) ?? null;
}

// A list drawn whole in place of what the container held: the row read
// before stays put, and the focus comes back to its row. Answers the row
// kept and where it was to show ({ row, top }), or null.
export function keepPlace(container, rows, before) {
  const byKey = new Map();
  const places = new Map();
  for (const row of rows) {
    if (!rowKeys.has(row) || byKey.has(rowKeys.get(row))) continue;
    byKey.set(rowKeys.get(row), row);
    places.set(rowKeys.get(row), places.size);
  }
  const focused = before.focus && byKey.get(before.focus.key);
  if (focused) focusWithin(focused, before.focus.path);
  const read = rowToKeep(before.rows, (key) => places.get(key));
  if (!read) return null;
  const view = viewOf(container);
  const row = byKey.get(read.key);
  // Where the row showed on screen: the box that scrolls the list may be
  // another now (a list box whose fewer rows now fit, the page scrolling it
  // instead), whose top is not the one the row was read from.
  const top = (before.top ?? view.top) + read.offset;
  const shift = row.getBoundingClientRect().top - top;
  if (Math.abs(shift) >= 0.5) view.scroller.scrollTop += shift;
  return { row, top };
}
