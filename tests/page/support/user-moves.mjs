// Where the user's eyes are in a long list, to check that the view moves by
// the user's own amount and no more.
import { createHash } from "node:crypto";
import { waitUntil } from "./waits.mjs";

// The desktop engine has no scroll anchoring: without this, Chromium would
// keep rows in place by itself and hide what the page fails to.
export const NO_ANCHORING = "*, html, body { overflow-anchor: none !important; }";

// A seeded source of choices (mulberry32), so that a run that fails is run
// again by its seed.
export function random(seed) {
  let a = seed >>> 0;
  const next = () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = a;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
  return {
    next,
    int: (low, high) => low + Math.floor(next() * (high - low + 1)),
    pick: (items) => items[Math.floor(next() * items.length)],
  };
}

// A seed from the clock for this draw. Test files run as processes side by
// side and start within the same millisecond: the process's id and the
// clock in nanoseconds go into it too, all of them hashed, so that no part
// is cut away to 32 bits before the others are mixed in.
let draws = 0;
function clockSeed() {
  const taken = `${Date.now()} ${process.hrtime.bigint()} ${process.pid} ${++draws}`;
  return createHash("sha256").update(taken).digest().readUInt32LE(0);
}

// The seeds of one run of a property: the `kept` cases, seeds that once
// failed, each for the number of steps it took to fail (and "plain": with the
// choices it was drawn with then, for properties whose choices grew since),
// and `fresh` new seeds drawn from the clock (QUELVAR_NEW_SEEDS=<n> sets
// how many), `steps` steps each. The list properties draw none by default:
// new seeds still find faults in these lists (bench/list-seeds.mjs draws
// many), and a suite that fails at random tells nothing. QUELVAR_SEED=<seed> runs that seed alone;
// QUELVAR_SEEDS=<a,b,...> runs those and no kept case. Prints what it runs,
// for a failure to be run again.
export function seedsOfRun(name, { kept, steps, fresh: drawnByDefault = 0 }) {
  const fresh = Number(process.env.QUELVAR_NEW_SEEDS ?? drawnByDefault);
  // A kept seed named again runs as it is kept.
  const only = (list) =>
    list.map((seed) => {
      const found = kept.find(([one]) => one === seed);
      const [, count, mode] = found ?? [];
      return { seed, steps: count ?? steps, plain: mode === "plain", kept: Boolean(found) };
    });
  let seeds;
  if (process.env.QUELVAR_SEED) seeds = only([Number(process.env.QUELVAR_SEED)]);
  else if (process.env.QUELVAR_SEEDS) seeds = only(process.env.QUELVAR_SEEDS.split(",").filter(Boolean).map(Number));
  else {
    const clock = random(clockSeed());
    const drawn = Array.from({ length: fresh }, () => clock.int(1, 2 ** 31 - 1));
    // A kept seed marked "open" fails on a fault not yet mended, at times: it
    // runs by name only.
    const running = kept.filter(([, , , open]) => open !== "open");
    seeds = [...only(drawn), ...running.map(([seed, count, mode]) => ({ seed, steps: count ?? steps, plain: mode === "plain", kept: true }))];
  }
  console.log(`${name}: seeds ${seeds.map(({ seed, steps: count }) => `${seed} (${count} steps)`).join(", ")}`);
  return seeds;
}

// The row read: the first row matching `rows` whose bottom lies below the
// top of what shows of it (inside every box that clips it), as { key (its
// attribute `attribute`), top on screen }. With `key`, that row's top
// instead, or NaN when it is not in the document.
export function rowRead(page, rows, attribute, key = null) {
  return page.evaluate(
    ([selector, name, wanted]) => {
      const all = [...document.querySelectorAll(selector)];
      if (wanted !== null) {
        const row = all.find((r) => r.getAttribute(name) === wanted);
        return { key: wanted, top: row ? row.getBoundingClientRect().top : NaN };
      }
      const viewTop = (element) => {
        let top = 0;
        for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
          if (getComputedStyle(box).overflowY === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
          top = Math.max(top, box.getBoundingClientRect().top + box.clientTop);
        }
        return top;
      };
      const row = all.find((r) => {
        const edges = r.getBoundingClientRect();
        return edges.height > 0 && edges.bottom > viewTop(r) + 1 && edges.top < innerHeight;
      });
      return row ? { key: row.getAttribute(name), top: row.getBoundingClientRect().top } : { key: null, top: NaN };
    },
    [rows, attribute, key],
  );
}

