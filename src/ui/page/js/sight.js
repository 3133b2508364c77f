// A pick brings what it picked into sight: the detail, agenda or card that
// shows it, its heading and first line at least, once drawn, whichever
// request that draw answers (a list's reload may take the place of the
// pick's own request). A box that scrolls the item by itself starts at its
// top for each new item: the place read in the last one means nothing in
// the next, and kept, it showed the middle of the new one with its heading
// far above the box.
//
// A user who scrolls, presses a key or clicks before the draw has moved on:
// the item is drawn where it is, and the page stays where the user took it.
const MOVED_ON = ["keydown", "wheel", "pointerdown", "touchstart"];
// Room (px) left above what a pick brings up: a heading at the very edge
// reads as cut.
const ROOM = 12;

// The boxes around `element` that clip it, the window last.
function clippers(element) {
  const boxes = [];
  for (let box = element.parentElement; box && box !== document.body; box = box.parentElement) {
    const overflow = getComputedStyle(box).overflowY;
    if (overflow === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
    boxes.push(box);
  }
  return boxes;
}

// Where `element` can show now ({ top, bottom } on screen), and how high
// the most it can show at once is, wherever the page is scrolled.
export function sightOf(element) {
  let top = 0;
  let bottom = innerHeight;
  let room = innerHeight;
  for (const box of clippers(element)) {
    const edges = box.getBoundingClientRect();
    top = Math.max(top, edges.top + box.clientTop);
    bottom = Math.min(bottom, edges.top + box.clientTop + box.clientHeight);
    room = Math.min(room, box.clientHeight);
  }
  return { top, bottom, room };
}

function laidOut(element) {
  return Boolean(element?.isConnected) && element.getClientRects().length > 0;
}

// spans: [[first, last], …] in the order they are wanted, each what shows
// from the top of the first span's `first` to the bottom of its own `last`
// (a heading and its first line). Nothing moves while the first span shows,
// with each next one that fits beside it. Otherwise the first span's top
// goes to the top of what shows, as much of the item as fits below it:
// below a list, the item comes up; beside it, it stays where it is.
function reveal(spans) {
  const parts = spans.filter(([first, last]) => laidOut(first) && laidOut(last));
  if (!parts.length) return;
  const start = parts[0][0];
  const view = sightOf(start);
  const top = start.getBoundingClientRect().top;
  let end = null;
  for (const [, last] of parts) {
    const bottom = last.getBoundingClientRect().bottom;
    if (bottom - top > view.room) break;
    end = { last, bottom };
  }
  if (end && top >= view.top && end.bottom <= view.bottom) return;
  const margin = start.style.scrollMarginTop;
  start.style.scrollMarginTop = `${ROOM}px`;
  start.scrollIntoView({ block: "start" });
  start.style.scrollMarginTop = margin;
}

// spans(): the spans of what shows the item drawn (see reveal). box(): the
// element that scrolls the item by itself, when there is one.
export function sightOnDraw(spans, { box = () => null } = {}) {
  let wanted = null;
  let since = 0;
  // The item drawn last (undefined: none yet).
  let shown;
  const movedOn = (event) => {
    // The key or click that made the pick is not a move past it.
    if (event.timeStamp > since) drop();
  };
  const watch = (on) => {
    for (const type of MOVED_ON) {
      if (on) window.addEventListener(type, movedOn, { capture: true, passive: true });
      else window.removeEventListener(type, movedOn, { capture: true });
    }
  };
  const drop = () => {
    if (wanted !== null) watch(false);
    wanted = null;
  };
  const want = (id) => {
    if (wanted === null) watch(true);
    wanted = id;
    since = performance.now();
  };
  // Item `id` has been drawn (null: none, an empty state).
  const drawn = (id) => {
    if (id !== shown) {
      shown = id;
      const scroller = box();
      if (scroller) scroller.scrollTop = 0;
    }
    if (wanted === null || wanted !== id) return;
    drop();
    reveal(spans());
  };
  return {
    // The user picked item `id`: its draw, when it comes, shows it.
    want,
    drop,
    drawn,
    // A pick drawn at once, from what the page holds.
    picked(id, draw) {
      want(id);
      draw();
      drawn(id);
    },
  };
}
