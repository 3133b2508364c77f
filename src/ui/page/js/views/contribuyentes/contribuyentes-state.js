// State of the Contribuyentes view shared by its list and the client detail;
// the client period itself is page-wide (../state.js).
import { choice } from "../../replies.js";

export const clientsView = {
  // The last ClientsResponse, or null.
  list: null,
  // Id (number) of the client whose detail is shown, or null.
  selectedClientId: null,
};

export function resetClientsView() {
  clientsView.list = null;
  clientsView.selectedClientId = null;
}

// The selected client, for the client detail that shows it.
export function selectedClient() {
  return clientsView.selectedClientId;
}

// Changes of the selected client other than clearing it (the user's rows,
// the agenda, an action's own client drawn again).
const clientChoice = choice();

export function selectClient(clientId) {
  clientsView.selectedClientId = clientId;
  clientChoice.set(clientId);
}

// Holds until another client is selected; a reload that leaves the client
// out, or fails, does not end it.
export function clientChoiceClaim() {
  return clientChoice.claim();
}
