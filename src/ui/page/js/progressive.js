// Long lists. A list of more than a few screens keeps in the document only
// the rows near what shows, and stand-ins of the same height for the rest:
// the desktop engine lays out a list in time that grows with every row it
// holds, so a list of thousands held the window for seconds however it was
// filled in. Scrolling draws the rows coming into sight and sets aside those
// leaving it (kept as the same nodes, with whatever changed in them since,
// and marked anew when they come back); the row holding the focus stays in
// the document wherever it is.
//
// Heights: a row's is known once it was drawn; the others count as the mean
// of those (row-window.js). When a height turns out other than counted, the
// row the user is looking at stays where it was on screen.
import { LinePositions } from "./row-window.js";

// Lists of up to this many rows are drawn whole.
const WHOLE_LIST = 100;
// Drawn beyond each edge of what shows: this share of its height, at least
// MIN_MARGIN pixels; drawn again once what shows comes within half of that.
const MARGIN = 1;
const MIN_MARGIN = 300;
// Lines drawn in a list not shown yet; it is measured once it shows.
const UNSEEN_LINES = 30;
const FIRST_ESTIMATE = 48;
// Passes of measuring and drawing again within one frame.
const PASSES = 3;

// container → its WindowedList.
const lists = new Map();
// container → the mean line height it had, for the next list drawn into it.
const estimates = new WeakMap();
const hiddenSections = new Set();
// section → the draws left while it was hidden, by what each draws.
const drawsLeft = new Map();

let frameDue = false;

function updateSoon() {
  if (frameDue) return;
  frameDue = true;
  requestAnimationFrame(() => {
    frameDue = false;
    for (const list of [...lists.values()]) list.update();
  });
}

// Whatever moves a list against the screen: a scroll of the page or of a
// box, a new window size, a change of width, a stand-in coming into sight
// (the list moved within the page).
addEventListener("scroll", updateSoon, { capture: true, passive: true });
addEventListener("resize", updateSoon);
const resizes = new ResizeObserver((entries) => {
  for (const entry of entries) {
    const width = entry.borderBoxSize?.[0]?.inlineSize ?? entry.contentRect.width;
    if (lists.get(entry.target)?.width !== width) updateSoon();
  }
});
const sightings = new IntersectionObserver((entries) => {
  if (entries.some((entry) => entry.isIntersecting)) updateSoon();
});

function clamp(value, low, high) {
  return Math.min(high, Math.max(low, value));
}

