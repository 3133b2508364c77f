// The search and "Ocultar cumplidos" filter of the client tables. DOM-free.
export function clientQuery(searchText) {
  return String(searchText ?? "").trim().toLowerCase();
}

export function clientPasses(client, query, hidePresented) {
  if (hidePresented && client?.declaration_status === "presentada") return false;
  if (!query) return true;
  return `${client?.client_name ?? ""} ${client?.rfc ?? ""}`.toLowerCase().includes(query);
}

export function filterClients(rows, searchText, hidePresented) {
  const query = clientQuery(searchText);
  return (Array.isArray(rows) ? rows : []).filter((client) => clientPasses(client, query, hidePresented));
}
