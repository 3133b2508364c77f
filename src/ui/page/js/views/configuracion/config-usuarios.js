// The "Usuarios" tab: registering users, resetting their passwords,
// deleting them, choosing the clients a user may see, and the main
// administrator's own password. The backend decides every rule on names,
// passwords and roles; the page only checks that two typed passwords match.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy } from "../../focus.js";
import { activeBaseUrl, errorText, setResultLine } from "../../helpers.js";
import { fillRows } from "../../progressive.js";
import { OP } from "../../operations.js";
import { onReady, provide } from "../../registry.js";
import { fillFields, newest, unchanged } from "../../replies.js";
import { sightOnDraw } from "../../sight.js";
import { state } from "../../state.js";
import { clientsInNameOrder } from "../../client-order.js";
import { isAdministratorRole, deleteQuestion } from "./config-usuarios-rules.js";
import { drawUserList, drawUsers, hideUserPanels, selectUser } from "./config-usuarios-render.js";
import { selectedUser, usersTab } from "./config-usuarios-state.js";

const userLoads = newest();

// The password panel and the clients card show the selected user: an action's
// completion writes there only while that user is still the one shown.
function sameUserShown() {
  return unchanged(() => usersTab.selectedUserId);
}

function isAdministrator() {
  return state.user?.role === "administrador";
}

// Answers whether the list was loaded and drawn.
export async function loadUsers() {
  if (!isAdministrator() || !state.activeConnection) return false;
  const claim = userLoads.begin();
  const fields = fillFields();
  setResultLine(els.usersListMessage, "Consultando usuarios…", "info");
  try {
    const url = activeBaseUrl();
    const { year, month } = state.clientPeriod;
    const [users, clients] = await Promise.all([invoke("get_users", { url }), invoke("get_clients", { url, year, month })]);
    if (!claim.current) return false;
    usersTab.users = Array.isArray(users) ? users : [];
    usersTab.clients = clientsInNameOrder(clients);
    if (!selectedUser()) usersTab.selectedUserId = null;
    drawUsers(fields);
    return true;
  } catch (err) {
    if (!claim.current) return false;
    if (els.usersList) fillRows(els.usersList, []);
    setResultLine(els.usersListMessage, errorText(err), "error");
    hideUserPanels();
    return false;
  }
}

// Runs one form's call with its submit button busy; the button comes back
// in every case.
function withButton(button, work) {
  return busy(button, work);
}

async function registerUser(event) {
  event.preventDefault();
  const message = els.userCreateMessage;
  setResultLine(message, "Registrando usuario…", "info");
  let registered = false;
  await withButton(els.userCreateSubmit, async () => {
    try {
      const input = {
        username: String(els.userCreateName?.value ?? "").trim(),
        password: String(els.userCreatePassword?.value ?? ""),
        role: String(els.userCreateRole?.value ?? ""),
      };
      await invoke("create_user", { url: activeBaseUrl(), input });
      els.userCreateForm?.reset();
      setResultLine(message, "Usuario registrado correctamente.", "info");
      registered = true;
    } catch (err) {
      setResultLine(message, errorText(err), "error");
    }
  });
  if (registered) await loadUsers();
}

async function resetPassword(event) {
  event.preventDefault();
  const user = selectedUser();
  if (!user) return;
  const message = els.userPasswordMessage;
  const password = String(els.userNewPassword?.value ?? "");
  if (password !== String(els.userConfirmPassword?.value ?? "")) {
    setResultLine(message, "Las contraseñas no coinciden.", "error");
    return;
  }
  setResultLine(message, "Guardando nueva contraseña…", "info");
  const shown = sameUserShown();
  await withButton(els.userPasswordSubmit, async () => {
    try {
      await invoke("reset_user_password", { url: activeBaseUrl(), userId: Number(user.id), password });
      if (!shown.current) return;
      if (els.userNewPassword) els.userNewPassword.value = "";
      if (els.userConfirmPassword) els.userConfirmPassword.value = "";
      setResultLine(message, "Contraseña restablecida correctamente.", "info");
    } catch (err) {
      if (shown.current) setResultLine(message, errorText(err), "error");
    }
  });
}

