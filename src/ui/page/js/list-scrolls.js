// Scrolls, new sizes and the focus moving: what makes the long lists draw
// anew, at the next frame. Nothing waits for scrolls to end to move a list:
// a view at rest stays where the user left it.
// Scrolls the engine makes by key (an animation) are told apart: nothing of
// the page's may stop them, only the user's pointer.
import { roomOf } from "./list-geometry.js";
import { takenByList } from "./list-keys.js";

// A scroll by key has ended when no scroll came for this long (ms) and for
// QUIET_FRAMES frames: on a busy machine frames come slowly, and a wait
// counted in time alone would end while the engine's scroll goes on. The
// engine begins its scroll at the next frame; a key that scrolls nothing
// (Home at the top) is over as soon: the lists keep the row read in place
// again (a new window width right after).
const SCROLL_ENDED = 300;
const QUIET_FRAMES = 3;
// Keys with which the engine scrolls by itself, in an animation: while one
// goes on, no scroll of the list's own may stop it.
const SCROLL_KEYS = new Set(["Home", "End", "PageUp", "PageDown", " "]);
const ARROWS = new Set(["ArrowUp", "ArrowDown"]);

// What the lists do: set by the lists (driveLists).
let lists = { update() {} };

// update(): every list draws what shows.
export function driveLists(update) {
  lists = { update };
}

let frameDue = false;
// The scroll a key started, while it goes on: { until (ms), quiet (frames
// without a scroll), scroller (the box it scrolls) }; null when none does.
let keyScroll = null;
// Whether a frame loop watches for the key's scroll to end.
let watching = false;

export function keyScrolling() {
  return keyScroll !== null;
}

function watchKeyScroll() {
  if (watching) return;
  watching = true;
  const frame = () => {
    if (keyScroll) keyScroll.quiet += 1;
    if (keyScroll && (keyScroll.quiet <= QUIET_FRAMES || performance.now() < keyScroll.until)) requestAnimationFrame(frame);
    else {
      keyScroll = null;
      watching = false;
    }
  };
  requestAnimationFrame(frame);
}

export function updateSoon() {
  if (frameDue) return;
  frameDue = true;
  requestAnimationFrame(() => {
    frameDue = false;
    lists.update();
  });
}

// An End key's scroll goes to where the end was when the key went down:
// while it is on its way, and while the view stays at the end it took it
// to, the lists keep their heights (what they measure anew is taken up
// above what shows), so that this end is the true one. Keys that scroll on
// from it while it is on its way (End, then Up) go from that end too: the
// heights stay kept until the scroll ends, and the view is then where
// those keys took it. Any other input ends it.
let endKey = false;
// Keys pressed since the End key, while its scroll went on.
let keysAfterEnd = false;

// Whether the End key's scroll holds the lists' heights: End was pressed,
// with no other input since but keys scrolling on while its scroll goes
// on; atEnd: whether the view is at its end now.
export function endKeyHolds(atEnd) {
  return endKey && (keyScrolling() || (atEnd && !keysAfterEnd));
}

// Whether the view goes to the end when the end moves: the last key was
// End, and it holds.
export function endKeyLeads(atEnd) {
  return !keysAfterEnd && endKeyHolds(atEnd);
}

// The scroller the page took on to its end, moved while the End key's
// scroll went on. That scroll goes on to the end it set out for: some
// engines keep on to it after the page's own scroll, and would stop short
// of the true end.
let endFollowed = null;

function forgetEndKey() {
  endKey = false;
  keysAfterEnd = false;
  endFollowed = null;
}

// The page took `scroller` on to its end, moved while the End key leads.
export function followedEnd(scroller) {
  if (endKey && !keysAfterEnd) endFollowed = scroller;
}

