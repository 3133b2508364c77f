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

function clientName(client) {
  return String(client?.client_name ?? "");
}

// Nearly the collation's order, at the cost of a plain comparison.
function roughKey(name) {
  return name.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
}

// The active then the inactive clients of a ClientsResponse, in one list
// ordered by name with the es-MX collation (a missing list counts as empty).
// A collation comparison is costly and thousands of names need tens of
// thousands of them; put roughly in order first, the list needs about one
// per name, since the sort takes the runs already in order as they are.
export function assignableClients(reply) {
  const active = Array.isArray(reply?.active) ? reply.active : [];
  const inactive = Array.isArray(reply?.inactive) ? reply.inactive : [];
  const keyed = [...active, ...inactive].map((client) => [roughKey(clientName(client)), client]);
  keyed.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  return keyed.map((entry) => entry[1]).sort((a, b) => collator.compare(clientName(a), clientName(b)));
}

export function clientOptionText(client) {
  const rfc = typeof client?.rfc === "string" ? client.rfc.trim() : "";
  return rfc ? `${client.client_name ?? ""} · ${client.rfc}` : String(client?.client_name ?? "");
}
