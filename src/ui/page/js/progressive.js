// Long lists. A list of more than a few screens keeps in the document only
// the rows near what shows, and stand-ins of the same height for the rest:
// the desktop engine lays out a list in time that grows with every row it
// holds, so a list of thousands held the window for seconds however it was
// filled in. Scrolling draws the rows coming into sight and sets aside those
// leaving it (kept as the same nodes, with whatever changed in them since,
// and marked anew when they come back); the row holding the focus stays in
// the document wherever it is, with the rows next to it, so that the keys
// go on from it to its neighbours (list-keys.js).
//
// What the user changes in a row belongs in the list's data: a row drawn
// later, or drawn anew by the next fill, shows what the data says.
//
// Heights: a row's is known once it was drawn; the others count as the mean
// of those (row-window.js). What the user reads stays where it is on screen:
// when a height turns out other than counted, when the list is laid out in
// another number of columns, and when the list is filled anew (a reload, a
// search), found again by its key when the rows have keys. A height counted
// wrong is taken up by the stand-in above what shows rather than by moving
// the scroll position: a scroll the engine is making (End, Home, a page key,
// the wheel) would stop where the list moved it. The stand-in keeps what it
// took up (the drift) until the list's first line is drawn.
//
// The view moves by itself only to keep what the user reads in place, in
// the frame that would have moved it: no end the list once had, and no wait
// after a scroll, takes it anywhere else, and a view at rest stays. A jump
// to the end (the scroll bar) finds the end there: the rows drawn there are
// new to the user and lie where they end. While an End key's scroll is on
// its way, and while the view rests at the end it went to, the lists keep
// their heights, so that the end it goes to is the true one; so does a list
// wholly above what shows, whose rows measured anew would move those read
// below it.
//
// A list is emptied or replaced only by filling its container anew; a
// container emptied some other way ends its long list, which then never
// draws there again.
import { atEnd, roomOf, viewOf } from "./list-geometry.js";
import { focusWithin, keepPlace, readingOf, rowHolding, rowKeys, rowToKeep } from "./list-reading.js";
import { rovingRows } from "./list-keys.js";
import { driveLists, endKeyHolds, endKeyLeads, followedEnd, keyScrolling, updateSoon } from "./list-scrolls.js";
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
// A row showing this much or less (px) at the top is not the one read.
const SLIVER = 1;
// Passes of measuring and drawing again within one frame.
const PASSES = 3;

// Each stand-in's height as the list set it. Read back from its style, a
// large height comes rounded to six digits ("128000.2px" reads "128000px"):
// a correction taken up there would lose what the last one added, and the
// rows read would creep by parts of a pixel.
const standInHeights = new WeakMap();

function heightOf(spacer) {
  return standInHeights.get(spacer) ?? (parseFloat(spacer.style.height) || 0);
}

function setHeight(spacer, height) {
  standInHeights.set(spacer, height);
  spacer.style.height = `${height}px`;
}

// container → its WindowedList.
const lists = new Map();
// Every container filled with rows, long lists or not.
const filled = new Set();
// container → the mean line height it had, for the next list drawn into it.
const estimates = new WeakMap();

driveLists(() => {
  const all = [...lists.values()];
  shownWhole = wholeRead;
  keepWholeRead(all);
  // What each list showed before any of them drew in this frame: a list
  // laid out anew above another may bring rows into sight that no one read;
  // and whether its box was at its end, which a list drawn above it may
  // have moved away by the time it draws.
  for (const list of all) {
    list.shown = list.reading;
    list.endBefore = list.container.isConnected && atEnd(viewOf(list.container).scroller);
  }
  for (const list of all) list.update();
  // A list drawn after another may have scrolled their box to keep its own
  // row read in place: what the first one read is where it lies now, gone
  // out of sight perhaps, as the next frame must find it. The last list
  // drawn read its row after every write of the frame.
  for (const list of all.slice(0, -1)) {
    if (lists.get(list.container) === list && list.reading && list.container.isConnected) list.reading = list.anchor(viewOf(list.container));
  }
  for (const list of all) list.shown = list.endBefore = undefined;
  shownWhole = null;
  noteWholeReads();
});

// The row read in a list drawn whole, as at the last frame: { container,
// row, offset from the top of what shows, scroller, width of the
// container }, or null. Laid out at another width, the page may put such a
// list elsewhere (beside a long list rather than below it: half a million
// pixels higher); no list keeps its rows in place by itself, so the frame
// does, before the long lists draw.
let wholeRead = null;
// The same, while the long lists draw in a frame.
let shownWhole = null;

