// State of the users tab; it lives as long as the page.
import { itemEdits } from "../../replies.js";

export const usersTab = {
  // The last get_users reply, with entries replaced by set_user_clients replies.
  users: [],
  // Id of the user whose password panel and clients are shown, or null.
  selectedUserId: null,
  // ClientRecords of the client period, active and inactive, by name.
  clients: [],
  // Ids of the clients ticked for the selected user. Kept here rather than
  // read from the boxes: a long list is still being drawn when a save may
  // already be pressed.
  ticked: new Set(),
  // The user's ticks and clears of the boxes shown, by client id as text:
  // those made while a save or a load is on its way outlast its answer.
  tickEdits: itemEdits(),
};

export function selectedUser() {
  return usersTab.users.find((user) => user.id === usersTab.selectedUserId) ?? null;
}
