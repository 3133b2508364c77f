// What the focus properties of both engines share: the steps a user takes in
// a list (a pick, a reload that no longer holds the focused row, a pick
// answered after the user moved on), the measures taken in the page, and
// the judgement whether the page moved by itself.
//
// The steps act through `user`, which each engine gives:
//   press(key)          a key by its DOM name ("ArrowDown", "Enter", " ")
//   settled()           every answer asked for is in and drawn
//   inPage(fn, arg)     runs fn(arg) in the page (fn is sent as its text)
//   reload()            the list's load runs again, the focus left where it is
//   gone(selector)      waits until nothing matches the selector
//   held()              the next answer the list's pick asks for waits:
//                       { arrived (a promise), release() }
// A step is { name, weight, moves (it may scroll the page), away (the focus
// may end out of sight, brought back by the next key), run(draw) → the
// slack of a row removed in sight, or nothing }.

// ——— measures, run in the page ———

// Where the focus is: on the document, inside `selector`, in sight (inside
// the window and every box that scrolls it), and its box.
export function focusPlaceInPage(selector) {
  const element = document.activeElement;
  const onDocument = !element || element === document.body || element === document.documentElement;
  if (onDocument) return { onDocument };
  const edges = element.getBoundingClientRect();
  let [top, bottom, left, right] = [0, innerHeight, 0, innerWidth];
  for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
    if (getComputedStyle(box).overflowY === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
    const b = box.getBoundingClientRect();
    [top, bottom] = [Math.max(top, b.top + box.clientTop), Math.min(bottom, b.top + box.clientTop + box.clientHeight)];
    [left, right] = [Math.max(left, b.left), Math.min(right, b.right)];
  }
  const data = element.dataset;
  return {
    onDocument,
    inList: Boolean(document.querySelector(selector)?.contains(element)),
    inSight: edges.height > 0 && edges.bottom > top && edges.top < bottom && edges.right > left && edges.left < right,
    box: { top: edges.top, left: edges.left, bottom: edges.bottom, right: edges.right, windowWidth: innerWidth, windowHeight: innerHeight },
    what: `${element.tagName.toLowerCase()}.${element.className} ${
      data.clientId ?? data.date ?? data.pendingTaskId ?? data.declarationId ?? data.informativeClientId ?? data.ivaClientId ?? data.managedUserId ?? ""
    }`,
  };
}

