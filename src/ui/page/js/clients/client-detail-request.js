// The one client's detail for a period ({ year, month }), as the client
// detail, the informative detail and the client form read it.
import { invoke } from "../bridge.js";
import { activeBaseUrl } from "../helpers.js";

export function requestClientDetail(clientId, period) {
  return invoke("get_client_detail", { url: activeBaseUrl(), clientId, year: period.year, month: period.month });
}
