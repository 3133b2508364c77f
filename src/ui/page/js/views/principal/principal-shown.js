// The Principal view draws while it shows. What changes while another view
// shows (a load started from there, the shared open tasks) is drawn once,
// when the view is shown again, not in the other view's time.
import { onSectionShown } from "../../progressive.js";

let section = null;
let stale = false;

function isShown() {
  return !section || !section.hidden;
}

// draw() now when the view shows; else the whole view when it is shown.
export function drawWhenShown(draw) {
  if (isShown()) draw();
  else stale = true;
}

// Called once the document has loaded; redrawAll() draws the whole view
// from its state.
export function watchShowing(element, redrawAll) {
  section = element ?? null;
  if (!section) return;
  onSectionShown(section, () => {
    if (!stale) return;
    stale = false;
    redrawAll();
  });
}
