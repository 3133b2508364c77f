// The clock inside the real window's page, for bench/window_lists.mjs. One
// round at a time:
//   begin({ ready })  before the user's click; notes the rows of `ready`
//                     already showing, so that only rows that come to show in
//                     this round count: in a view entered, the rows it shows,
//                     whether it draws them anew or shows again, on screen,
//                     those it kept where the user left its list;
//   the click: the probe notes when its mouse button went down;
//   rows()            resolves once the first rows of this round are painted;
//   fresh()           resolves once the first rows drawn anew in this round
//                     (elements not in the document at the click: a view
//                     showing its kept rows again draws them from its reload's
//                     reply) are painted, or after its time-out;
//   toEnd({ list, last })  scrolls the list's end into view, frame after frame
//                     (a list still filling in keeps growing), until the element
//                     `last` is on screen, and answers how long that took;
//   end()             stops the round and answers its figures.
// Every frame of the round is noted, for its gaps. The bridge's calls and
// answers are private to the page's bridge code, so a long frame is laid at
// what the page did by the time it began, not at an answer.

// Runs inside the page; must stay self-contained.
function installWindowProbe() {
  if (window.__windowBench) return;
  let round = null;
  const nextFrame = () => new Promise((resolve) => requestAnimationFrame(resolve));
  // After the next frame's paint: a task queued from its animation callbacks.
  const painted = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

  function tick() {
    if (!round) return;
    round.frames.push(performance.now());
    const r = round;
    if (r.drawnAt === null && r.clickAt !== null && isDrawn(r, r.before)) {
      r.drawnAt = performance.now();
      setTimeout(() => (r.paintedAt = performance.now()), 0);
    }
    if (r.newAt === null && r.clickAt !== null && isDrawn(r, r.present)) {
      r.newAt = performance.now();
      setTimeout(() => (r.newPaintedAt = performance.now()), 0);
    }
    requestAnimationFrame(tick);
  }

  // A row of this round laid out (on screen or further down the view: at
  // 800×600 a view's lists often begin below its form), other than those
  // in `earlier`. A row kept in the document from before the click counts
  // only on screen: a list brought back to its top still holds, for a frame,
  // the rows of where it was, which show nothing.
  function isDrawn(r, earlier) {
    for (const element of document.querySelectorAll(r.ready)) {
      if (earlier.has(element) || element.getBoundingClientRect().height === 0) continue;
      if (!r.present.has(element) || onScreen(element)) return true;
    }
    return false;
  }

  // The rows of `ready` laid out now, and those in the document at all
  // (a hidden view's rows are in it, laid out at no height).
  function rowsNow(ready) {
    const present = [...document.querySelectorAll(ready)];
    return {
      before: new WeakSet(present.filter((row) => row.getBoundingClientRect().height > 0)),
      present: new WeakSet(present),
    };
  }

  function onScreen(element) {
    const box = element.getBoundingClientRect();
    if (box.height === 0 || box.bottom <= 0 || box.top >= innerHeight) return false;
    for (let parent = element.parentElement; parent; parent = parent.parentElement) {
      if (getComputedStyle(parent).overflowY === "visible") continue;
      const clip = parent.getBoundingClientRect();
      if (box.bottom <= clip.top || box.top >= clip.bottom) return false;
    }
    return true;
  }

  document.addEventListener(
    "mousedown",
    (event) => {
      if (!round || round.clickAt !== null) return;
      const now = performance.now();
      // The event's own time, when the engine gives one on the page's clock.
      round.clickAt = event.timeStamp > now - 5000 && event.timeStamp <= now ? event.timeStamp : now;
      // Rows a long list drew between begin() and the click are not this round's.
      Object.assign(round, rowsNow(round.ready));
    },
    true,
  );

  window.__windowBench = {
    begin({ ready }) {
      round = {
        ready, ...rowsNow(ready), clickAt: null, drawnAt: null, paintedAt: null, newAt: null, newPaintedAt: null,
        frames: [], endStart: null, endAt: null,
      };
      requestAnimationFrame(tick);
    },
    // Resolves once the first rows were painted: true, or false after timeoutMs.
    async rows(timeoutMs = 120_000) {
      const r = round;
      const deadline = performance.now() + timeoutMs;
      while (r.paintedAt === null && performance.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 5));
      return r.paintedAt !== null;
    },
    // Before the end is scrolled to: rows drawn by the scroll would count
    // as drawn anew. Resolves true, or false after timeoutMs.
    async fresh(timeoutMs = 10_000) {
      const r = round;
      const deadline = performance.now() + timeoutMs;
      while (r.newPaintedAt === null && performance.now() < deadline) await new Promise((resolve) => setTimeout(resolve, 5));
      return r.newPaintedAt !== null;
    },
    async toEnd({ list, last, timeoutMs = 300_000 }) {
      const r = round;
      r.endStart = performance.now();
      const deadline = r.endStart + timeoutMs;
      for (;;) {
        const target = document.querySelector(last);
        if (target && onScreen(target)) break;
        if (performance.now() > deadline) return { reached: false };
        document.querySelector(list)?.lastElementChild?.scrollIntoView({ block: "end" });
        await nextFrame();
      }
      await painted();
      r.endAt = performance.now();
      return { reached: true };
    },
    // Waits `quietMs` more, then ends the round: frame gaps from the first
    // rows' paint to then.
    async end(quietMs = 500) {
      const r = round;
      await new Promise((resolve) => setTimeout(resolve, quietMs));
      await nextFrame();
      round = null;
      const gaps = [];
      const long = [];
      for (let i = 1; i < r.frames.length; i++) {
        if (r.frames[i] <= r.paintedAt) continue;
        const gap = r.frames[i] - r.frames[i - 1];
        gaps.push(gap);
        if (gap > 50) long.push({ from: r.frames[i - 1] - r.clickAt, gap });
      }
      return {
        firstRows: r.paintedAt - r.clickAt,
        newRows: r.newPaintedAt === null ? null : r.newPaintedAt - r.clickAt,
        toLastRow: r.endAt === null ? null : r.endAt - r.endStart,
        longestFrame: gaps.length ? Math.max(...gaps) : 0,
        overBudget: gaps.filter((gap) => gap > 50).reduce((sum, gap) => sum + gap, 0),
        clicked: r.clickAt !== null,
        // For --trace, on the click's clock.
        // newRows: the first rows not in the document at the click painted
        // (a view that shows its kept rows at once draws new ones only from
        // its reload's reply).
        trace: {
          firstRows: r.paintedAt - r.clickAt,
          newRows: r.newPaintedAt === null ? null : r.newPaintedAt - r.clickAt,
          endStart: r.endStart - r.clickAt,
          long,
        },
      };
    },
    // Resolves once the page has gone `quietMs` without a frame longer than
    // 100 ms and without a change to the document (or after `limitMs`): a
    // list still filling in would weigh on the next round.
    async settle(quietMs = 500, limitMs = 30_000) {
      let last = performance.now();
      let quietSince = last;
      const limit = last + limitMs;
      const changes = new MutationObserver(() => (quietSince = performance.now()));
      changes.observe(document.documentElement, { childList: true, subtree: true, attributes: true, characterData: true });
      while (performance.now() - quietSince < quietMs && performance.now() < limit) {
        await nextFrame();
        const now = performance.now();
        if (now - last > 100) quietSince = now;
        last = now;
      }
      changes.disconnect();
    },
  };
}

export const WINDOW_PROBE = `(${installWindowProbe.toString()})();`;
