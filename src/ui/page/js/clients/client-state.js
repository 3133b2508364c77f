// State of the client list (the Contribuyentes view) shared with the client
// detail and the client form: the list, the selected client and the list's
// message line. The client period itself is page-wide (../state.js).
import { els } from "../elements.js";
import { setResultLine } from "../helpers.js";
import { choice, unchanged } from "../replies.js";

export const clientsView = {
  // The last ClientsResponse, or null.
  list: null,
  // Id (number) of the client chosen last: its detail is shown, or asked for.
  selectedClientId: null,
  // Id (number) of the client whose detail is shown, or null: the rows carry
  // its mark. A detail asked for that fails leaves the one shown, and its mark.
  shownClientId: null,
};

export function resetClientsView() {
  clientsView.list = null;
  clientsView.selectedClientId = null;
  clientsView.shownClientId = null;
}

// The id of the client chosen last, or null.
export function selectedClientId() {
  return clientsView.selectedClientId;
}

// Changes of the selected client other than clearing it (the user's rows,
// the agenda, an action's own client drawn again).
const clientChoice = choice();

export function selectClient(clientId) {
  clientsView.selectedClientId = clientId;
  clientChoice.set(clientId);
}

// The client whose detail is now drawn (null: none).
export function showClient(clientId) {
  clientsView.shownClientId = clientId;
}

// Whether a row or item of the page stands for the client whose detail shows.
export function isShownClient(element) {
  return clientsView.shownClientId !== null && Number(element.dataset.clientId) === clientsView.shownClientId;
}

// Holds until another client is selected; a reload that leaves the client
// out, or fails, does not end it.
export function clientChoiceClaim() {
  return clientChoice.claim();
}

// Holds while the selected client stays the one selected now; what an action
// of a client's detail does when it ends belongs to that client's detail.
export function selectionClaim() {
  return unchanged(selectedClientId);
}

// Shows a text in the list's message area (empty hides it).
export function setClientsMessage(text, tone = "info") {
  setResultLine(els.clientsDataMessage, text, tone);
}
