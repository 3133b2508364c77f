// State of the Informativas view and its message line; the informative
// period itself is page-wide (../../state.js).
import { els } from "../../elements.js";
import { setResultLine } from "../../helpers.js";

export const informativesView = {
  // The last InformativeClientsResponse, or null.
  response: null,
  // Id (number) of the client whose informative detail is shown, or null.
  selectedClientId: null,
};

export function resetInformativesView() {
  informativesView.response = null;
  informativesView.selectedClientId = null;
}

// Shows a text in the view's message area (empty hides it).
export function setInformativeDataMessage(text, tone = "info") {
  setResultLine(els.informativeDataMessage, text, tone);
}
