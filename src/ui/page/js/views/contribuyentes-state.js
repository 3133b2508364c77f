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

// Runs loads side by side; each answers whether it succeeded and never rejects.
export function settleAll(tasks) {
  return Promise.all(
    tasks.map(async (task) => {
      try {
        return (await task()) !== false;
      } catch (err) {
        console.error(err);
        return false;
      }
    }),
  );
}