async function deleteUser() {
  const user = selectedUser();
  if (!user) return;
  if (!window.confirm(deleteQuestion(user))) return;
  const message = els.userPasswordMessage;
  const shown = sameUserShown();
  await withButton(els.userDeleteSubmit, async () => {
    setResultLine(message, "Eliminando usuario…", "info");
    try {
      await invoke("delete_user", { url: activeBaseUrl(), userId: Number(user.id) });
    } catch (err) {
      if (shown.current) setResultLine(message, errorText(err), "error");
      return;
    }
    // Another user chosen meanwhile stays chosen.
    if (usersTab.selectedUserId === user.id) usersTab.selectedUserId = null;
    // A failed reload shows its own error, which the success text must not hide.
    if ((await loadUsers()) && usersTab.users.length) {
      setResultLine(els.usersListMessage, "Usuario eliminado correctamente.", "info");
    }
  });
}

async function saveVisibleClients(event) {
  event.preventDefault();
  const user = selectedUser();
  if (!user || isAdministratorRole(user.role)) return;
  const clientIds = usersTab.clients.filter((client) => usersTab.ticked.has(client.id)).map((client) => Number(client.id));
  const message = els.userClientsMessage;
  setResultLine(message, "Guardando asignaciones…", "info");
  const shown = sameUserShown();
  const fields = fillFields();
  await withButton(els.userClientsSubmit, async () => {
    try {
      const updated = await invoke("set_user_clients", { url: activeBaseUrl(), userId: Number(user.id), clientIds });
      usersTab.users = usersTab.users.map((entry) => (entry.id === updated?.id ? updated : entry));
      drawUserList();
      // The boxes of a user chosen meanwhile stay as that user left them.
      if (!shown.current) return;
      const saved = selectedUser();
      if (saved) selectUser(saved, fields);
      setResultLine(message, "Contribuyentes asignados correctamente.", "info");
    } catch (err) {
      if (shown.current) setResultLine(message, errorText(err), "error");
    }
  });
}

async function changeOwnPassword(event) {
  event.preventDefault();
  const message = els.adminPasswordMessage;
  const newPassword = String(els.adminNewPassword?.value ?? "");
  if (newPassword !== String(els.adminConfirmPassword?.value ?? "")) {
    setResultLine(message, "Las contraseñas nuevas no coinciden.", "error");
    return;
  }
  setResultLine(message, "Actualizando contraseña…", "info");
  await withButton(els.adminPasswordSubmit, async () => {
    try {
      const currentPassword = String(els.adminCurrentPassword?.value ?? "");
      await invoke("change_own_password", { url: activeBaseUrl(), currentPassword, newPassword });
      els.adminPasswordForm?.reset();
      setResultLine(message, "Tu contraseña se actualizó correctamente.", "info");
    } catch (err) {
      setResultLine(message, errorText(err), "error");
    }
  });
}

function tickClient(event) {
  const box = event.target.closest?.(".user-client-option");
  if (!box || box.disabled) return;
  const client = usersTab.clients.find((entry) => String(entry.id) === box.dataset.managedClientId);
  if (!client) return;
  if (box.checked) usersTab.ticked.add(client.id);
  else usersTab.ticked.delete(client.id);
  usersTab.tickEdits.note(String(client.id), box.checked);
}

// A picked user shows its password panel (its heading and the user's name)
// and, where both fit, the heading and first line of its visible clients.
const userSight = sightOnDraw(() => {
  const panel = els.managedUserPasswordPanel;
  const card = els.userClientsSection;
  return [
    [panel, panel?.querySelector(".managed-user-line")],
    [card, card?.querySelector(".help")],
  ];
});

function clickUser(event) {
  const button = event.target.closest(".user-list-item");
  if (!button) return;
  const user = usersTab.users.find((entry) => String(entry.id) === button.dataset.managedUserId);
  if (user) userSight.picked(user.id, () => selectUser(user));
}

provide(OP.loadUsers, loadUsers);

onReady(() => {
  els.usersList?.addEventListener("click", clickUser);
  els.userClientOptions?.addEventListener("change", tickClient);
  els.userCreateForm?.addEventListener("submit", registerUser);
  els.userPasswordForm?.addEventListener("submit", resetPassword);
  els.userDeleteSubmit?.addEventListener("click", deleteUser);
  els.userClientsForm?.addEventListener("submit", saveVisibleClients);
  els.adminPasswordForm?.addEventListener("submit", changeOwnPassword);
});
