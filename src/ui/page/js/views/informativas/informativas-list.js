// The informative lists: the load for the informative period, the month
// buttons, the search and the "Ocultar presentadas" switch.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { activeBaseUrl, errorText, escapeHtml } from "../../helpers.js";
import { markRows } from "../../mark-rows.js";
import { fillRows, lazyRows } from "../../progressive.js";
import { newest, unchanged } from "../../replies.js";
import { isMonth, state } from "../../state.js";
import { clientPasses, clientQuery } from "../../clients/client-filter.js";
import { statusBadge } from "../../clients/status-badge.js";
import { onRowActivation } from "../../row-activation.js";
import { loadInformativeDetail, markSelectedRow, resetInformativeDetail } from "./informativas-detail.js";
import { informativesView, setInformativeDataMessage } from "./informativas-state.js";

export function setInformativeMonth(month) {
  const number = Number(month);
  state.informativePeriod.month = number;
  for (const button of els.informativeMonthSelector?.querySelectorAll("[data-informative-month]") ?? []) {
    const selected = Number(button.dataset.informativeMonth) === number;
    button.setAttribute("aria-selected", selected ? "true" : "false");
    button.tabIndex = selected ? 0 : -1;
  }
}

function wideRow(text, className) {
  return `<tr role="row" class="${className}"><td role="cell" colspan="4">${text}</td></tr>`;
}

function clientRow(client, selectedId) {
  const selected = selectedId !== null && Number(client.id) === selectedId;
  const count = Array.isArray(client.obligations) ? client.obligations.length : 0;
  return (
    `<tr role="row" data-informative-client-id="${escapeHtml(client.id)}" tabindex="0"${selected ? ' class="is-selected"' : ""}>` +
    `<td role="cell" class="client-name">${escapeHtml(client.client_name)}</td>` +
    `<td role="cell" class="identifier">${client.rfc ? escapeHtml(client.rfc) : "—"}</td>` +
    `<td role="cell">${count}</td>` +
    `<td role="cell">${statusBadge(client.status)}</td></tr>`
  );
}

function rowsOf(response, key) {
  return Array.isArray(response?.[key]) ? response[key] : [];
}

// Draws both groups from the last reply; answers whether the selected client
// is among the rows drawn.
function drawGroups(response, query, hidePresented) {
  const selectedId = informativesView.selectedClientId;
  // The markup of the group and empty rows, and the clients.
  const parts = [];
  let found = false;
  for (const [key, group] of [["active", "activos"], ["inactive", "inactivos"]]) {
    if (key === "inactive") parts.push(wideRow("Inactivos", "informative-group-row"));
    const passing = rowsOf(response, key).filter((client) => clientPasses(client, query, hidePresented, "status"));
    if (!passing.length) {
      parts.push(
        wideRow(
          `No hay contribuyentes ${group} con declaraciones informativas con vencimiento en el periodo seleccionado que coincidan con los filtros.`,
          "empty-row",
        ),
      );
      continue;
    }
    for (const client of passing) {
      if (selectedId !== null && Number(client.id) === selectedId) found = true;
      parts.push(client);
    }
  }
  const body = els.informativeClientsBody;
  const markup = (part) => (typeof part === "string" ? part : clientRow(part, informativesView.selectedClientId));
  const key = (part) => (typeof part === "string" ? part : `client ${part.id}`);
  const chosen = (part) => typeof part !== "string" && Number(part.id) === informativesView.selectedClientId;
  if (body) fillRows(body, lazyRows(parts, markup, key, chosen), (rows) => markRows(rows, isSelectedInformative));
  return found;
}

function isSelectedInformative(row) {
  return Number(row.dataset.informativeClientId) === informativesView.selectedClientId;
}

export function drawInformativeLists() {
  const response = informativesView.response;
  if (!response) return;
  const found = drawGroups(response, clientQuery(els.informativeSearch?.value), Boolean(els.hidePresentedInformative?.checked));
  if (informativesView.selectedClientId !== null && !found) resetInformativeDetail();
}

function isListed(response, clientId) {
  return [...rowsOf(response, "active"), ...rowsOf(response, "inactive")].some((client) => Number(client?.id) === clientId);
}

// Only the newest request draws, and none for a month the user has left:
// with month clicks in quick succession the month chosen last is the one
// shown, whatever order the replies come in.
const informativesLoad = newest();

// Answers whether it drew a reply.
export async function loadInformatives() {
  if (!state.activeConnection) return false;
  const { year, month } = state.informativePeriod;
  const claim = informativesLoad.begin(unchanged(() => state.informativePeriod));
  let reply;
  try {
    reply = await invoke("get_informative_clients", { url: activeBaseUrl(), year, month });
  } catch (err) {
    if (!claim.current) return false;
    informativesView.response = null;
    setInformativeDataMessage(errorText(err), "error");
    if (els.informativeClientsBody) {
      fillRows(els.informativeClientsBody, [wideRow("No fue posible cargar las declaraciones informativas.", "empty-row")]);
    }
    resetInformativeDetail();
    return false;
  }
  if (!claim.current) return false;
  informativesView.response = reply ?? null;
  if (els.informativeExerciseLabel) els.informativeExerciseLabel.textContent = String(reply?.year ?? "");
  if (isMonth(reply?.month)) setInformativeMonth(reply.month);
  setInformativeDataMessage("");
  drawInformativeLists();
  const selected = informativesView.selectedClientId;
  if (selected !== null && isListed(reply, selected)) await loadInformativeDetail(selected);
  return true;
}

function selectRow(row) {
  const id = Number(row.dataset.informativeClientId);
  informativesView.selectedClientId = id;
  markSelectedRow(id);
  loadInformativeDetail(id, { reveal: true });
}

export function attachListHandlers() {
  onRowActivation(els.informativeClientsBody, "tr[data-informative-client-id]", selectRow);
  els.informativeSearch?.addEventListener("input", drawInformativeLists);
  els.hidePresentedInformative?.addEventListener("change", drawInformativeLists);
  els.informativeMonthSelector?.addEventListener("click", (event) => {
    const button = event.target.closest?.("[data-informative-month]");
    if (!button) return;
    setInformativeMonth(button.dataset.informativeMonth);
    if (state.activeConnection) loadInformatives();
  });
}
