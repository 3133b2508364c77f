// Drawing of the users list, the selected user's password panel and the
// check boxes of the clients that user may see.
import { els } from "../../elements.js";
import { escapeHtml, setResultLine, setText } from "../../helpers.js";
import {
  accessSummary,
  clientOptionText,
  deleteButtonText,
  isAdministratorRole,
  roleLabel,
  selectedRoleText,
} from "./config-usuarios-rules.js";
import { selectedUser, usersTab } from "./config-usuarios-state.js";

export function hideUserPanels() {
  if (els.managedUserPasswordPanel) els.managedUserPasswordPanel.hidden = true;
  if (els.userClientsSection) els.userClientsSection.hidden = true;
}

function userButton(user) {
  const selected = user.id === usersTab.selectedUserId;
  return (
    `<button type="button" class="user-list-item${selected ? " is-selected" : ""}" role="listitem" data-managed-user-id="${escapeHtml(user.id)}">` +
    `<span class="user-list-name"><strong>${escapeHtml(user.username)}</strong> <small>${roleLabel(user.role)}</small></span>` +
    `<small class="user-list-access">${escapeHtml(accessSummary(user))}</small>` +
    `</button>`
  );
}

function drawClientOptions(user) {
  const admin = isAdministratorRole(user.role);
  if (els.userClientsSubmit) els.userClientsSubmit.hidden = admin;
  const area = els.userClientOptions;
  if (!usersTab.clients.length) {
    if (area) area.innerHTML = `<p class="help">No hay contribuyentes registrados.</p>`;
    return;
  }
  const assigned = new Set(Array.isArray(user.clientIds) ? user.clientIds : []);
  if (area) {
    area.innerHTML = usersTab.clients
      .map((client) => {
        const ticked = admin || assigned.has(client.id);
        return (
          `<label class="choice-option user-client-choice">` +
          `<input type="checkbox" class="user-client-option" data-managed-client-id="${escapeHtml(client.id)}"${ticked ? " checked" : ""}${admin ? " disabled" : ""}>` +
          `<span>${escapeHtml(clientOptionText(client))}</span></label>`
        );
      })
      .join("");
  }
  setResultLine(
    els.userClientsMessage,
    admin ? "Los administradores pueden consultar todos los contribuyentes; las casillas no requieren asignación." : "",
    "info",
  );
}

export function selectUser(user) {
  usersTab.selectedUserId = user.id;
  if (els.managedUserPasswordPanel) els.managedUserPasswordPanel.hidden = false;
  if (els.userClientsSection) els.userClientsSection.hidden = false;
  setText(els.selectedUserName, String(user.username ?? ""));
  setText(els.userClientsSelectedName, String(user.username ?? ""));
  setText(els.selectedUserRole, selectedRoleText(user.role));
  setText(els.userDeleteSubmit, deleteButtonText(user.role));
  if (els.userNewPassword) els.userNewPassword.value = "";
  if (els.userConfirmPassword) els.userConfirmPassword.value = "";
  setResultLine(els.userPasswordMessage, "", "info");
  for (const button of els.usersList?.querySelectorAll(".user-list-item") ?? []) {
    button.classList.toggle("is-selected", button.dataset.managedUserId === String(user.id));
  }
  drawClientOptions(user);
}

export function drawUsers() {
  const users = usersTab.users;
  if (!users.length) {
    if (els.usersList) els.usersList.innerHTML = "";
    setResultLine(els.usersListMessage, "No hay usuarios registrados.", "info");
    hideUserPanels();
    return;
  }
  setResultLine(els.usersListMessage, "", "info");
  if (els.usersList) els.usersList.innerHTML = users.map(userButton).join("");
  selectUser(selectedUser() ?? users[0]);
}
