// The search and the switch that hides presented clients ("Ocultar
// cumplidos", "Ocultar presentadas") of the client lists. DOM-free.
export function clientQuery(searchText) {
  return String(searchText ?? "").trim().toLowerCase();
}

// statusKey: the member of the list's rows that holds the declaration status.
export function clientPasses(client, query, hidePresented, statusKey = "declaration_status") {
  if (hidePresented && client?.[statusKey] === "presentada") return false;
  if (!query) return true;
  return `${client?.client_name ?? ""} ${client?.rfc ?? ""}`.toLowerCase().includes(query);
}