function noteWholeReads() {
  wholeRead = null;
  for (const container of filled) {
    if (lists.has(container) || !container.isConnected) continue;
    const view = viewOf(container);
    if (view.bottom <= view.top) continue;
    for (const row of container.children) {
      const edges = row.getBoundingClientRect();
      // Showing a pixel or less: read by no one.
      if (edges.height === 0 || edges.bottom <= view.top + SLIVER) continue;
      if (edges.top < view.bottom && (!wholeRead || edges.top - view.top < wholeRead.offset)) {
        wholeRead = { container, row, offset: edges.top - view.top, scroller: view.scroller, width: container.getBoundingClientRect().width };
      }
      break;
    }
  }
}

// A long list that showed rows in the same box keeps its own row read: it
// comes first on the page, and is what the user reads.
function keepWholeRead(all) {
  const read = wholeRead;
  wholeRead = null;
  if (!read?.row.isConnected || read.row.parentElement !== read.container || lists.has(read.container)) return;
  if (read.container.getBoundingClientRect().width === read.width) return;
  const view = viewOf(read.container);
  if (view.scroller !== read.scroller) return;
  for (const list of all) if (list.reading && list.container.isConnected && viewOf(list.container).scroller === read.scroller) return;
  const shift = read.row.getBoundingClientRect().top - (view.top + read.offset);
  if (Math.abs(shift) >= 0.5) read.scroller.scrollTop += shift;
}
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
    // The lines near what shows: [first, last); the groups of lines in the
    // document: those, and the focused line with its neighbours when apart.
    this.first = 0;
    this.last = 0;
    this.groups = [];
    // Width at the last measure (-1: never measured).
    this.width = -1;
    // How much lower than counted the drawn lines lie: what the stand-in
    // before them took up of heights counted wrong. None once the list's
    // first line is drawn.
    this.drift = 0;
    // How much taller than counted the stand-in after the drawn lines is:
    // what the lines drawn from the list's first one measured other than
    // counted while the End key held the lists' heights. None once the
    // list's last line is drawn.
    this.tailDrift = 0;
    // Stand-ins by place: before the first group, between the two, after the
    // last. A row kept in the document is never moved (a move takes the
    // focus away): only stand-ins and new rows go in around it.
    this.spacers = { lead: null, gap: null, tail: null };
    // The row the user reads: its index and its distance from the top of
    // what shows, as at the last frame; null when no drawn row shows.
    this.reading = null;
    // `reading` as it was when the lists began to draw in this frame, and
    // whether the box was at its end then; undefined between frames.
    this.shown = undefined;
    this.endBefore = undefined;
    // A row to give the focus to once it is drawn: { index, path }.
    this.focusTo = null;
    // Index of each key, made when first asked.
    this.keyIndexes = null;
    // Changes of the container's rows that the list did not make.
    this.changes = new MutationObserver(() => {
      if (lists.get(container) === this) forget(container);
    });
    this.changes.observe(container, { childList: true });
  }

  get lineCount() {
    return Math.ceil(this.count / this.columns);
  }

  lineOf(index) {
    return Math.floor(index / this.columns);
  }

  indexOfKey(key) {
    if (!this.parts.key) return undefined;
    if (!this.keyIndexes) {
      this.keyIndexes = new Map();
      for (let index = 0; index < this.count; index++) {
        const own = this.parts.key(index);
        if (!this.keyIndexes.has(own)) this.keyIndexes.set(own, index);
      }
    }
    return this.keyIndexes.get(key);
  }

  // previous: the list this one replaces in the container, whose heights
  // carry over to the same rows; before: what the user read there (see
  // readingOf), kept in place. Answers the row kept ({ index, offset }), or
  // null.
  start(previous, before) {
    if (previous) {
      this.columns = previous.columns;
      this.lines = new LinePositions(this.lineCount, previous.lines.estimate);
      this.carryHeights(previous);
    }
    const read = rowToKeep(before?.rows ?? [], (key) => this.indexOfKey(key));
    const hold = read && { index: read.index, offset: read.offset };
    const focused = before?.focus ? this.indexOfKey(before.focus.key) : undefined;
    if (focused !== undefined) this.focusTo = { index: focused, path: before.focus.path };
    // The list keeps what shows in place itself; the engine's own scroll
    // anchoring would move it a second time.
    this.container.style.overflowAnchor = "none";
    // What the container holds goes only as the new rows come in: emptied
    // first, it would lose its height and the scroll position with it.
    if (!this.update(true, hold)) {
      const pinned = this.focusTo ? this.lineOf(this.focusTo.index) : -1;
      this.draw(0, Math.min(this.lineCount, UNSEEN_LINES), pinned, null, false);
      return null;
    }
    return hold;
  }

  // Rows of both lists by key where they have keys, else line by line when
  // the lists are as long.
  carryHeights(previous) {
    if (previous.columns !== this.columns) return;
    if (this.parts.key && previous.parts.key && this.columns === 1) {
      this.lines.carry(previous.lines, (line) => previous.indexOfKey(this.parts.key(line)));
    } else {
      this.lines.adopt(previous.lines);
    }
  }

  retire() {
    this.changes.disconnect();
    for (const spacer of Object.values(this.spacers)) if (spacer) sightings.unobserve(spacer);
    if (this.width >= 0) estimates.set(this.container, this.lines.estimate);
  }

  // Draws the rows that should show now, unless those already drawn cover
  // what shows; answers whether the list could be measured (it shows).
  // fresh: nothing of this list was drawn yet; hold: a row to put at a
  // distance from the top of what shows ({ index, offset }).
  update(fresh = false, hold = null) {
    const container = this.container;
    if (lists.get(container) !== this) return false;
    if (!container.isConnected || this.changes.takeRecords().length) {
      forget(container);
      return false;
    }
    // The row read at the last frame, before the layout changed since.
    const read = this.reading;
    // An End key's scroll on its way, or the view at the end it took it to:
    // the list keeps its height. So does a list wholly above what shows:
    // what it measures anew (at another width, say) would move the rows
    // read below it.
    const endKeyOn = !fresh && endKeyHolds(this.endBefore ?? false);
    let holdHeight = endKeyOn;
    // The list lay wholly above what shows when it began to draw.
    let above = false;
    // Laid out at another width since the last frame.
    let resized = false;
    // For a list above what shows: the row read in a list that scrolls with
    // it (see readInNeighbours).
    let below = null;
    // For a list that showed nothing at the last frame: the row read in
    // another list that scrolls with it (see readInNeighbours).
    let beside = null;
    let redraw = fresh;
    let keep = hold;
    let view = null;
    // Where the scroll position was before the list drew anew.
    let before = 0;
    for (let pass = 0; pass < PASSES; pass++) {
      const box = container.getBoundingClientRect();
      if (box.width === 0 && box.height === 0) {
        this.reading = null;
        return false;
      }
      view = viewOf(container);
      if (pass === 0) before = view.scroller.scrollTop;
      if (box.width !== this.width) {
        // Laid out anew at this width: the row read before stays put. Its
        // heights are all new: none the End key may hold (a list shown
        // since holds rows new to the user).
        if (pass === 0) holdHeight = false;
        if (pass === 0 && this.width >= 0) resized = true;
        if (this.width >= 0) {
          this.lines.forget();
          this.drift = 0;
          this.tailDrift = 0;
          keep ??= this.reading;
        }
        this.width = box.width;
        redraw = true;
      }
      // A list that showed the row read at the last frame is not above what
      // shows, whatever its rows laid out anew at another width say now:
      // that row stays in place. At the same width, a list the user
      // scrolled away from (a jump to the end of a list below it) is.
      if (pass === 0 && !fresh && !hold && !(read && resized) && box.bottom <= view.top + SLIVER) holdHeight = above = true;
      // What the user looks at: a drawn row in sight, else (after a jump:
      // the scroll bar, End) the line counted to be at the top of what shows.
      // A jump that ended at the scroller's end shows the list's end: the
      // rows it comes to are new to the user, and may lie where they end.
      let jumpedToEnd = false;
      if (!keep && !fresh) {
        keep = this.anchor(view);
        // A jump that comes only to rows drawn for the focus (the lines
        // drawn about what showed at the last frame lie elsewhere), or left
        // drawn for a focus since gone from the list: those rows lie where
        // counted, as a stand-in would, and are new to the user as much as
        // any.
        if (keep && !this.drawnAround(keep.index)) keep = null;
        if (!keep) {
          // Nothing drawn shows, near the list's top: there the stand-in
          // cannot take up rows lying higher than counted, and the jump
          // finds the lines laid out from the top as counted.
          const within = view.top - this.contentTop(box);
          if (this.drift < 0 && within < -this.drift + 2 * Math.max(MIN_MARGIN, view.bottom - view.top)) this.drift = 0;
          keep = this.counted(view, box);
          jumpedToEnd = Boolean(keep) && (this.endBefore ?? atEnd(view.scroller));
        }
      }
      // Where the list begins on screen: where that row says, else as laid out.
      const origin = keep ? view.top + keep.offset - this.lines.top(this.lineOf(keep.index)) : this.contentTop(box) + this.drift;
      const total = this.lines.total();
      const shown = view.bottom > view.top ? view.bottom - view.top : innerHeight;
      const margin = Math.max(MIN_MARGIN, shown * MARGIN);
      const low = clamp(view.top - origin, 0, total);
      const high = clamp(view.bottom - origin, low, total);
      const pinned = this.focusTo ? this.lineOf(this.focusTo.index) : this.focusedLine();
      if (!redraw && this.covers(low - margin / 2, high + margin / 2, pinned)) break;
      const first = this.lines.lineAt(low - margin);
      let last = Math.min(this.lineCount, this.lines.lineAt(high + margin) + 1);
      // The list's end less than a screen and a margin below the lines
      // drawn: drawn too. A scroll that still shows a drawn row comes no
      // further than a screen past them, and the end it comes to is then
      // the end measured, not counted; a scroll bar dragged to the bottom
      // stays there.
      if (total - this.lines.top(last) < shown + margin) last = this.lineCount;
      const target = keep && { line: this.lineOf(keep.index), top: view.top + keep.offset };
      // Read only when the list draws: a frame that draws nothing has no
      // growth to follow.
      if (above && !below) below = readInNeighbours(container);
      // A list that showed nothing at the last frame while another in its
      // box showed the row read (laid out anew at another width, it came
      // into sight beside that one): the rows it shows are new to the user,
      // and what they measure other than counted moves only what lies below
      // them; the view follows the row read.
      if (pass === 0 && !read && !fresh && !hold && !above && (this.besideOthers(view.scroller) || shownWhole?.scroller === view.scroller)) {
        beside = readInNeighbours(container);
      }
      const shift = this.draw(first, last, pinned, target);
      fresh = false;
      // Laid out in another number of columns: drawn again, around the row
      // read before the rows moved into their new places.
      if (Number.isNaN(shift)) {
        keep = hold ?? read ?? keep;
        redraw = true;
        continue;
      }
      // Its first line drawn, the list can take up nothing above it: the
      // rows in sight move, unless a scroll by key is on its way (to the
      // top, likely), which they would stop.
      // A jump to the end shows the end: the rows drawn go up or down by
      // what their heights were counted wrong, for the last to end there.
      // Not the End key's, which holds the lists' heights below: the end it
      // arrives at stays where its scroll set out for, and a key pressed as
      // it arrives goes from there.
      if (jumpedToEnd && last === this.lineCount && !endKeyOn) {
        if (Math.abs(shift) >= 0.5) this.takeUp(shift);
        const left = roomOf(view.scroller) - view.scroller.scrollTop;
        if (left >= 0.5 && !this.takeUp(left)) view.scroller.scrollTop = roomOf(view.scroller);
      } else if (holdHeight) {
        // What the rows drawn measure other than counted goes above them:
        // the end the scroll goes to stays the list's end. Where nothing
        // above them can take it up (the list drawn from its first line),
        // the stand-in after them does while the End key holds: keys after
        // it (End, then Up) go from the end its scroll is bound for. Where
        // neither can, the end moved: the view goes to it now rather than
        // stop where the end was, or stays at it; not when keys went on
        // from the End key, nor into a scroll by key.
        const grown = container.getBoundingClientRect().height - box.height;
        const followEnd = endKeyOn ? endKeyLeads(this.endBefore ?? false) : this.endBefore && !keyScrolling();
        const taken = Math.abs(grown) < 0.5 || this.takeUp(grown) || (endKeyOn && this.takeUp(grown, "tail"));
        if (!taken) {
          if (followEnd) {
            view.scroller.scrollTop = roomOf(view.scroller);
            followedEnd(view.scroller);
          }
          // No stand-in above the rows drawn (the list's first rows hold
          // the focus, say): what the list grew by moves whatever shows
          // below it, and the view follows, in this frame, by what the row
          // read in a list below moved: none for a list beside this one.
          else if (above && !endKeyOn && !keyScrolling()) {
            this.follow(view.scroller, below, grown);
          }
        } else if (view.scroller.scrollTop < before - 0.5) {
          // The list's height is what it was, but the engine cut the scroll
          // position short while the rows drawn lay shorter than counted,
          // before the stand-in took that up: the view goes back to where
          // the scroll had it, the end it goes to among others.
          view.scroller.scrollTop = Math.min(before, roomOf(view.scroller));
        }
      } else if (beside) {
        if (!keyScrolling()) this.follow(view.scroller, beside, 0);
      } else if (Math.abs(shift) >= 0.5 && !this.takeUp(shift) && !keyScrolling() && !(target && this.besideOthers(view.scroller, true))) {
        this.scrollBy(view.scroller, shift);
      }
      redraw = false;
      keep = null;
      hold = null;
    }
    // Close to the list's first line, the stand-in before the drawn lines
    // can take up no more of rows that lie higher than counted: the list
    // lies where counted again, the scroll position taking the difference,
    // in this frame, the rows staying where they show.
    const lead = this.spacers.lead;
    const margin = Math.max(MIN_MARGIN, view.bottom - view.top);
    if (this.drift <= -0.5 && lead?.isConnected && heightOf(lead) < 2 * margin && !keyScrolling() && !this.besideOthers(view.scroller)) {
      const drift = Math.round(this.drift);
      const top = view.scroller.scrollTop;
      setHeight(lead, heightOf(lead) - drift);
      view.scroller.scrollTop = top - drift;
      this.drift -= drift;
    }
    // The scroll written above moves the rows within what shows, not what shows.
    this.reading = this.anchor(view);
    return true;
  }

  // Whether another list that `scroller` scrolls shows rows (beside this
  // one, or where one ends and the other begins): a scroll that keeps this
  // list's rows in place would move those. With `first`, only a list that
  // comes before this one in the page counts: the user reads the lists in
  // their order, the one above or to the left first, whichever way the
  // page lays them out now.
  besideOthers(scroller, first = false) {
    for (const other of lists.values()) {
      if (other === this || !other.container.isConnected) continue;
      if (first && !(other.container.compareDocumentPosition(this.container) & Node.DOCUMENT_POSITION_FOLLOWING)) continue;
      const view = viewOf(other.container);
      if (view.scroller !== scroller) continue;
      const read = other.shown !== undefined ? other.shown : other.anchor(view);
      if (read) return true;
    }
    return false;
  }

  // The line counted to lie at the top of what shows, as `anchor` answers.
  counted(view, box) {
    const origin = this.contentTop(box) + this.drift;
    const total = this.lines.total();
    const low = view.top - origin;
    if (view.bottom <= view.top || low < 0 || low >= total) return null;
    const line = this.lines.lineAt(low);
    return { index: line * this.columns, offset: origin + this.lines.top(line) - view.top };
  }

  // Scrolls `scroller` by what the row read in another list (found by
  // readInNeighbours) moved since it was found, else by `otherwise`; the
  // row's place is then where it lies now, for the next pass.
  follow(scroller, found, otherwise) {
    const moved = found?.row.isConnected ? found.row.getBoundingClientRect().top - found.top : otherwise;
    if (Math.abs(moved) >= 0.5) this.scrollBy(scroller, moved);
    if (found?.row.isConnected) found.top = found.row.getBoundingClientRect().top;
  }

  // Scrolls `scroller` by `shift` to keep this list's rows where they
  // showed. The engine keeps whole pixels of a scroll position: what it
  // left out, the stand-in before the rows takes up, where there is one,
  // or the rows read would creep by a fraction of a pixel at each such
  // correction.
  scrollBy(scroller, shift) {
    const before = scroller.scrollTop;
    scroller.scrollTop = before + shift;
    const short = shift - (scroller.scrollTop - before);
    if (Math.abs(short) >= 0.01 && Math.abs(short) < 1) this.takeUp(short);
  }

  // Shrinks a stand-in by `shift` (grows it when negative); answers whether
  // it could. The one before the drawn lines ("lead") moves them up; the
  // one after them ("tail") moves the list's end up.
  takeUp(shift, place = "lead") {
    const spacer = this.spacers[place];
    if (!spacer?.isConnected || (place === "lead" && this.groups[0]?.[0] === 0)) return false;
    const height = heightOf(spacer);
    if (height - shift < 0) return false;
    setHeight(spacer, height - shift);
    if (place === "lead") this.drift -= shift;
    else this.tailDrift -= shift;
    return true;
  }

  // Whether the row of this index lies among the lines drawn about what
  // showed, not only beside the focused one.
  drawnAround(index) {
    const line = this.lineOf(index);
    return line >= this.first && line < this.last;
  }

  // Whether the drawn lines hold lines `top` to `bottom` (offsets in the
  // list) and the focused line with its neighbours.
  covers(top, bottom, pinned) {
    const holds = (from, to) => this.groups.some(([start, end]) => start <= from && to <= end);
    const lines = this.lineCount;
    if (!holds(this.lines.lineAt(top), Math.min(lines, this.lines.lineAt(bottom) + 1))) return false;
    return pinned === -1 || holds(Math.max(0, pinned - 1), Math.min(lines, pinned + 2));
  }

  // Where the list's first line begins on screen (a list may scroll itself).
  contentTop(box) {
    const container = this.container;
    const padding = parseFloat(getComputedStyle(container).paddingTop) || 0;
    return box.top + container.clientTop + padding - container.scrollTop;
  }

  // The first drawn row in sight, as { index, offset from the top of what
  // shows }, or null. Drawn rows lie in the order of their indexes; a row
  // that shows a pixel or less is read by no one.
  anchor(view) {
    if (view.bottom <= view.top) return null;
    const drawn = [];
    for (const [from, to] of this.groups) for (let line = from; line < to; line++) drawn.push(line * this.columns);
    const rowAt = (at) => this.rows.get(drawn[at]);
    let low = 0;
    let high = drawn.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (rowAt(middle).getBoundingClientRect().bottom <= view.top + SLIVER) low = middle + 1;
      else high = middle;
    }
    if (low === drawn.length) return null;
    const top = rowAt(low).getBoundingClientRect().top;
    return top < view.bottom ? { index: drawn[low], offset: top - view.top } : null;
  }

  focusedLine() {
    const row = rowHolding(this.container, document.activeElement);
    const index = row ? this.indexes.get(row) : undefined;
    return index === undefined ? -1 : this.lineOf(index);
  }

  // Makes the rows of these indexes (ascending) that were not made yet, each
  // run of neighbours in one parse.
  make(indexes) {
    const missing = indexes.filter((index) => !this.rows.has(index));
    const key = this.parts.key;
    for (let start = 0; start < missing.length; ) {
      let end = start + 1;
      while (end < missing.length && missing[end] === missing[end - 1] + 1) end++;
      const from = missing[start];
      const template = document.createElement("template");
      template.innerHTML = this.parts.slice(from, from + end - start).join("");
      [...template.content.children].forEach((row, offset) => {
        this.rows.set(from + offset, row);
        this.indexes.set(row, from + offset);
        if (key) rowKeys.set(row, key(from + offset));
      });
      start = end;
    }
  }

  spacer(place, fromLine, toLine) {
    let spacer = this.spacers[place];
    if (!spacer) {
      spacer = document.createElement(this.container.tagName === "TBODY" ? "tr" : "div");
      spacer.className = "list-spacer";
      spacer.setAttribute("aria-hidden", "true");
      // Across every column of a grid.
      spacer.style.gridColumn = "1 / -1";
      this.spacers[place] = spacer;
      sightings.observe(spacer);
    }
    const drift = place === "lead" ? this.drift : place === "tail" ? this.tailDrift : 0;
    setHeight(spacer, Math.max(0, this.lines.top(toLine) - this.lines.top(fromLine) + drift));
    return spacer;
  }

  // The groups of lines to draw: [first, last), and the line `pinned` (-1:
  // none) with the lines next to it, joined when they meet.
  groupsFor(first, last, pinned) {
    if (pinned < 0) return [[first, last]];
    const from = Math.max(0, pinned - 1);
    const to = Math.min(this.lineCount, pinned + 2);
    if (from <= last && to >= first) return [[Math.min(first, from), Math.max(last, to)]];
    return from < first ? [[from, to], [first, last]] : [[first, last], [from, to]];
  }

  // Puts lines [first, last) and the line `pinned` (-1: none) with its
  // neighbours in the document, with stand-ins for the others, and measures
  // what it drew (unless `measure` is false: the list does not show).
  // Answers how far `keep` (a line and where it was on screen) moved, or NaN
  // when the rows turned out laid out in another number of columns.
  draw(first, last, pinned, keep = null, measure = true) {
    const groups = this.groupsFor(first, last, pinned);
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
    groups.forEach((group, g) => {
      const spacer = group[0] > line ? this.spacer(g === 0 ? "lead" : "gap", line, group[0]) : null;
      before.push(spacer);
      if (spacer) wanted.push(spacer);
      for (const index of rowsOf(group)) wanted.push(this.rows.get(index));
      line = group[1];
    });
    const tail = line < this.lineCount ? this.spacer("tail", line, this.lineCount) : null;
    if (tail) wanted.push(tail);
    const inserted = this.arrange(wanted);
    [this.first, this.last, this.groups] = [first, last, groups];
    if (this.focusTo) {
      const row = this.rows.get(this.focusTo.index);
      if (row?.isConnected) focusWithin(row, this.focusTo.path);
      this.focusTo = null;
    }
    this.added?.(inserted.filter((row) => this.indexes.has(row)));
    return measure ? this.measure(groups, before, tail, keep) : 0;
  }

  // Makes the container's children `wanted`, moving no row that stays;
  // answers the elements put in.
  arrange(wanted) {
    const container = this.container;
    const keep = new Set(wanted);
    // Stand-ins hold no focus: out, and back in where they now belong.
    const spacers = new Set(Object.values(this.spacers));
    for (const child of [...container.childNodes]) if (!keep.has(child) || spacers.has(child)) child.remove();
    // The rows that stay lie in the order wanted: new ones go in between.
    const inserted = [];
    let at = container.firstElementChild;
    for (const element of wanted) {
      if (element === at) {
        at = at.nextElementSibling;
        continue;
      }
      inserted.push(element);
      container.insertBefore(element, at);
    }
    // These changes are the list's own.
    this.changes.takeRecords();
    return inserted;
  }

  // Reads where the drawn lines lie: their heights, the number of columns,
  // and how much each stand-in must grow or shrink for the lines after it to
  // lie where they are counted to (and the drift).
  measure(groups, before, tail, keep) {
    // With its first line drawn, the list lies where it is counted to.
    if (groups[0][0] === 0) this.drift = 0;
    const box = this.container.getBoundingClientRect();
    const origin = this.contentTop(box);
    const c = this.columns;
    const tops = new Map();
    for (const [from, to] of groups) {
      for (let line = from; line < to; line++) tops.set(line, this.rows.get(line * c).getBoundingClientRect().top);
    }
    const columns = this.countColumns(groups.find(([from, to]) => from <= this.first && this.first < to) ?? groups[0]);
    if (columns !== c) {
      // Laid out in another number of columns: counted anew.
      this.columns = columns;
      this.lines = new LinePositions(this.lineCount, this.lines.estimate);
      this.drift = 0;
      this.tailDrift = 0;
      this.groups = [];
      return NaN;
    }
    groups.forEach(([from, to], g) => {
      const next = g + 1 < groups.length ? before[g + 1] : tail;
      for (let line = from; line < to; line++) {
        const below = line + 1 < to ? tops.get(line + 1) : next?.getBoundingClientRect().top;
        if (below !== undefined) this.lines.set(line, below - tops.get(line));
      }
    });
    this.lines.keepMean();
    let moved = 0;
    groups.forEach(([from, to], g) => {
      const spacer = before[g];
      if (spacer) {
        const height = heightOf(spacer);
        const change = Math.max(-height, this.lines.top(from) + this.drift - (tops.get(from) + moved - origin));
        setHeight(spacer, height + change);
        moved += change;
      }
    });
    if (tail) setHeight(tail, Math.max(0, this.lines.total() - this.lines.top(groups.at(-1)[1]) + this.tailDrift));
    else this.tailDrift = 0;
    // Where the row kept lies now, read rather than summed from the
    // stand-ins' changes: a list grown shorter than the scroll position
    // makes the engine cut that position to the new end, which moves the
    // row too (a width change at the list's end: a hundred thousand pixels
    // and more).
    const kept = keep && groups.some(([from, to]) => keep.line >= from && keep.line < to) ? this.rows.get(keep.line * c) : null;
    return kept ? kept.getBoundingClientRect().top - keep.top : 0;
  }

  // The row of this index in the document, the view scrolled to it first
  // when it was not drawn (the keys moved the focus there); null when it
  // could not be drawn.
  bringIn(index) {
    for (let tries = 0; tries < 3 && !this.rows.get(index)?.isConnected; tries++) {
      const view = viewOf(this.container);
      const box = this.container.getBoundingClientRect();
      const at = this.contentTop(box) + this.drift + this.lines.top(this.lineOf(index));
      view.scroller.scrollTop += at - (view.top + view.bottom) / 2;
      this.update();
    }
    const row = this.rows.get(index);
    return row?.isConnected ? row : null;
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

// What the user reads in the list of `container` (see readingOf), for a
// list drawn in its place into another container: fillRows' `reading`.
export function listReading(container) {
  return container?.isConnected ? readingOf(container, lists.has(container)) : null;
}

// Fills the container with a list, in place of whatever it held (an
// earlier list, a message): the only way to empty or replace a list.
// parts: the markup of each row, one element each (an array, or anything
// with `length` and `slice(from, to)` that makes rows only when asked, and
// `key(index)` when the rows have keys: see lazyRows). `added(rows)` runs
// each time rows go into the document, the first ones included, with those
// rows. reading: what the user read in the list this one replaces, when
// that one was in another container (listReading); the rows read there
// stay put.
export function fillRows(container, parts, added = null, reading = null) {
  added = rovingRows(container, parts, () => windowedRows(container), added);
  for (const other of [...lists.keys()]) if (!other.isConnected) forget(other);
  for (const other of [...filled]) if (!other.isConnected) filled.delete(other);
  filled.add(container);
  let previous = lists.get(container) ?? null;
  // A list already emptied behind its back is over.
  if (previous?.changes.takeRecords().length) {
    forget(container);
    previous = null;
  }
  const before = reading ?? readingOf(container, lists.has(container));
  const elsewhere = before?.rows.length ? null : readInNeighbours(container);
  forget(container);
  // The row this fill kept in place and where it was to show ({ row, top }).
  let kept = null;
  if (parts.length <= WHOLE_LIST) {
    container.innerHTML = parts.slice(0, parts.length).join("");
    const rows = [...container.children];
    if (parts.key) rows.forEach((row, index) => rowKeys.set(row, parts.key(index)));
    added?.(rows);
    if (before) kept = keepPlace(container, rows, before);
  } else {
    const list = new WindowedList(container, parts, added);
    lists.set(container, list);
    resizes.observe(container);
    const hold = list.start(previous, before);
    // A list beside another before it, or in a scroll by key, leaves its
    // rows where they come (see update): none was to stay put.
    const held = hold && !keyScrolling() && !list.besideOthers(viewOf(container).scroller, true);
    if (held && list.rows.get(hold.index)) kept = { row: list.rows.get(hold.index), top: viewOf(container).top + hold.offset };
  }
  if (elsewhere?.row.isConnected) {
    kept = { row: elsewhere.row, top: elsewhere.top };
    const shift = elsewhere.row.getBoundingClientRect().top - elsewhere.top;
    if (Math.abs(shift) >= 0.5) {
      const list = lists.get(elsewhere.row.parentElement);
      if (list) list.scrollBy(elsewhere.scroller, shift);
      else elsewhere.scroller.scrollTop += shift;
      // The list filled read its row where the view was before: drawn
      // there, it may have shown rows no one read, and taken for the row
      // read, the next frame would keep them rather than the one read below.
      const filledList = lists.get(container);
      if (filledList) filledList.reading = filledList.anchor(viewOf(container));
    }
  }
  if (container.isConnected) settleCutShort(viewOf(container).scroller, kept);
}

// How far short of where fills kept the rows read the engine cut the scroll
// position: { scroller, by }, or null. A list filled anew shorter at the
// page's end shortens the page, and the engine takes the scroll position up
// with it: what shows moves down. Lists filled in one go (the open and
// archived tasks side by side) may grow the page back before the frame;
// once the room is back, the view goes back to what was read. Only within
// that go: the page shorter at the frame, the view rests at its new end.
let cutShort = null;

function settleCutShort(scroller, kept) {
  let by = cutShort?.scroller === scroller ? cutShort.by : 0;
  if (!cutShort) queueMicrotask(() => (cutShort = null));
  cutShort = null;
  // Only the engine's cut leaves the row kept lower than it was to show:
  // the view is then at the end.
  const end = atEnd(scroller);
  if (kept?.row.isConnected && end) by += Math.max(0, kept.row.getBoundingClientRect().top - kept.top);
  if (by < 0.5) return;
  if (!end) {
    const top = scroller.scrollTop;
    scroller.scrollTop = top + by;
    by -= scroller.scrollTop - top;
    for (const list of lists.values()) {
      if (list.reading && list.container.isConnected && viewOf(list.container).scroller === scroller) list.reading = list.anchor(viewOf(list.container));
    }
  }
  if (by >= 0.5) cutShort = { scroller, by };
}

// The row the user reads in another list that scrolls with `container`
// ({ row, top on screen, scroller }), or null. Filled anew with rows more
// or fewer, a list moves the lists below it in the same box; the engine
// may keep none of them in place by itself, and each of those lists, filled
// later, would find its row read already moved. A list that begins in sight
// or below is what the user reads, or lies under it: what it pushes down
// goes down, as on any page.
function readInNeighbours(container) {
  if (!container.isConnected) return null;
  const own = viewOf(container);
  if (container.getBoundingClientRect().top >= own.top) return null;
  const { scroller } = own;
  let found = null;
  for (const other of filled) {
    if (other === container || !other.isConnected || other.contains(container) || container.contains(other)) continue;
    const view = viewOf(other);
    if (view.scroller !== scroller || view.bottom <= view.top) continue;
    for (const row of other.children) {
      if (row.classList.contains("list-spacer")) continue;
      const edges = row.getBoundingClientRect();
      if (edges.height === 0 || edges.bottom <= view.top) continue;
      if (edges.top < view.bottom && (!found || edges.top < found.top)) found = { row, top: edges.top, scroller };
      break;
    }
  }
  return found;
}

// The rows of the long list in `container` by index, for its keys
// (list-keys.js); null when the container holds its whole list.
function windowedRows(container) {
  const list = lists.get(container);
  if (!list) return null;
  return {
    count: list.count,
    columns: () => list.columns,
    indexOf: (row) => list.indexes.get(row),
    indexOfKey: (key) => list.indexOfKey(key),
    row: (index) => {
      list.make([index]);
      return list.rows.get(index) ?? null;
    },
    bringIn: (index) => list.bringIn(index),
  };
}

// The parts of a list whose row markup(item, index) is made only when the row
// is drawn: a long list draws but a few of its rows. key(item, index): what
// tells a row apart from the others across fills (an id), when it has one.
// selected(item): whether the item is the one chosen (asked again as the
// choice changes), where the list has one; the keys enter the list there.
export function lazyRows(items, markup, key = null, selected = null) {
  return {
    length: items.length,
    slice: (from, to) => items.slice(from, to).map((item, offset) => markup(item, from + offset)),
    key: key ? (index) => String(key(items[index], index)) : null,
    selected: selected ? () => items.findIndex((item) => selected(item)) : null,
  };
}

// Lists inside `section`, which has just come to show, draw what shows.
export function updateListsIn(section) {
  for (const [container, list] of lists) if (section.contains(container)) list.update();
}