// A scroll of the End key's own, on its way to an end since moved: the view
// goes on to the end, as the End key asked.
function keepAtEnd(event) {
  const scroller = endFollowed;
  if (!scroller || !keyScroll || !endKey || keysAfterEnd) return;
  if (event.target !== scroller && !(event.target === document && scroller === document.scrollingElement)) return;
  const room = roomOf(scroller);
  if (scroller.scrollTop < room - 0.5) scroller.scrollTop = room;
}

// Space on a button presses it (a status toggle, say, whose answer redraws
// the list at once): the engine scrolls nothing, and the lists must keep
// the row read in place meanwhile as after any other key.
function pressedBySpace(event) {
  return event.key === " " && event.target instanceof Element && event.target.matches("button, summary");
}

// The box a key pressed on `target` scrolls: the nearest that scrolls, else
// the page.
function scrollerOf(target) {
  for (let box = target instanceof Element ? target : null; box && box !== document.body && box !== document.documentElement; box = box.parentElement) {
    const overflow = getComputedStyle(box).overflowY;
    if ((overflow === "auto" || overflow === "scroll") && roomOf(box) > 1) return box;
  }
  return document.scrollingElement;
}

function typesText(target) {
  return target instanceof Element && Boolean(target.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"])'));
}

// Whatever moves a list against the screen: a scroll of the page or of a
// box, a new window size, a change of width, a stand-in coming into sight
// (the list moved within the page); and a row taking the focus, whose
// neighbours then come into the document.
function scrolled(event) {
  updateSoon();
  // A scroll still going on: not ended yet.
  if (keyScroll) {
    keyScroll.until = Math.max(keyScroll.until, performance.now() + SCROLL_ENDED);
    keyScroll.quiet = 0;
    keyScroll.scroller = event.target === document ? document.scrollingElement : event.target;
  }
  keepAtEnd(event);
}

// A pointer pressed (on the scroll bar, say) or a touch while a key's scroll
// goes on: the user takes the view from where it shows. The engine would
// carry its scroll on to where the key sent it, over the user's: Chromium
// takes a press on the scroll bar below a thumb still on its way down for a
// page's step towards the pointer, and then finishes End's scroll at the
// end, the drag ignored. A scroll of the page's own to where the view is
// ends the engine's (an instant one does not).
function takenByPointer() {
  forgetEndKey();
  const scroller = keyScroll?.scroller;
  keyScroll = null;
  if (scroller?.isConnected) scroller.scrollTo({ top: scroller.scrollTop, behavior: "smooth" });
}

addEventListener("scroll", scrolled, { capture: true, passive: true });
addEventListener(
  "keydown",
  (event) => {
    // A list's own keys move the focus from row to row: the engine scrolls nothing.
    const scrolls = SCROLL_KEYS.has(event.key) || ARROWS.has(event.key);
    if (!scrolls || event.altKey || event.metaKey || takenByList(event) || typesText(event.target) || pressedBySpace(event)) {
      // Any other key is the user going on from where the End key took them.
      forgetEndKey();
      return;
    }
    // A key scrolling on from the End key's scroll on its way goes from
    // the end that scroll goes to.
    if (endKey && keyScroll) keysAfterEnd = true;
    else forgetEndKey();
    if (!SCROLL_KEYS.has(event.key)) return;
    keyScroll = { until: performance.now() + SCROLL_ENDED, quiet: 0, scroller: scrollerOf(event.target) };
    watchKeyScroll();
    if (event.key === "End" && !event.shiftKey) {
      endKey = true;
      keysAfterEnd = false;
      endFollowed = null;
    }
  },
  true,
);
// The wheel, a touch or a pointer going elsewhere (the scroll bar too): the
// End key's scroll is over; a pointer or a touch also ends the scroll it
// makes.
addEventListener("wheel", forgetEndKey, { capture: true, passive: true });
for (const type of ["pointerdown", "mousedown", "touchstart"]) addEventListener(type, takenByPointer, { capture: true, passive: true });
addEventListener("resize", updateSoon);
addEventListener("focusin", updateSoon);
