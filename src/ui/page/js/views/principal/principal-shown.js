// The Principal view draws while it shows. What changes while another view
// shows (a load started from there, the shared open tasks) is drawn once,
// when the view is shown again, not in the other view's time.
import { drawWhenShown as drawWhenSectionShown } from "../../sections.js";

let section = null;
let redrawAll = () => {};

// draw() now when the view shows; else the whole view when it is shown.
export function drawWhenShown(draw) {
  if (section) drawWhenSectionShown(section, "whole view", section.hidden ? redrawAll : draw);
  else draw();
}

// Called once the document has loaded; redrawAll() draws the whole view
// from its state.
export function watchShowing(element, whole) {
  section = element ?? null;
  redrawAll = whole;
}
