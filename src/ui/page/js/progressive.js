// A long list shows its first rows at once and adds the rest in the frames
// that follow, so thousands of rows never hold the page for a whole parse.
// A newer fill of the same container stops an older one's remaining rows.
// The first rows fill a large window; each later batch is sized so that its
// parse, style and layout stay within one short task: the size follows what
// the previous batch took until the next frame, since rows differ in weight.
const FIRST_ROWS = 100;
const FIRST_BATCH = 200;
const MIN_BATCH = 25;
const MAX_BATCH = 2000;
const BATCH_BUDGET_MS = 40;
const fillGeneration = new WeakMap();

// parts: the markup of each row. `added(from, to)` runs after each later
// batch is in the document, with the indexes of the rows it added.
export function fillRows(container, parts, added = null) {
  const generation = stopFilling(container);
  container.innerHTML = parts.slice(0, FIRST_ROWS).join("");
  let next = FIRST_ROWS;
  let batch = FIRST_BATCH;
  const addMore = () => {
    if (fillGeneration.get(container) !== generation || next >= parts.length) return;
    const started = performance.now();
    const end = Math.min(parts.length, next + batch);
    container.insertAdjacentHTML("beforeend", parts.slice(next, end).join(""));
    added?.(next, end);
    const count = end - next;
    next = end;
    afterPaint(() => {
      const spent = Math.max(1, performance.now() - started);
      batch = Math.min(MAX_BATCH, Math.max(MIN_BATCH, Math.round((count * BATCH_BUDGET_MS) / spent)));
      addMore();
    });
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