// The part of the window where the list can show (inside every box that
// clips it, the list itself included), and the box that scrolls it. A box
// whose content fits clips nothing: the list inside it is all it holds. A
// box the page has scrolled out of the window answers its own part: what it
// shows of its list stays drawn, rather than the rows that would lie at the
// window's edge.
function viewOf(container) {
  let top = 0;
  let bottom = innerHeight;
  let scroller = null;
  let own = null;
  for (let box = container; box && box !== document.body; box = box.parentElement) {
    const overflow = getComputedStyle(box).overflowY;
    if (overflow === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
    const edges = box.getBoundingClientRect();
    top = Math.max(top, edges.top + box.clientTop);
    bottom = Math.min(bottom, edges.top + box.clientTop + box.clientHeight);
    if (!scroller && overflow !== "hidden" && overflow !== "clip") {
      scroller = box;
      own = { top: edges.top + box.clientTop, bottom: edges.top + box.clientTop + box.clientHeight };
    }
  }
  if (own && bottom <= top) return { ...own, scroller };
  return { top, bottom, scroller: scroller ?? document.scrollingElement };
}

function atEnd(scroller) {
  const room = scroller.scrollHeight - scroller.clientHeight;
  return room > 1 && scroller.scrollTop >= room - 1;
}

class WindowedList {
  constructor(container, parts, added) {
    this.container = container;
    this.parts = parts;
    this.added = added;
    this.count = parts.length;
    // Rows made so far by index, and the index of each.
    this.rows = new Map();
    this.indexes = new WeakMap();
    this.columns = 1;
    this.lines = new LinePositions(this.count, estimates.get(container) ?? FIRST_ESTIMATE);
    // Lines drawn: [first, last), and a line apart that holds the focus (-1: none).
    this.first = 0;
    this.last = 0;
    this.pinned = -1;
    // Width at the last measure (-1: never measured).
    this.width = -1;
    this.spacers = [];
  }

  get lineCount() {
    return Math.ceil(this.count / this.columns);
  }

  // previous: the list this one replaces in the container; a redraw of as
  // many rows keeps its heights.
  start(previous) {
    if (previous?.count === this.count) {
      this.columns = previous.columns;
      this.lines = new LinePositions(this.lineCount, previous.lines.estimate);
      this.lines.adopt(previous.lines);
    }
    // The list keeps what shows in place itself; the engine's own scroll
    // anchoring would move it a second time.
    this.container.style.overflowAnchor = "none";
    // What the container holds goes only as the new rows come in: emptied
    // first, it would lose its height and the scroll position with it.
    if (!this.update(true)) this.draw(0, Math.min(this.lineCount, UNSEEN_LINES), -1, null, false);
  }

  retire() {
    for (const spacer of this.spacers) sightings.unobserve(spacer);
    if (this.width >= 0) estimates.set(this.container, this.lines.estimate);
  }

  // Draws the rows that should show now, unless those already drawn cover
  // what shows; answers whether the list could be measured (it shows).
  // fresh: nothing of this list was drawn yet.
  update(fresh = false) {
    const container = this.container;
    if (lists.get(container) !== this) return false;
    if (!container.isConnected) {
      forget(container);
      return false;
    }
    let redraw = fresh;
    for (let pass = 0; pass < PASSES; pass++) {
      const box = container.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) return false;
      if (box.width !== this.width) {
        if (this.width >= 0) this.lines.forget();
        this.width = box.width;
        redraw = true;
      }
      const view = viewOf(container);
      const origin = this.contentTop(box);
      const total = this.lines.total();
      const shown = view.bottom > view.top ? view.bottom - view.top : innerHeight;
      const margin = Math.max(MIN_MARGIN, shown * MARGIN);
      const low = clamp(view.top - origin, 0, total);
      const high = clamp(view.bottom - origin, low, total);
      const pinned = this.focusedLine();
      const covered =
        this.lines.lineAt(low - margin / 2) >= this.first &&
        this.lines.lineAt(high + margin / 2) < this.last &&
        (pinned === -1 || (pinned >= this.first && pinned < this.last) || pinned === this.pinned);
      if (covered && !redraw) return true;
      // What the user looks at stays put: the first drawn row in sight, or
      // the line counted to be at the top of what shows.
      const keep = fresh ? null : this.anchor(view, origin, low);
      const stayAtEnd = !fresh && atEnd(view.scroller);
      const first = this.lines.lineAt(low - margin);
      const last = Math.min(this.lineCount, this.lines.lineAt(high + margin) + 1);
      const shift = this.draw(first, last, pinned >= first && pinned < last ? -1 : pinned, keep);
      if (stayAtEnd) view.scroller.scrollTop = view.scroller.scrollHeight;
      else if (Math.abs(shift) >= 0.5) view.scroller.scrollTop += shift;
      fresh = false;
      redraw = false;
    }
    return true;
  }

  // Where the list's first line begins on screen (a list may scroll itself).
  contentTop(box) {
    const container = this.container;
    const padding = parseFloat(getComputedStyle(container).paddingTop) || 0;
    return box.top + container.clientTop + padding - container.scrollTop;
  }

  anchor(view, origin, low) {
    for (let line = this.first; line < this.last; line++) {
      const row = this.rows.get(line * this.columns);
      if (!row?.isConnected) continue;
      const edges = row.getBoundingClientRect();
      if (edges.bottom <= view.top) continue;
      return edges.top < view.bottom ? { line, top: edges.top } : null;
    }
    if (view.bottom <= view.top || low >= this.lines.total()) return null;
    const line = this.lines.lineAt(low);
    return { line, top: origin + this.lines.top(line) };
  }

  focusedLine() {
    let row = document.activeElement;
    if (!row || !this.container.contains(row) || row === this.container) return -1;
    while (row.parentElement !== this.container) row = row.parentElement;
    const index = this.indexes.get(row);
    return index === undefined ? -1 : Math.floor(index / this.columns);
  }

  // Makes the rows of these indexes (ascending) that were not made yet, each
  // run of neighbours in one parse.
  make(indexes) {
    const missing = indexes.filter((index) => !this.rows.has(index));
    for (let start = 0; start < missing.length; ) {
      let end = start + 1;
      while (end < missing.length && missing[end] === missing[end - 1] + 1) end++;
      const from = missing[start];
      const template = document.createElement("template");
      template.innerHTML = this.parts.slice(from, from + end - start).join("");
      [...template.content.children].forEach((row, offset) => {
        this.rows.set(from + offset, row);
        this.indexes.set(row, from + offset);
      });
      start = end;
    }
  }

  spacer(index, fromLine, toLine) {
    let spacer = this.spacers[index];
    if (!spacer) {
      spacer = document.createElement(this.container.tagName === "TBODY" ? "tr" : "div");
      spacer.className = "list-spacer";
      spacer.setAttribute("aria-hidden", "true");
      // Across every column of a grid.
      spacer.style.gridColumn = "1 / -1";
      this.spacers[index] = spacer;
      sightings.observe(spacer);
    }
    spacer.style.height = `${Math.max(0, this.lines.top(toLine) - this.lines.top(fromLine))}px`;
    return spacer;
  }

  // Puts lines [first, last) and the line `pinned` (-1: none) in the
  // document, with stand-ins for the others, and measures what it drew
  // (unless `measure` is false: the list does not show). Answers how far
  // `keep` (a line and where it was on screen) moved.
  draw(first, last, pinned, keep = null, measure = true) {
    const groups = [[first, last]];
    if (pinned >= 0) groups.splice(pinned < first ? 0 : 1, 0, [pinned, pinned + 1]);
    const c = this.columns;
    const rowsOf = ([from, to]) => {
      const indexes = [];
      for (let i = from * c; i < Math.min(this.count, to * c); i++) indexes.push(i);
      return indexes;
    };
    this.make(groups.flatMap(rowsOf));
    const wanted = [];
    // The stand-in before each group, if any lines come before it.
    const before = [];
    let line = 0;
    for (const group of groups) {
      const spacer = group[0] > line ? this.spacer(before.filter(Boolean).length, line, group[0]) : null;
      before.push(spacer);
      if (spacer) wanted.push(spacer);
      for (const index of rowsOf(group)) wanted.push(this.rows.get(index));
      line = group[1];
    }
    const tail = line < this.lineCount ? this.spacer(before.filter(Boolean).length, line, this.lineCount) : null;
    if (tail) wanted.push(tail);
    const inserted = this.arrange(wanted);
    [this.first, this.last, this.pinned] = [first, last, pinned];
    this.added?.(inserted.filter((row) => this.indexes.has(row)));
    return measure ? this.measure(groups, before, tail, keep) : 0;
  }

  // Makes the container's children `wanted`, moving none that stays (a move
  // would take the focus away); answers the ones put in.
  arrange(wanted) {
    const container = this.container;
    const keep = new Set(wanted);
    for (const child of [...container.childNodes]) if (!keep.has(child)) child.remove();
    const inserted = [];
    let at = container.firstElementChild;
    for (const element of wanted) {
      if (element === at) {
        at = at.nextElementSibling;
        continue;
      }
      if (element.parentNode !== container) inserted.push(element);
      container.insertBefore(element, at);
    }
    return inserted;
  }

  // Reads where the drawn lines lie: their heights, the number of columns,
  // and how much each stand-in must grow or shrink for the lines after it to
  // lie where they are counted to.
  measure(groups, before, tail, keep) {
    const box = this.container.getBoundingClientRect();
    const origin = this.contentTop(box);
    const c = this.columns;
    const tops = new Map();
    for (const [from, to] of groups) {
      for (let line = from; line < to; line++) tops.set(line, this.rows.get(line * c).getBoundingClientRect().top);
    }
    const columns = this.countColumns(groups.find(([from]) => from === this.first));
    if (columns !== c) {
      // Laid out in another number of columns: counted anew, drawn again.
      this.columns = columns;
      this.lines = new LinePositions(this.lineCount, this.lines.estimate);
      this.last = -1;
      return 0;
    }
    groups.forEach(([from, to], g) => {
      const next = g + 1 < groups.length ? before[g + 1] : tail;
      for (let line = from; line < to; line++) {
        const below = line + 1 < to ? tops.get(line + 1) : next?.getBoundingClientRect().top;
        if (below !== undefined) this.lines.set(line, below - tops.get(line));
      }
    });
    let moved = 0;
    let shift = 0;
    groups.forEach(([from, to], g) => {
      const spacer = before[g];
      if (spacer) {
        const height = parseFloat(spacer.style.height) || 0;
        const change = Math.max(-height, this.lines.top(from) - (tops.get(from) + moved - origin));
        spacer.style.height = `${height + change}px`;
        moved += change;
      }
      if (keep && keep.line >= from && keep.line < to) shift = tops.get(keep.line) + moved - keep.top;
    });
    if (tail) tail.style.height = `${Math.max(0, this.lines.total() - this.lines.top(groups.at(-1)[1]))}px`;
    return shift;
  }

  // Rows side by side at the start of the drawn lines.
  countColumns([from, to]) {
    const start = from * this.columns;
    const end = Math.min(this.count, to * this.columns);
    if (end - start < 2) return this.columns;
    const top = this.rows.get(start).getBoundingClientRect().top;
    let columns = 1;
    while (start + columns < end && Math.abs(this.rows.get(start + columns).getBoundingClientRect().top - top) < 1) columns++;
    return columns;
  }
}

