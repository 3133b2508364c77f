// A long list shows its first rows at once and adds the rest in the frames
// that follow, so thousands of rows never hold the page for a whole parse.
// A newer fill of the same container stops an older one's remaining rows.
// The first rows fill a large window; each later batch is sized so that its
// parse, style and layout stay within one short task: the size follows what
// the previous batch took until the next frame, since rows differ in weight.
//
// A hidden section keeps only the first rows of its lists in the document:
// showing it again would otherwise lay out every row in one task. The rest
// wait aside, as the same nodes (with whatever was changed in them since),
// and go back in batches once the section shows.
const FIRST_ROWS = 100;
const FIRST_BATCH = 200;
const MIN_BATCH = 25;
const MAX_BATCH = 2000;
const BATCH_BUDGET_MS = 40;

// container → its fill: { parts, added, head, shown, next, stash, batch, step }.
// shown: rows in the document; stash: rows set aside while hidden (they come
// right after the shown ones); next: the first part not yet made into a row;
// step: a batch is due after the next paint (at most one at a time).
const fills = new Map();
const hiddenSections = new Set();
// section → what runs each time it is shown again.
const shownHooks = new Map();

// parts: the markup of each row (an array, or anything with `length` and
// `slice(from, to)` that makes rows only when asked). `added(from, to)` runs after each batch is
// in the document, the first rows included, with the indexes of its rows.
export function fillRows(container, parts, added = null) {
  fills.delete(container);
  container.innerHTML = parts.slice(0, FIRST_ROWS).join("");
  added?.(0, container.children.length);
  if (parts.length <= FIRST_ROWS) return;
  const shown = container.children.length;
  const fill = { parts, added, head: container.firstElementChild, shown, next: shown, stash: null, batch: FIRST_BATCH, step: false };
  fills.set(container, fill);
  nextStep(container, fill);
}

// Ends a fill still adding rows to this container (before it is drawn some
// other way).
export function stopFilling(container) {
  fills.delete(container);
}

// Hides or shows a section (a view, a tab panel) and the long lists in it.
export function setSectionShown(section, shown) {
  if (!section) return;
  section.hidden = !shown;
  if (shown !== hiddenSections.has(section)) return;
  if (shown) {
    hiddenSections.delete(section);
    for (const hook of shownHooks.get(section) ?? []) hook();
    for (const [container, fill] of fills) {
      if (section.contains(container) && rowsToAdd(fill) && !inHiddenSection(container)) nextStep(container, fill);
    }
    return;
  }
  hiddenSections.add(section);
  for (const [container, fill] of fills) {
    if (!current(container, fill)) fills.delete(container);
    else if (section.contains(container)) setAside(container, fill);
  }
}

// Runs hook() each time `section` is shown again by setSectionShown.
export function onSectionShown(section, hook) {
  shownHooks.set(section, [...(shownHooks.get(section) ?? []), hook]);
}

// A fill still owns its container while no other drawing replaced its rows.
function current(container, fill) {
  return fills.get(container) === fill && container.isConnected && container.firstElementChild === fill.head;
}

function inHiddenSection(container) {
  for (const section of hiddenSections) if (section.contains(container)) return true;
  return false;
}

function setAside(container, fill) {
  // Counted in the document: a view may have taken rows out itself.
  if (container.children.length <= FIRST_ROWS) return;
  const range = document.createRange();
  range.setStartBefore(container.children[FIRST_ROWS]);
  range.setEndAfter(container.lastChild);
  const aside = range.extractContents();
  if (fill.stash) aside.append(fill.stash);
  fill.stash = aside;
  fill.shown = FIRST_ROWS;
}

// The next rows of the stash, as a fragment to append.
function takeFromStash(fill, count) {
  const stash = fill.stash;
  if (count >= stash.children.length) {
    fill.stash = null;
    return stash;
  }
  const range = document.createRange();
  range.setStartBefore(stash.firstChild);
  range.setEndAfter(stash.children[count - 1]);
  return range.extractContents();
}

function rowsToAdd(fill) {
  return fill.stash !== null || fill.next < fill.parts.length;
}

// Adds the next batch after the next paint; a step already due is enough.
// started, count: the batch just added, whose cost sizes the next one.
function nextStep(container, fill, started = null, count = 0) {
  if (fill.step) return;
  fill.step = true;
  afterPaint(() => {
    fill.step = false;
    if (started !== null) {
      const spent = Math.max(1, performance.now() - started);
      fill.batch = Math.min(MAX_BATCH, Math.max(MIN_BATCH, Math.round((count * BATCH_BUDGET_MS) / spent)));
    }
    if (current(container, fill) && !inHiddenSection(container)) addMore(container, fill);
  });
}

function addMore(container, fill) {
  const started = performance.now();
  const from = fill.shown;
  if (fill.stash) {
    const rows = takeFromStash(fill, fill.batch);
    fill.shown += rows.children.length;
    container.append(rows);
  } else {
    const end = Math.min(fill.parts.length, fill.next + fill.batch);
    container.insertAdjacentHTML("beforeend", fill.parts.slice(fill.next, end).join(""));
    fill.shown += end - fill.next;
    fill.next = end;
  }
  fill.added?.(from, fill.shown);
  if (rowsToAdd(fill)) {
    nextStep(container, fill, started, fill.shown - from);
    return;
  }
  // Kept when complete, so that hiding the section can still set rows aside.
  fill.parts = [];
  fill.next = 0;
}

// Marks rows from..to of a list as selected or not, as `isSelected(row)`
// says: rows still to come were made with the selection of their draw. A row
// that states aria-selected keeps it in step.
export function markRows(rows, isSelected, from = 0, to = rows.length) {
  for (let index = from; index < to && index < rows.length; index++) {
    const row = rows[index];
    const selected = isSelected(row);
    row.classList.toggle("is-selected", selected);
    if (row.hasAttribute("aria-selected")) row.setAttribute("aria-selected", String(selected));
  }
}

export function afterPaint(fn) {
  requestAnimationFrame(() => setTimeout(fn, 0));
}
