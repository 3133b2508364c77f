// State of the users tab; it lives as long as the page.
export const usersTab = {
  // The last get_users reply, with entries replaced by set_user_clients replies.
  users: [],
  // Id of the user whose password panel and clients are shown, or null.
  selectedUserId: null,
  // ClientRecords of the client period, active and inactive, by name.
  clients: [],
  // Bumped by every load; only the newest answer is drawn.
  loadTurn: 0,
};

export function selectedUser() {
  return usersTab.users.find((user) => user.id === usersTab.selectedUserId) ?? null;
}
