// A long list shows its first rows at once and adds the rest in the frames
// that follow, so thousands of rows never hold the page for a whole parse.
// A newer fill of the same container stops an older one's remaining rows.
const FIRST_ROWS = 150;
const ROWS_PER_FRAME = 1000;
const fillGeneration = new WeakMap();

// parts: the markup of each row. `added(from, to)` runs after each later
// batch is in the document, with the indexes of the rows it added.
export function fillRows(container, parts, added = null) {
  const generation = stopFilling(container);
  container.innerHTML = parts.slice(0, FIRST_ROWS).join("");
  let next = FIRST_ROWS;
  const addMore = () => {
    if (fillGeneration.get(container) !== generation || next >= parts.length) return;
    const end = Math.min(parts.length, next + ROWS_PER_FRAME);
    container.insertAdjacentHTML("beforeend", parts.slice(next, end).join(""));
    added?.(next, end);
    next = end;
    afterPaint(addMore);
  };
  afterPaint(addMore);
}

// Ends a fill still adding rows to this container (before it is drawn some
// other way); answers the new generation.
export function stopFilling(container) {
  const generation = (fillGeneration.get(container) ?? 0) + 1;
  fillGeneration.set(container, generation);
  return generation;
}

export function afterPaint(fn) {
  requestAnimationFrame(() => setTimeout(fn, 0));
}
