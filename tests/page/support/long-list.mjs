// Reading a long list as a user does: a long list holds only the rows near
// the screen, so what it lists shows by scrolling it.
import { WAIT_LIMIT_MS } from "./waits.mjs";

// Waits until `count` frames have been painted.
export function frames(page, count = 2) {
  return page.evaluate(
    (n) =>
      new Promise((resolve) => {
        const step = (left) => (left ? requestAnimationFrame(() => step(left - 1)) : resolve());
        step(n);
      }),
    count,
  );
}

// Scrolls the box that scrolls `list` (or the page) to `to` (a number or
// "end") or by `by` (pixels, or "half" / "-half" a screen), and waits for the list to
// draw what shows; answers whether it moved.
export async function scrollList(page, list, { to, by }) {
  const moved = await page.evaluate(
    ([selector, where, step]) => {
      let box = document.querySelector(selector);
      while (box && box !== document.body && !(getComputedStyle(box).overflowY !== "visible" && box.scrollHeight > box.clientHeight + 1)) box = box.parentElement;
      const scroller = box && box !== document.body ? box : document.scrollingElement;
      const before = scroller.scrollTop;
      if (step === null) scroller.scrollTop = where === "end" ? scroller.scrollHeight : where;
      else scroller.scrollTop += step === "half" ? scroller.clientHeight / 2 : step === "-half" ? -scroller.clientHeight / 2 : step;
      // A box that scrolls by itself shows whole in the window.
      if (scroller !== document.scrollingElement) scroller.scrollIntoView({ block: "nearest" });
      return scroller.scrollTop !== before;
    },
    [list, to ?? null, by ?? null],
  );
  await frames(page, 3);
  await drawnInSight(page, list);
  return moved;
}

// Waits until no stand-in of rows not drawn shows in the list: the list
// draws once the engine tells it of the scroll, which a busy machine may do
// frames later than an idle one. A list that never draws what shows fails
// the wait, as any wait for a condition past the harness's limit.
async function drawnInSight(page, list) {
  const until = Date.now() + WAIT_LIMIT_MS;
  while ((await shownRows(page, list, "data-key")).standInShows) {
    if (Date.now() > until) throw new Error(`waited ${WAIT_LIMIT_MS / 1000} s in vain for ${list} to draw the rows in sight: a stand-in of rows not drawn still shows`);
    await frames(page, 1);
  }
}

export function scrollListTo(page, list, to) {
  return scrollList(page, list, { to });
}

// What shows of a list now: the keys (attribute `key`) of its rows on
// screen, in order, whether a stand-in of a row not drawn shows, and how
// many rows the document holds.
export function shownRows(page, list, key) {
  return page.evaluate(
    ([selector, attribute]) => {
      const container = document.querySelector(selector);
      if (!container) return { keys: [], standInShows: false, inDocument: 0 };
      let top = 0;
      let bottom = innerHeight;
      for (let box = container; box && box !== document.body; box = box.parentElement) {
        if (getComputedStyle(box).overflowY === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
        const edges = box.getBoundingClientRect();
        top = Math.max(top, edges.top + box.clientTop);
        bottom = Math.min(bottom, edges.top + box.clientTop + box.clientHeight);
      }
      const inSight = (element) => {
        const edges = element.getBoundingClientRect();
        return edges.height > 0 && edges.bottom > top + 1 && edges.top < bottom - 1;
      };
      const rows = [...container.children].filter((row) => row.hasAttribute(attribute));
      return {
        keys: rows.filter(inSight).map((row) => row.getAttribute(attribute)),
        standInShows: [...container.children].some((child) => child.classList.contains("list-spacer") && inSight(child)),
        inDocument: rows.length,
      };
    },
    [list, key],
  );
}

// Every key of the list, in order, each once: read from top to bottom, half
// a screen at a time.
export async function readByScrolling(page, list, key) {
  const seen = [];
  await scrollListTo(page, list, 0);
  do {
    const { keys } = await shownRows(page, list, key);
    for (const k of keys) if (!seen.includes(k)) seen.push(k);
  } while (await scrollList(page, list, { by: "half" }));
  return seen;
}

// Scrolls the list from its top (or from its end, upwards), half a screen
// at a time, until the row `row` (a selector) is in sight; answers whether
// it came.
export async function revealRow(page, list, row, { fromEnd = false } = {}) {
  await scrollListTo(page, list, fromEnd ? "end" : 0);
  const inSight = () =>
    page.evaluate((selector) => {
      const edges = document.querySelector(selector)?.getBoundingClientRect();
      return Boolean(edges) && edges.top >= 0 && edges.bottom <= innerHeight;
    }, row);
  while (!(await inSight())) if (!(await scrollList(page, list, { by: fromEnd ? "-half" : "half" }))) return false;
  return true;
}
