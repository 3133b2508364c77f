// Clients in name order, with one es-MX collator for every comparison of
// names: making one per comparison costs far more than the comparison.
import { LOCALE, text } from "./helpers.js";

export const NAME_ORDER = new Intl.Collator(LOCALE);

// Nearly the collation's order, at the cost of a plain comparison.
function roughKey(name) {
  return name.normalize("NFD").replace(/[\u0300-\u036f]/g, "").toLowerCase();
}

// The active then the inactive clients of a ClientsResponse, in one list
// ordered by name (a missing list counts as empty). A collation comparison is
// costly and thousands of names need tens of thousands of them; put roughly in
// order first, the list needs about one per name, since the sort takes the
// runs already in order as they are.
export function clientsInNameOrder(reply) {
  const active = Array.isArray(reply?.active) ? reply.active : [];
  const inactive = Array.isArray(reply?.inactive) ? reply.inactive : [];
  const keyed = [...active, ...inactive].map((client) => [roughKey(text(client?.client_name)), client]);
  keyed.sort((a, b) => (a[0] < b[0] ? -1 : a[0] > b[0] ? 1 : 0));
  return keyed.map((entry) => entry[1]).sort((a, b) => NAME_ORDER.compare(text(a?.client_name), text(b?.client_name)));
}
