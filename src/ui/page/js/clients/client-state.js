// State of the Contribuyentes view shared by its list and the client detail;
// the client period itself is page-wide (../state.js).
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

export function selectClient(clientId) {
  clientsView.selectedClientId = clientId;
}
