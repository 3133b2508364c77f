// State of the IVA balances view; all of it starts afresh at each entry into
// the shell.
export const ivaView = {
  // The last IvaFavorResponse, or null.
  response: null,
  // Id (number) of the contributor shown in the workspace, or null.
  selectedContributorId: null,
  // Filing id (number) of the balance shown in the detail, or null.
  selectedFilingId: null,
  showAllContributors: false,
  includeUsedPeriods: false,
  // A declaration choice in flight (its call and the reload after it): the
  // lists are drawn disabled until it ends.
  selectionPending: false,
  // What the user typed into the manual decrease form of each balance, by
  // filing id: { date, concept, amount, status, isError }. Every redraw
  // draws the form from here, so a search or a reload loses nothing.
  manualDrafts: new Map(),
  // The filing id of a manual decrease in flight, or of one saved whose
  // reload has not yet succeeded; every form is drawn disabled meanwhile,
  // so the same decrease cannot go out twice.
  manualBusy: null,
  manualSaved: false,
};

export function resetIvaView() {
  ivaView.response = null;
  ivaView.selectedContributorId = null;
  ivaView.selectedFilingId = null;
  ivaView.showAllContributors = false;
  ivaView.includeUsedPeriods = false;
  ivaView.manualDrafts.clear();
}