function forget(container) {
  const list = lists.get(container);
  if (!list) return;
  list.retire();
  lists.delete(container);
  resizes.unobserve(container);
  container.style.removeProperty("overflow-anchor");
}

// parts: the markup of each row, one element each (an array, or anything
// with `length` and `slice(from, to)` that makes rows only when asked).
// `added(rows)` runs each time rows go into the document, the first ones
// included, with those rows.
export function fillRows(container, parts, added = null) {
  for (const other of [...lists.keys()]) if (!other.isConnected) forget(other);
  const previous = lists.get(container);
  forget(container);
  if (parts.length <= WHOLE_LIST) {
    container.innerHTML = parts.slice(0, parts.length).join("");
    added?.([...container.children]);
    return;
  }
  const list = new WindowedList(container, parts, added);
  lists.set(container, list);
  resizes.observe(container);
  list.start(previous);
}

// The parts of a list whose row markup(item, index) is made only when the row
// is drawn: a long list draws but a few of its rows.
export function lazyRows(items, markup) {
  return {
    length: items.length,
    slice: (from, to) => items.slice(from, to).map((item, offset) => markup(item, from + offset)),
  };
}

// Ends the long list of this container (before it is drawn some other way).
export function stopFilling(container) {
  forget(container);
}

// Hides or shows a section (a view, a tab panel, a list); its long lists
// draw what shows of them as it shows.
export function setSectionShown(section, shown) {
  if (!section) return;
  section.hidden = !shown;
  const left = shown ? drawsLeft.get(section) : undefined;
  if (left) {
    drawsLeft.delete(section);
    for (const draw of left.values()) draw();
  }
  if (shown !== hiddenSections.has(section)) return;
  if (!shown) {
    hiddenSections.add(section);
    return;
  }
  hiddenSections.delete(section);
  for (const [container, list] of lists) if (section.contains(container)) list.update();
}

// Runs draw() now while `section` shows; while it is hidden, keeps it for
// when setSectionShown shows it, in place of the draw kept before for the
// same `what`: what changes while another view shows is drawn once, when it
// can be seen, not in the other view's time.
export function drawWhenShown(section, what, draw) {
  if (section?.hidden) {
    if (!drawsLeft.has(section)) drawsLeft.set(section, new Map());
    drawsLeft.get(section).set(what, draw);
    return;
  }
  drawsLeft.get(section)?.delete(what);
  draw();
}

// Marks rows from..to of a list as selected or not, as `isSelected(row)`
// says; rows drawn later are marked as they come. A row that states
// aria-selected keeps it in step.
export function markRows(rows, isSelected, from = 0, to = rows.length) {
  for (let index = from; index < to && index < rows.length; index++) {
    const row = rows[index];
    const selected = isSelected(row);
    row.classList.toggle("is-selected", selected);
    if (row.hasAttribute("aria-selected")) row.setAttribute("aria-selected", String(selected));
  }
}
