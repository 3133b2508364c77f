// Scrolls, new sizes and the focus moving: what makes the long lists draw
// anew, at the next frame; and when scrolls end, what makes them settle.
// Scrolls the engine makes by key (an animation) are told apart: nothing may
// stop them.
import { takenByList } from "./list-keys.js";

// A scroll has ended when no scroll came for this long (ms).
const SCROLL_ENDED = 300;
// Keys with which the engine scrolls by itself, in an animation: while one
// goes on, no scroll of the list's own may stop it.
const SCROLL_KEYS = new Set(["Home", "End", "PageUp", "PageDown", " "]);
const KEY_SCROLL = 1000;

// What the lists do: set by the lists (driveLists).
let lists = { update() {}, settle() {} };

// update(): every list draws what shows; settle(): every list lies where it
// is counted, once scrolls end.
export function driveLists(update, settle) {
  lists = { update, settle };
}

let frameDue = false;
let endTimer = 0;
let keyScrollUntil = 0;

export function keyScrolling() {
  return performance.now() < keyScrollUntil;
}

export function updateSoon() {
  if (frameDue) return;
  frameDue = true;
  requestAnimationFrame(() => {
    frameDue = false;
    lists.update();
  });
}

// Whatever moves a list against the screen: a scroll of the page or of a
// box, a new window size, a change of width, a stand-in coming into sight
// (the list moved within the page); and a row taking the focus, whose
// neighbours then come into the document.
// Once scrolls end, the lists whose stand-ins took up heights counted wrong
// lie where they are counted again: their rows stay where they show, the
// scroll position takes the difference, and no scroll is on its way.
export function settleWhenScrollsEnd() {
  clearTimeout(endTimer);
  endTimer = setTimeout(() => {
    endTimer = 0;
    if (keyScrolling()) settleWhenScrollsEnd();
    else lists.settle();
  }, SCROLL_ENDED);
}

// An End key scrolls to where the end was when the key went down; rows
// drawn on the way that turn out taller than counted move the end further
// down, and the scroll would stop short of it. Once that scroll has ended,
// it is taken on to the end, unless the user went elsewhere meanwhile; the
// rows drawn at the end may again be taller than counted, so it is taken on
// again, a few times at most.
// endKey: { scroller, timer, follows } while an End key's scroll is on its way.
let endKey = null;
const END_FOLLOWS = 4;

function forgetEndKey() {
  if (endKey) clearTimeout(endKey.timer);
  endKey = null;
}

function followEndKeySoon(scroller) {
  if (!endKey) return;
  if (scroller) endKey.scroller = scroller;
  clearTimeout(endKey.timer);
  endKey.timer = setTimeout(() => {
    const box = endKey?.scroller;
    const short = box?.isConnected && box.scrollHeight - box.clientHeight - box.scrollTop > 1;
    if (!short || ++endKey.follows > END_FOLLOWS) {
      forgetEndKey();
      return;
    }
    box.scrollTop = box.scrollHeight;
    followEndKeySoon(box);
  }, SCROLL_ENDED);
}

function typesText(target) {
  return target instanceof Element && Boolean(target.closest('input, textarea, select, [contenteditable]:not([contenteditable="false"])'));
}

function scrolled(event) {
  if (endKey) followEndKeySoon(event.target === document ? document.scrollingElement : event.target);
  updateSoon();
  // A scroll still going on: not ended yet.
  if (endTimer) settleWhenScrollsEnd();
  if (keyScrolling()) keyScrollUntil = Math.max(keyScrollUntil, performance.now() + SCROLL_ENDED);
}

addEventListener("scroll", scrolled, { capture: true, passive: true });
addEventListener(
  "keydown",
  (event) => {
    // Any key is the user going on from where the End key took them: its
    // scroll is over, and none of the page's own follows it.
    forgetEndKey();
    // A list's own keys move the focus from row to row: the engine scrolls nothing.
    if (!SCROLL_KEYS.has(event.key) || event.altKey || event.metaKey || takenByList(event)) return;
    keyScrollUntil = performance.now() + KEY_SCROLL;
    if (event.key === "End" && !event.shiftKey && !typesText(event.target)) {
      endKey = { scroller: null, timer: 0, follows: 0 };
      followEndKeySoon(null);
    }
  },
  true,
);
// The wheel, a touch or a pointer going elsewhere (the scroll bar too): the
// End key's scroll is over.
for (const type of ["wheel", "pointerdown", "mousedown", "touchstart"]) addEventListener(type, forgetEndKey, { capture: true, passive: true });
addEventListener("resize", updateSoon);
addEventListener("focusin", updateSoon);