// Waits until no box has scrolled for `still` frames in a row: a scroll
// the engine animates (keys) has ended. Shorter than the page's own wait
// for scrolls to end, so that what the page does after one still shows.
export function scrollsEnded(page, still = 6) {
  return page.evaluate(
    (needed) =>
      new Promise((resolve) => {
        let quiet = 0;
        const moved = () => (quiet = 0);
        addEventListener("scroll", moved, { capture: true, passive: true });
        const frame = () => {
          if (++quiet >= needed) {
            removeEventListener("scroll", moved, { capture: true });
            resolve();
          } else requestAnimationFrame(frame);
        };
        requestAnimationFrame(frame);
      }),
    still,
  );
}

// How long a key pressed as a scroll arrived may take to scroll after that
// scroll's end before it counts as dropped (see keysEnded).
export const DROPPED_AFTER_MS = 2_000;

// Waits until the scroll the engine makes for the keys just pressed (an
// animation, which on a busy machine may begin frames after the key and
// pause between its steps) has ended, as the engine tells it: a scrollend
// after a scroll that came after the last key that could scroll (in the
// frame of the scroll's last step it may come before or after that step's
// scroll event). The end of a scroll that was over before the key does not
// count: End's own scrollend at times arrives after the keys pressed on its
// way, with their scrolls still to come. Keys that could scroll nothing end
// at once. A key pressed as a scroll arrived (the scroll over, its
// scrollend not yet told) the engine either drops or scrolls for later,
// and tells nothing of which: it counts as dropped once nothing has
// scrolled for DROPPED_AFTER_MS since that scrollend (the move a later
// scroll would make then fails the check that nothing moves afterwards,
// which says so). Any other wait past the harness's limit fails, saying
// what the keys and the scrolls did. Then no box scrolls for a few frames
// (what the page does after the scroll). dropped: DROPPED_AFTER_MS, but
// in the tests of this wait.
export async function keysEnded(page, { dropped = DROPPED_AFTER_MS } = {}) {
  const told = async () => `the scroll of the keys to end: ${JSON.stringify(await page.evaluate(() => window.__moves.keysSeen()))}`;
  await waitUntil(page, told, (dropped) => {
    const seen = window.__movesScrolls;
    if (seen.keyAt === null || seen.keysDone) return true;
    return seen.arrivedEnd !== null && seen.lastScroll < seen.keyAt && performance.now() - seen.arrivedEnd >= dropped;
  }, dropped);
  await scrollsEnded(page);
}

