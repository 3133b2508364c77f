// Where a long list shows: the part of the window it can show in, and the
// box that scrolls it.

// The part of the window where the list can show (inside every box that
// clips it, the list itself included), and the box that scrolls it. A box
// whose content fits clips nothing: the list inside it is all it holds. A
// box the page has scrolled out of the window answers its own part: what it
// shows of its list stays drawn, rather than the rows that would lie at the
// window's edge.
export function viewOf(container) {
  let top = 0;
  let bottom = innerHeight;
  let scroller = null;
  let own = null;
  for (let box = container; box && box !== document.body; box = box.parentElement) {
    const overflow = getComputedStyle(box).overflowY;
    if (overflow === "visible" || box.scrollHeight <= box.clientHeight + 1) continue;
    const edges = box.getBoundingClientRect();
    top = Math.max(top, edges.top + box.clientTop);
    bottom = Math.min(bottom, edges.top + box.clientTop + box.clientHeight);
    if (!scroller && overflow !== "hidden" && overflow !== "clip") {
      scroller = box;
      own = { top: edges.top + box.clientTop, bottom: edges.top + box.clientTop + box.clientHeight };
    }
  }
  if (own && bottom <= top) return { ...own, scroller };
  return { top, bottom, scroller: scroller ?? document.scrollingElement };
}

export function roomOf(scroller) {
  return scroller.scrollHeight - scroller.clientHeight;
}

export function atEnd(scroller) {
  const room = roomOf(scroller);
  return room > 1 && scroller.scrollTop >= room - 1;
}
