// Scrolls, new sizes and the focus moving: what makes the long lists draw
// anew, at the next frame. Nothing waits for scrolls to end to move a list:
// a view at rest stays where the user left it.
// Scrolls the engine makes by key (an animation) are told apart: nothing may
// stop them.
import { takenByList } from "./list-keys.js";

// A scroll by key has ended when no scroll came for this long (ms) and for
// QUIET_FRAMES frames: on a busy machine frames come slowly, and a wait
// counted in time alone would end while the engine's scroll goes on.
const SCROLL_ENDED = 300;
const QUIET_FRAMES = 3;
// Keys with which the engine scrolls by itself, in an animation: while one
// goes on, no scroll of the list's own may stop it.
const SCROLL_KEYS = new Set(["Home", "End", "PageUp", "PageDown", " "]);
const KEY_SCROLL = 1000;

// What the lists do: set by the lists (driveLists).
let lists = { update() {} };

// update(): every list draws what shows.
export function driveLists(update) {
  lists = { update };
}

let frameDue = false;
// The scroll a key started, while it goes on: { until (ms), quiet (frames
// without a scroll) }; null when none does.
let keyScroll = null;

export function keyScrolling() {
  return keyScroll !== null;
}

function watchKeyScroll() {
  const frame = () => {
    if (!keyScroll) return;
    keyScroll.quiet += 1;
    if (keyScroll.quiet > QUIET_FRAMES && performance.now() >= keyScroll.until) keyScroll = null;
    else requestAnimationFrame(frame);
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
// above what shows), so that this end is the true one. Any other input
// ends it.
let endKey = false;

// Whether the last key the user pressed was End, with no input since;
// atEnd: whether the view is at its end now.
export function endKeyHolds(atEnd) {
  return endKey && (atEnd || keyScrolling());
}

function forgetEndKey() {
  endKey = false;
}

function typesText(target) {
  return target instanceof Element && Boolean(target.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"])'));
}

// Whatever moves a list against the screen: a scroll of the page or of a
// box, a new window size, a change of width, a stand-in coming into sight
// (the list moved within the page); and a row taking the focus, whose
// neighbours then come into the document.
function scrolled() {
  updateSoon();
  // A scroll still going on: not ended yet.
  if (keyScroll) {
    keyScroll.until = Math.max(keyScroll.until, performance.now() + SCROLL_ENDED);
    keyScroll.quiet = 0;
  }
}

addEventListener("scroll", scrolled, { capture: true, passive: true });
addEventListener(
  "keydown",
  (event) => {
    // Any key is the user going on from where the End key took them.
    forgetEndKey();
    // A list's own keys move the focus from row to row: the engine scrolls nothing.
    if (!SCROLL_KEYS.has(event.key) || event.altKey || event.metaKey || takenByList(event)) return;
    const watched = keyScroll !== null;
    keyScroll = { until: performance.now() + KEY_SCROLL, quiet: 0 };
    if (!watched) watchKeyScroll();
    if (event.key === "End" && !event.shiftKey && !typesText(event.target)) endKey = true;
  },
  true,
);
// The wheel, a touch or a pointer going elsewhere (the scroll bar too): the
// End key's scroll is over.
for (const type of ["wheel", "pointerdown", "mousedown", "touchstart"]) addEventListener(type, forgetEndKey, { capture: true, passive: true });
addEventListener("resize", updateSoon);
addEventListener("focusin", updateSoon);
