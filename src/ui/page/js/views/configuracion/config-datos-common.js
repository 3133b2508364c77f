// Small pieces shared by the cards of the data tab.
import { els } from "../../elements.js";
import { setResultLine } from "../../helpers.js";

// The warning line of the scan card; `success` turns it into a success note.
export function setScanWarning(text, success = false) {
  const line = els.scanConfigurationWarning;
  if (!line) return;
  setResultLine(line, text, "error");
  line.classList.toggle("is-success", success === true);
}

export function setLine(element, text, tone = "info") {
  setResultLine(element, text, tone);
}
