// Small pieces shared by the cards of the data tab.
import { els } from "../../elements.js";
import { setResultLine } from "../../helpers.js";
import { fillFields } from "../../replies.js";

// The working-folder note the status poll last wrote into the warning line.
let noteShown = null;

// The fill of the last working-folder load: a field the user changed since
// keeps the user's value, against the status poll's fill as well.
let folderFill = fillFields();

export function beginFolderFill() {
  folderFill = fillFields();
  return folderFill;
}

export function workingFolderFill() {
  return folderFill;
}

// The warning line of the scan card; `success` turns it into a success note.
export function setScanWarning(text, success = false) {
  const line = els.scanConfigurationWarning;
  if (!line) return;
  setResultLine(line, text, "error");
  line.classList.toggle("is-success", success === true);
}

// The poll's note on the working folder takes the line only while it is empty
// or holds the note itself: an action's message or a scan's warnings stay
// until the next action.
export function showWorkingFolderNote(text) {
  const line = els.scanConfigurationWarning;
  if (!line) return;
  const current = line.hidden ? "" : line.textContent;
  if (current !== "" && current !== noteShown) return;
  setScanWarning(text, true);
  noteShown = text;
}

export function setLine(element, text, tone = "info") {
  setResultLine(element, text, tone);
}
