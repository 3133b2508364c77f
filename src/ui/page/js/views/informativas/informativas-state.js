// State of the Informativas view; the informative period itself is
// page-wide (../state.js).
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