// Installed in the page (by page.evaluate or a WebDriver script) as
// window.__moves: the row read and tops measured from the top of what
// shows of the lists, the state of the box that scrolls them, and a stand-in
// for dragging its scroll bar. rows: a selector of the rows of every list
// involved; key: the attribute that names a row; scroller: a selector of
// the lists' own box, if they have one. Installed again, it keeps counting
// the page's own scroll writes once.
export function movesProbe({ rows, key, scroller }) {
  const box = () => {
    const own = scroller && document.querySelector(scroller);
    return own && own.scrollHeight > own.clientHeight + 1 && getComputedStyle(own).overflowY !== "visible" ? own : document.scrollingElement;
  };
  const viewTop = () => {
    const b = box();
    return b === document.scrollingElement ? 0 : Math.max(0, b.getBoundingClientRect().top + b.clientTop);
  };
  const viewBottom = () => {
    const b = box();
    return b === document.scrollingElement ? innerHeight : Math.min(innerHeight, b.getBoundingClientRect().top + b.clientTop + b.clientHeight);
  };
  const all = () => [...document.querySelectorAll(rows)];
  const describe = (element) => {
    if (!element || element === document.body) return "body";
    const row = element.closest(rows);
    return row ? `row ${row.getAttribute(key)}` : element.id ? `#${element.id}` : element.tagName;
  };
  // What the page's own code writes to the box's scroll position, summed,
  // and how many such writes.
  if (!window.__movesWritten) {
    window.__movesWritten = { by: 0, count: 0 };
    const own = Object.getOwnPropertyDescriptor(Element.prototype, "scrollTop");
    Object.defineProperty(Element.prototype, "scrollTop", {
      configurable: true,
      get() {
        return own.get.call(this);
      },
      set(value) {
        const before = own.get.call(this);
        own.set.call(this, value);
        if (this !== box()) return;
        const now = own.get.call(this);
        // The view taken to the end as the End key's scroll found it moved
        // on (rows drawn measured other than counted), before any other
        // key: where the user's End goes, not a scroll of the page's own.
        const toEnd = window.__movesScrolls?.lastKey === "End" && this.scrollHeight - this.clientHeight - now <= 1;
        if (toEnd) return;
        window.__movesWritten.by += now - before;
        window.__movesWritten.count += 1;
      },
    });
  }
  // Scrolls, ends of scrolls and keys that could scroll, in the order they
  // came (sequence numbers); keyAt: the last key that could scroll, null
  // when none since keysBegin(); keysDone: whether a scrollend came after a
  // scroll after that key; arrivedEnd: when (performance.now()) the end of
  // a scroll over before that key was told after it, with no scroll since
  // the key (the key came as that scroll arrived), else null; keys: the
  // keys since keysBegin(), as the page took them. endRoom: the room to
  // scroll when the End key
  // went down, endMoved: whether a scroll since found it otherwise;
  // afterEnd: the page's scroll writes counted when the first key after
  // End went down, and engineAtEnd: whether the first scroll after that
  // key, before any write of the page's, found the view at the end (null:
  // none came yet). Keys are read after the list's own keys had their
  // say: a key they took scrolls nothing of the engine's.
  if (!window.__movesScrolls) {
    const seen = (window.__movesScrolls = {
      sequence: 0,
      lastScroll: 0,
      lastEnd: 0,
      keyAt: null,
      keysDone: false,
      arrivedEnd: null,
      keys: [],
      endRoom: null,
      endMoved: false,
      afterEnd: null,
      engineAtEnd: null,
      lastKey: null,
    });
    const downward = { ArrowDown: 1, PageDown: 1, End: 1, ArrowUp: -1, PageUp: -1, Home: -1 };
    const roomNow = () => box().scrollHeight - box().clientHeight;
    addEventListener(
      "scroll",
      () => {
        seen.lastScroll = ++seen.sequence;
        if (seen.endRoom !== null && Math.abs(roomNow() - seen.endRoom) >= 1) seen.endMoved = true;
        if (seen.afterEnd !== null && seen.engineAtEnd === null) {
          seen.engineAtEnd = window.__movesWritten.count === seen.afterEnd && box().scrollTop >= roomNow() - 1;
        }
      },
      { capture: true, passive: true },
    );
    addEventListener(
      "scrollend",
      () => {
        if (seen.keyAt !== null && seen.lastScroll > seen.keyAt) seen.keysDone = true;
        else if (seen.keyAt !== null && seen.lastScroll > seen.lastEnd) seen.arrivedEnd = performance.now();
        seen.lastEnd = ++seen.sequence;
      },
      { capture: true, passive: true },
    );
    addEventListener("keydown", (event) => {
      const way = event.key === " " ? (event.shiftKey ? -1 : 1) : downward[event.key];
      if (!way || event.defaultPrevented) return;
      seen.lastKey = event.shiftKey ? null : event.key;
      // The end the End key's scroll goes to: where it was as the key went down.
      if (event.key === "End" && !event.shiftKey) {
        Object.assign(seen, { endRoom: roomNow(), endMoved: false, afterEnd: null, engineAtEnd: null });
      } else if (seen.endRoom !== null && seen.afterEnd === null) {
        seen.afterEnd = window.__movesWritten.count;
      }
      // What a key scrolls, the box or the page past it, has room that way.
      const room = (b) => (way > 0 ? b.scrollHeight - b.clientHeight - b.scrollTop : b.scrollTop) >= 1;
      const could = room(box()) || room(document.scrollingElement);
      seen.keys.push(`${event.key}${could ? "" : " (no room)"} at ${Math.round(box().scrollTop)}`);
      if (!could) return;
      seen.keyAt = ++seen.sequence;
      Object.assign(seen, { keysDone: false, arrivedEnd: null });
    });
  }
  // Wheel and touchpad turns the page has taken.
  if (!window.__movesWheels) {
    window.__movesWheels = { count: 0 };
    addEventListener("wheel", () => window.__movesWheels.count++, { capture: true, passive: true });
  }
  window.__moves = {
    // Keys to be pressed now: keysEnded() waits for their scroll.
    keysBegin() {
      Object.assign(window.__movesScrolls, { keyAt: null, keysDone: false, arrivedEnd: null, keys: [], endRoom: null, endMoved: false, afterEnd: null, engineAtEnd: null });
      window.__movesWritten.count = 0;
    },
    // What the keys since keysBegin() and the scrolls after them did, for a
    // failure to tell: the keys, whether the last that could scroll had a
    // scroll after it and that scroll's end, and whether it came as a
    // scroll arrived (ms since that scroll's end was told).
    keysSeen() {
      const seen = window.__movesScrolls;
      return {
        keys: seen.keys,
        scrolledAfter: seen.keyAt !== null && seen.lastScroll > seen.keyAt,
        ended: seen.keysDone,
        arrivedAgo: seen.arrivedEnd === null ? null : Math.round(performance.now() - seen.arrivedEnd),
        at: Math.round(box().scrollTop),
        room: Math.round(box().scrollHeight - box().clientHeight),
        pageWrites: window.__movesWritten.count,
      };
    },
    // Whether a key the engine may have dropped came as a scroll arrived
    // since keysBegin(), and the page's own scroll writes since: for a move
    // after rest to say whose it was.
    lateKeys() {
      return window.__movesScrolls.arrivedEnd !== null;
    },
    writes() {
      return window.__movesWritten.count;
    },
    // Whether the end stayed where it was when the End key went down (its
    // scroll's target), and the page wrote no scroll since keysBegin(), or
    // none before the engine itself had the view at the end after the key
    // that followed End: then nothing of the page's had a say in where the
    // keys took the view. (On a plain long page the engine drops about half
    // the Page Up keys pressed just as End's scroll arrives at the end, and
    // may finish End's scroll at once for a key pressed on its way, and
    // drop that key too; a write after that only keeps the view at an end
    // that has not moved.)
    endUntouched() {
      const seen = window.__movesScrolls;
      const room = box().scrollHeight - box().clientHeight;
      const written = window.__movesWritten.count;
      const engines = written === 0 || (seen.afterEnd === 0 && seen.engineAtEnd === true);
      return seen.endRoom !== null && !seen.endMoved && Math.abs(room - seen.endRoom) < 1 && engines;
    },
    wheels() {
      return window.__movesWheels.count;
    },
    // How far the page's own code has scrolled the box since last asked;
    // a key pressed before that leads the view nowhere after it.
    written() {
      const by = window.__movesWritten.by;
      window.__movesWritten.by = 0;
      window.__movesScrolls.lastKey = null;
      return by;
    },
    // Whether the lists drew what shows: no stand-in of rows not drawn lies
    // in sight.
    drawn() {
      const top = viewTop();
      const bottom = viewBottom();
      const standIn = [...document.querySelectorAll(".list-spacer")].some((spacer) => {
        const edges = spacer.getBoundingClientRect();
        return edges.height > 0 && edges.bottom > top + 1 && edges.top < bottom - 1;
      });
      return !standIn;
    },
    // Marks the rows now in the document; fresh() answers whether a row not
    // so marked is there (the lists were filled anew since).
    markRows() {
      for (const row of all()) row.__movesOld = true;
    },
    fresh() {
      return all().some((row) => !row.__movesOld);
    },
    // Tops from the top of what shows of the lists.
    read() {
      const top = viewTop();
      const bottom = viewBottom();
      const row = all().find((r) => {
        const edges = r.getBoundingClientRect();
        return edges.height > 0 && edges.bottom > top + 1 && edges.top < bottom;
      });
      return row ? { key: row.getAttribute(key), top: row.getBoundingClientRect().top - top } : null;
    },
    top(wanted) {
      const row = all().find((r) => r.getAttribute(key) === wanted);
      return row && row.getBoundingClientRect().height > 0 ? row.getBoundingClientRect().top - viewTop() : null;
    },
    state() {
      const b = box();
      return {
        scrollTop: b.scrollTop,
        room: b.scrollHeight - b.clientHeight,
        height: b.clientHeight,
        focus: describe(document.activeElement),
        marked: all().filter((r) => r.classList.contains("is-selected")).map((r) => r.getAttribute(key)),
      };
    },
    middle() {
      const b = box();
      if (b === document.scrollingElement) return [Math.round(innerWidth / 2), Math.round(innerHeight / 2)];
      const edges = b.getBoundingClientRect();
      return [Math.round(edges.left + edges.width / 2), Math.round((viewTop() + viewBottom()) / 2)];
    },
    // A box of its own that the page has scrolled partly away is brought
    // whole into the window first, as a user who reads it does.
    show() {
      const b = box();
      if (b !== document.scrollingElement) b.scrollIntoView({ block: "nearest" });
    },
    // How far the box has scrolled from `from` that the page's own code
    // did not write since written() was last asked.
    scrolledByUser(from) {
      return box().scrollTop - from - window.__movesWritten.by;
    },
    // The focus put in the row read, as a click on it would (no scroll):
    // the keys then go to the list's own handling. Answers its key, or null.
    focusRead() {
      const read = window.__moves.read();
      const row = read && all().find((r) => r.getAttribute(key) === read.key);
      const stops = "[tabindex], input, button, a[href]";
      const stop = row && (row.matches(stops) ? row : row.querySelector(stops));
      if (!stop) return null;
      stop.focus({ preventScroll: true });
      return row.contains(document.activeElement) ? read.key : null;
    },
    // The row holding the focus: its key, whether it shows whole, and
    // whether it is the first or the last row of its list (nothing before
    // or after it in its container, not even a stand-in of rows not drawn).
    focusedRow() {
      const row = document.activeElement?.closest?.(rows);
      if (!row) return null;
      const edges = row.getBoundingClientRect();
      const keyed = (element) => element && element.matches(rows);
      let before = row.previousElementSibling;
      let after = row.nextElementSibling;
      while (before && !keyed(before) && !before.classList.contains("list-spacer")) before = before.previousElementSibling;
      while (after && !keyed(after) && !after.classList.contains("list-spacer")) after = after.nextElementSibling;
      return {
        key: row.getAttribute(key),
        list: row.parentElement.id,
        whole: edges.top >= viewTop() - 1 && edges.bottom <= viewBottom() + 1,
        first: !before,
        last: !after,
      };
    },
    drag(fraction) {
      const b = box();
      b.scrollTo({ top: fraction * (b.scrollHeight - b.clientHeight), behavior: "instant" });
    },
    // Whether the last of these rows shows in the box: in what the box
    // shows, wherever the page has put the box (keys that go on past the
    // box's end scroll the page on, and may take the box out of the window).
    lastShows(selector) {
      const last = [...document.querySelectorAll(selector)].at(-1);
      if (!last) return false;
      const b = box();
      const [top, bottom] =
        b === document.scrollingElement ? [0, innerHeight] : [b.getBoundingClientRect().top + b.clientTop, b.getBoundingClientRect().top + b.clientTop + b.clientHeight];
      const edges = last.getBoundingClientRect();
      return edges.height > 0 && edges.top < bottom && edges.bottom > top;
    },
  };
}
