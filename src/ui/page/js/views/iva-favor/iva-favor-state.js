// State of the IVA balances view; all of it starts afresh at each entry into
// the shell.
export const ivaView = {
  // The last IvaFavorResponse, or null.
  response: null,
  // Id (number) of the contributor shown in the workspace, or null.
  selectedContributorId: null,
  // Period key ("YYYY-MM") of the balance shown in the detail, or null.
  selectedSourcePeriod: null,
  showAllContributors: false,
  includeUsedPeriods: false,
  // A declaration choice or a manual decrease in flight (its call and the
  // reload after it): their controls are drawn disabled until it ends.
  selectionPending: false,
  manualPending: false,
};

export function resetIvaView() {
  ivaView.response = null;
  ivaView.selectedContributorId = null;
  ivaView.selectedSourcePeriod = null;
  ivaView.showAllContributors = false;
  ivaView.includeUsedPeriods = false;
}
