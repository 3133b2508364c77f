// Where the user's eyes are in a long list, to check that the view moves by
// the user's own amount and no more.

// The desktop engine has no scroll anchoring: without this, Chromium would
// keep rows in place by itself and hide what the page fails to.
export const NO_ANCHORING = "*, html, body { overflow-anchor: none !important; }";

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
