// Texts and orderings of the users tab that need no document.
import { LOCALE } from "../../helpers.js";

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

const collator = new Intl.Collator(LOCALE);

// The active then the inactive clients of a ClientsResponse, in one list
// ordered by name (a missing list counts as empty).
export function assignableClients(reply) {
  const active = Array.isArray(reply?.active) ? reply.active : [];
  const inactive = Array.isArray(reply?.inactive) ? reply.inactive : [];
  return [...active, ...inactive].sort((a, b) => collator.compare(String(a?.client_name ?? ""), String(b?.client_name ?? "")));
}

export function clientOptionText(client) {
  const rfc = typeof client?.rfc === "string" ? client.rfc.trim() : "";
  return rfc ? `${client.client_name ?? ""} · ${client.rfc}` : String(client?.client_name ?? "");
}
