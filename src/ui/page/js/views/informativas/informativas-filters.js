// The search and the "Ocultar presentadas" switch of the informative lists.
// DOM-free.
export function informativeQuery(searchText) {
  return String(searchText ?? "").trim().toLowerCase();
}

export function informativePasses(client, query, hidePresented) {
  if (hidePresented && client?.status === "presentada") return false;
  if (!query) return true;
  return `${client?.client_name ?? ""} ${client?.rfc ?? ""}`.toLowerCase().includes(query);
}

export function filterInformatives(rows, searchText, hidePresented) {
  const query = informativeQuery(searchText);
  return (Array.isArray(rows) ? rows : []).filter((client) => informativePasses(client, query, hidePresented));
}
