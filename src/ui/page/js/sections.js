// Sections (views, tab panels, lists) shown and hidden: what is drawn in a
// hidden one waits until it shows.
import { updateListsIn } from "./progressive.js";

const hiddenSections = new Set();
// section → the draws left while it was hidden, by what each draws.
const drawsLeft = new Map();

// Hides or shows a section (a view, a tab panel, a list); its long lists
// draw what shows of them as it shows.
export function setSectionShown(section, shown) {
  if (!section) return;
  section.hidden = !shown;
  const left = shown ? drawsLeft.get(section) : undefined;
  if (left) {
    drawsLeft.delete(section);
    for (const draw of left.values()) draw();
  }
  if (shown !== hiddenSections.has(section)) return;
  if (!shown) {
    hiddenSections.add(section);
    return;
  }
  hiddenSections.delete(section);
  updateListsIn(section);
}

// Runs draw() now while `section` shows; while it is hidden, keeps it for
// when setSectionShown shows it, in place of the draw kept before for the
// same `what`: what changes while another view shows is drawn once, when it
// can be seen, not in the other view's time.
export function drawWhenShown(section, what, draw) {
  if (section?.hidden) {
    if (!drawsLeft.has(section)) drawsLeft.set(section, new Map());
    drawsLeft.get(section).set(what, draw);
    return;
  }
  drawsLeft.get(section)?.delete(what);
  draw();
}