// The screen top of each row in sight, by its key: a row that stays in the
// list and in sight keeps its place unless the user moved. In sight: inside
// the window and every box that scrolls the row; a list that scrolls by
// itself hides the rows past its own edges, wherever the window is.
export function rowsOnScreenInPage([selector, name]) {
  const tops = {};
  const sights = new Map();
  const sightOf = (parent) => {
    let [top, bottom] = [0, innerHeight];
    for (let box = parent; box && box !== document.body; box = box.parentElement) {
      if (getComputedStyle(box).overflowY === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
      const b = box.getBoundingClientRect();
      [top, bottom] = [Math.max(top, b.top + box.clientTop), Math.min(bottom, b.top + box.clientTop + box.clientHeight)];
    }
    return [top, bottom];
  };
  for (const row of document.querySelectorAll(selector)) {
    if (!sights.has(row.parentElement)) sights.set(row.parentElement, sightOf(row.parentElement));
    const [top, bottom] = sights.get(row.parentElement);
    const edges = row.getBoundingClientRect();
    if (edges.height > 0 && edges.bottom > top && edges.top < bottom) tops[row.getAttribute(name)] = Math.round(edges.top);
  }
  return tops;
}

// The focused row's key (attribute `name`, a number) and the room it takes
// in its list, from its top to the next row's below it (gaps between rows
// count): what the rows below move up by when it goes. In a grid the rows
// after it on its line move along it, and those of the next line move up
// by that line's room. The last row before something else (a group's
// label, the list's end) takes its own height and the gap above it, which
// go with it; the gap below belongs to what follows.
export function focusedRowInPage(name) {
  const row = document.activeElement?.closest?.(`[${name}]`);
  if (!row) return [NaN, 0];
  const edges = row.getBoundingClientRect();
  const drawn = (element) => element.getClientRects().length > 0;
  let next = row.nextElementSibling;
  while (next && (!drawn(next) || (next.hasAttribute(name) && Math.abs(next.getBoundingClientRect().top - edges.top) <= 1))) next = next.nextElementSibling;
  if (next?.hasAttribute(name)) return [Number(row.getAttribute(name)), Math.round(next.getBoundingClientRect().top - edges.top)];
  let before = row.previousElementSibling;
  while (before && !drawn(before)) before = before.previousElementSibling;
  const above = before?.getBoundingClientRect().bottom;
  const room = above !== undefined && above <= edges.top + 1 ? Math.max(edges.height, edges.bottom - above) : edges.height;
  return [Number(row.getAttribute(name)), Math.round(room)];
}

// Whether a box that scrolls the list (the page among them) is at its end.
export function atScrollEndInPage(selector) {
  for (let box = document.querySelector(selector)?.parentElement; box; box = box.parentElement) {
    const scroller = box === document.body || box === document.documentElement ? document.scrollingElement : box;
    if (scroller.scrollHeight > scroller.clientHeight + 1 && scroller.scrollTop >= scroller.scrollHeight - scroller.clientHeight - 1) return true;
  }
  return false;
}

// The scroll positions of every box that scrolls, for messages.
export function scrollsInPage() {
  return [document.scrollingElement, ...document.querySelectorAll("*")]
    .filter((element) => element.scrollHeight > element.clientHeight + 1)
    .map((element) => Math.round(element.scrollTop))
    .join(",");
}

export function focusOnInPage(selector) {
  return document.activeElement?.matches?.(selector) ?? false;
}

// ——— the judgement ———

// slack: the height of a row removed in sight. The rows below it close the
// gap (they move up by that much); near the end of the document the engine
// takes the view up by what the document lost below it, up to that height,
// and every row comes down by that part: one shift c for the rows above, c -
// slack for those below, 0 <= c <= slack. clamped: the view ended the step
// at the end of a box that scrolls the list, where the engine takes it up by
// whatever the document lost below it (a detail emptied, say): there c may be
// any amount down. Anything else moved by itself. Answers the rows moved.
export function movedRows(before, after, slack = 0, clamped = false) {
  const keys = Object.keys(before).filter((key) => key in after);
  const shifts = keys.map((key) => after[key] - before[key]);
  const near = (a, b) => Math.abs(a - b) <= 1;
  const fits = (c) => c >= -1 && (clamped || c <= slack + 1) && shifts.every((s) => near(s, c) || near(s, c - slack));
  if (fits(0) || shifts.some((s) => fits(s) || fits(s + slack))) return [];
  return keys.filter((key, i) => !near(shifts[i], 0)).map((key) => `${key}: ${before[key]} → ${after[key]}`);
}

// ——— the steps ———

const named = (key) => (key === " " ? "Space" : key);

// A pick whose answer comes into sight: the page moves to it, and the
// focused row may leave the window until the next key. done: waits for
// what the pick shows, where it shows something.
export function pickChoice(user, key, { weight = 2, done = async () => {} } = {}) {
  return {
    name: named(key),
    weight,
    moves: true,
    away: true,
    run: async () => {
      await user.press(key);
      await user.settled();
      await done();
    },
  };
}

// A reload after drop(key) took the focused row (attribute `attribute` of
// the rows `rows`) out of the data, answering whether it did; `before` runs
// first. The rows below close up by the row's room, and nothing else moves.
export function reloadWithout(user, { name = "reload without the focused row", rows, attribute, drop, before = async () => {} }) {
  return {
    name,
    weight: 1,
    moves: false,
    run: async () => {
      const [id, slack] = await user.inPage(focusedRowInPage, attribute);
      const dropped = Number.isFinite(id) && drop(id);
      await before();
      await user.reload();
      if (dropped) await user.gone(`${rows}[${attribute}="${id}"]`);
      await user.settled();
      return slack;
    },
  };
}

// A pick by `key` whose answer the backend holds until the user has pressed
// one of `then` (drawn): the answer drawn after it leaves the rows in sight
// where the user's key put them (but for the acted row's own room, where
// the answer moves that row elsewhere in the list). rows: [selector,
// attribute] of the list's rows; list: the list. done(): waits for what
// the answer shows.
// on: what the focus must be on for the key to pick (elsewhere the step
// does nothing).
export function latePick(user, { key = "Enter", then = ["ArrowDown", "ArrowUp"], rows, list, on, done = async () => {} }) {
  return {
    name: `${named(key)}, then a key, then the answer`,
    weight: 2,
    moves: true,
    run: async (draw) => {
      if (!(await user.inPage(focusOnInPage, on))) return;
      const [acted, slack] = await user.inPage(focusedRowInPage, rows[1]);
      const held = user.held();
      await user.press(key);
      await held.arrived;
      await user.press(draw.pick(then));
      await user.settled();
      // A key that left the focus where it was (Up on the first row) did
      // not move on: the answer may bring the focused row into sight.
      const [now] = await user.inPage(focusedRowInPage, rows[1]);
      const before = await user.inPage(rowsOnScreenInPage, rows);
      held.release();
      await done();
      await user.settled();
      if (now === acted) return;
      // The acted row itself may go elsewhere (a task to the other group).
      delete before[String(acted)];
      const after = await user.inPage(rowsOnScreenInPage, rows);
      // Every row in sight gone from it: the page went elsewhere.
      const kept = Object.keys(before).filter((row) => row in after);
      if (Object.keys(before).length && !kept.length) throw new Error(`an answer drawn after the user moved on took the page away from the list's rows ${Object.keys(before).join(", ")}`);
      const moved = movedRows(before, after, slack, await user.inPage(atScrollEndInPage, list));
      if (moved.length) throw new Error(`an answer drawn after the user moved on moved the page: ${moved.join(", ")}`);
    },
  };
}

// The declaration id of the status toggle in the focused obligation row.
function focusedToggleInPage() {
  return document.activeElement?.closest?.(".detail-obligation-row")?.querySelector("[data-declaration-id]")?.dataset.declarationId ?? null;
}

// Whether the toggle of declaration `id` is drawn again, enabled, with a
// target other than `target`: its status changed and the detail redrawn.
function toggleChangedInPage([id, target]) {
  const toggle = document.querySelector(`.detail-obligation-status-button[data-declaration-id="${id}"]`);
  return Boolean(toggle && !toggle.disabled && toggle.dataset.declarationStatus !== target);
}

function toggleTargetInPage(id) {
  return document.querySelector(`.detail-obligation-status-button[data-declaration-id="${id}"]`)?.dataset.declarationStatus ?? null;
}

// "toggle", "row" (the focus on the toggle of declaration `id`, or on its
// row), or what holds the focus instead.
function focusOnToggleInPage(id) {
  const element = document.activeElement;
  if (element?.dataset?.declarationId === id) return "toggle";
  if (element?.matches?.(".detail-obligation-row") && element.querySelector(`[data-declaration-id="${id}"]`)) return "row";
  return `${element?.tagName} ${element?.className}`;
}

// Enter or Space on the status toggle of a client's obligation: the status
// changes, the detail is drawn again after the reloads, and the focus is on
// the same toggle (or its row) without the page moving. user.until(fn, arg)
// waits until fn(arg) holds in the page.
export function statusToggle(user, key) {
  return {
    name: `${named(key)} on the status toggle`,
    weight: 3,
    moves: false,
    run: async () => {
      const id = await user.inPage(focusedToggleInPage);
      if (!id) return;
      const target = await user.inPage(toggleTargetInPage, id);
      await user.press(key);
      await user.until(toggleChangedInPage, [id, target]);
      await user.settled();
      const where = await user.inPage(focusOnToggleInPage, id);
      if (where !== "toggle" && where !== "row") throw new Error(`the focus left the toggle of declaration ${id} for ${where}`);
    },
  };
}

// The focused task: its id, whether it is completed, and whether its row
// holds an enabled "Archivar".
function focusedTaskInPage() {
  const row = document.activeElement?.closest?.("[data-pending-task-row]");
  if (!row) return null;
  const toggle = row.querySelector(".pending-task-toggle");
  return {
    id: row.getAttribute("data-pending-task-row"),
    completed: Boolean(toggle?.checked && !toggle.disabled && row.querySelector(".pending-task-archive:not(:disabled)")),
  };
}

function taskCompletedInPage(id) {
  const row = document.querySelector(`#pending-active-list [data-pending-task-row="${id}"]`);
  return Boolean(row?.querySelector(".pending-task-archive:not(:disabled)") && !row.querySelector(".pending-task-toggle:disabled"));
}

function onArchiveInPage(id) {
  return document.activeElement?.matches?.(`.pending-task-archive[data-pending-task-id="${id}"]`) ?? false;
}

// "Archivar" of the focused task, by the keys: a task still open is first
// marked completed (Space; it moves to the completed group, the focus with
// it, and the page may move to show it), then Tab goes from its box to its
// "Archivar" and Enter archives it: the reload no longer holds it, and the
// focus goes to the nearest row without the page moving. rows, attribute:
// the task rows, as reloadWithout takes them.
export function archiveTask(user, { rows, attribute }) {
  const step = {
    name: "Archivar",
    weight: 2,
    moves: false,
    run: async () => {
      const task = await user.inPage(focusedTaskInPage);
      step.moves = false;
      if (!task) return;
      if (!task.completed) {
        step.moves = true;
        await user.press(" ");
        await user.until(taskCompletedInPage, task.id);
        await user.settled();
      }
      if (!(await user.inPage(onArchiveInPage, task.id))) await user.press("Tab");
      if (!(await user.inPage(onArchiveInPage, task.id))) throw new Error(`Tab from the box of task ${task.id} did not reach its "Archivar"`);
      const [, slack] = await user.inPage(focusedRowInPage, attribute);
      await user.press("Enter");
      await user.gone(`${rows}[${attribute}="${task.id}"]`);
      await user.settled();
      return slack;
    },
  };
  return step;
}
