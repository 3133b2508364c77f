// Texts of the users tab that need no document.

export function isAdministratorRole(role) {
  return role === "administrador";
}

export function roleLabel(role) {
  return isAdministratorRole(role) ? "Administrador" : "Usuario";
}

export function accessSummary(user) {
  if (isAdministratorRole(user?.role)) return "Acceso total";
  const count = Array.isArray(user?.clientIds) ? user.clientIds.length : 0;
  return `${count} contribuyente(s)`;
}

export function selectedRoleText(role) {
  return isAdministratorRole(role)
    ? "Administrador · puede consultar todos los contribuyentes"
    : "Usuario · solo consulta los contribuyentes asignados";
}

export function deleteButtonText(role) {
  return isAdministratorRole(role) ? "Eliminar administrador" : "Eliminar usuario";
}

export function deleteQuestion(user) {
  const kind = isAdministratorRole(user?.role) ? "administrador" : "usuario";
  return `¿Eliminar al ${kind} "${user?.username ?? ""}"? También se quitarán sus contribuyentes asignados y no podrá iniciar sesión.`;
}

export function clientOptionText(client) {
  const rfc = typeof client?.rfc === "string" ? client.rfc.trim() : "";
  return rfc ? `${client.client_name ?? ""} · ${client.rfc}` : String(client?.client_name ?? "");
}
