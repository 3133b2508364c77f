// Drawing of the users list, the selected user's password panel and the
// check boxes of the clients that user may see. Both lists may be long: they
// show their first rows at once and the rest over the following frames.
import { els } from "../../elements.js";
import { setShown } from "../../focus.js";
import { escapeHtml, setResultLine, setText } from "../../helpers.js";
import { markRows } from "../../mark-rows.js";
import { fillRows, lazyRows } from "../../progressive.js";
import {
  accessSummary,
  clientOptionText,
  deleteButtonText,
  isAdministratorRole,
  roleLabel,
  selectedRoleText,
} from "./config-usuarios-rules.js";
import { selectedUser, usersTab } from "./config-usuarios-state.js";

// The user whose panels are drawn now, or null.
let shownUserId = null;

export function hideUserPanels() {
  shownUserId = null;
  // The last user deleted: the focus on its panel goes to what stays.
  setShown(els.managedUserPasswordPanel, false);
  setShown(els.userClientsSection, false);
}

function userButton(user) {
  return (
    `<button type="button" class="user-list-item" role="listitem" data-managed-user-id="${escapeHtml(user.id)}">` +
    `<span class="user-list-name"><strong>${escapeHtml(user.username)}</strong> <small>${roleLabel(user.role)}</small></span>` +
    `<small class="user-list-access">${escapeHtml(accessSummary(user))}</small>` +
    `</button>`
  );
}

// The escaped id and text of each client's box, each made when its box is
// first drawn and kept for the load: drawing another user's boxes only
// changes which are ticked, and a long list draws but a few boxes.
let optionLabels = { clients: null, labels: [] };

function clientLabel(i) {
  if (optionLabels.clients !== usersTab.clients) optionLabels = { clients: usersTab.clients, labels: [] };
  const client = usersTab.clients[i];
  optionLabels.labels[i] ??= [escapeHtml(client.id), escapeHtml(clientOptionText(client))];
  return optionLabels.labels[i];
}

function isSelectedUser(button) {
  return button.dataset.managedUserId === String(usersTab.selectedUserId);
}

function drawClientOptions(user, kept) {
  const admin = isAdministratorRole(user.role);
  if (els.userClientsSubmit) els.userClientsSubmit.hidden = admin;
  const area = els.userClientOptions;
  if (!usersTab.clients.length) {
    if (area) fillRows(area, [`<p class="help">No hay contribuyentes registrados.</p>`]);
    return;
  }
  const ticked = new Set(admin ? usersTab.clients.map((client) => client.id) : Array.isArray(user.clientIds) ? user.clientIds : []);
  if (!admin) {
    for (const client of usersTab.clients) {
      const checked = kept.get(String(client.id));
      if (checked === true) ticked.add(client.id);
      else if (checked === false) ticked.delete(client.id);
    }
  }
  usersTab.ticked = ticked;
  if (area) {
    const state = admin ? " checked disabled" : "";
    // A box made later shows the ticks of then.
    const parts = lazyRows(
      usersTab.clients,
      (client, i) => {
        const [id, label] = clientLabel(i);
        return (
          `<label class="choice-option user-client-choice">` +
          `<input type="checkbox" class="user-client-option" data-managed-client-id="${id}"${admin ? state : ticked.has(client.id) ? " checked" : ""}>` +
          `<span>${label}</span></label>`
        );
      },
      (client) => client.id,
    );
    fillRows(area, parts);
  }
  setResultLine(
    els.userClientsMessage,
    admin ? "Los administradores pueden consultar todos los contribuyentes; las casillas no requieren asignación." : "",
    "info",
  );
}

// fields: for a redraw after a load or a save, the fill begun when it left;
// while the same user stays shown, what the user changed since stays, boxes
// drawn or not.
export function selectUser(user, fields = null) {
  const redraw = fields !== null && shownUserId === user.id ? fields : null;
  if (!redraw) usersTab.tickEdits.clear();
  const kept = redraw ? usersTab.tickEdits.since(redraw) : new Map();
  shownUserId = user.id;
  usersTab.selectedUserId = user.id;
  if (els.managedUserPasswordPanel) els.managedUserPasswordPanel.hidden = false;
  if (els.userClientsSection) els.userClientsSection.hidden = false;
  setText(els.selectedUserName, String(user.username ?? ""));
  setText(els.userClientsSelectedName, String(user.username ?? ""));
  setText(els.selectedUserRole, selectedRoleText(user.role));
  setText(els.userDeleteSubmit, deleteButtonText(user.role));
  for (const field of [els.userNewPassword, els.userConfirmPassword]) {
    if (field && !redraw?.changed(field)) field.value = "";
  }
  setResultLine(els.userPasswordMessage, "", "info");
  const list = els.usersList;
  if (list) markRows([...list.querySelectorAll(".user-list-item.is-selected"), ...list.querySelectorAll(`[data-managed-user-id="${CSS.escape(String(user.id))}"]`)], isSelectedUser);
  drawClientOptions(user, kept);
}

// The list alone; rows added in later frames take the selection of then.
export function drawUserList() {
  const list = els.usersList;
  if (!list) return;
  const chosen = (user) => String(user.id) === String(usersTab.selectedUserId);
  fillRows(list, lazyRows(usersTab.users, userButton, (user) => user.id, chosen), (rows) => markRows(rows, isSelectedUser));
}

// fields: the fill begun when the load left.
export function drawUsers(fields) {
  const users = usersTab.users;
  if (!users.length) {
    if (els.usersList) fillRows(els.usersList, []);
    setResultLine(els.usersListMessage, "No hay usuarios registrados.", "info");
    hideUserPanels();
    return;
  }
  setResultLine(els.usersListMessage, "", "info");
  usersTab.selectedUserId = (selectedUser() ?? users[0]).id;
  drawUserList();
  selectUser(selectedUser(), fields);
}
