// The client tables of the Contribuyentes view: the list load for the client
// period, the month tabs, the search and the filter.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { activeBaseUrl, errorText, escapeHtml } from "../../helpers.js";
import { isMonth, state } from "../../state.js";
import { markRows } from "../../mark-rows.js";
import { fillRows, lazyRows } from "../../progressive.js";
import { newest, unchanged } from "../../replies.js";
import { onRowActivation } from "../../row-activation.js";
import { statusBadge } from "../../clients/status-badge.js";
import { clientPasses, clientQuery } from "../../clients/client-filter.js";
import { clientsView, isShownClient, setClientsMessage } from "../../clients/client-state.js";
import { loadClientDetail, resetClientDetail } from "../../clients/client-detail.js";

export function markClientMonth(month) {
  for (const tab of els.clientMonthSelector?.querySelectorAll("[data-client-month]") ?? []) {
    const selected = Number(tab.dataset.clientMonth) === Number(month);
    tab.setAttribute("aria-selected", selected ? "true" : "false");
    tab.tabIndex = selected ? 0 : -1;
  }
}

function rowMarkup(client, shownId) {
  const id = escapeHtml(client.id);
  const selected = shownId !== null && Number(client.id) === shownId;
  return (
    `<tr role="row" data-client-id="${id}" tabindex="0"${selected ? ' class="is-selected"' : ""}>` +
    `<td role="cell" class="client-name">${escapeHtml(client.client_name)}</td>` +
    `<td role="cell" class="identifier">${client.rfc ? escapeHtml(client.rfc) : "—"}</td>` +
    `<td role="cell">${statusBadge(client.declaration_status)}</td>` +
    `<td role="cell">${statusBadge(client.email_status, "email")}</td></tr>`
  );
}

// Draws one table; answers whether the selected client is among its rows.
function drawTable(body, chip, rows, query, hidePresented, group) {
  const selectedId = clientsView.selectedClientId;
  const passing = rows.filter((client) => clientPasses(client, query, hidePresented));
  const found = selectedId !== null && passing.some((client) => Number(client.id) === selectedId);
  if (chip) chip.textContent = String(passing.length);
  if (body) {
    if (passing.length) {
      const parts = lazyRows(
        passing,
        (client) => rowMarkup(client, clientsView.shownClientId),
        (client) => client.id,
        (client) => Number(client.id) === clientsView.shownClientId,
      );
      fillRows(body, parts, (drawn) => markRows(drawn, isShownClient));
    } else {
      fillRows(body, [`<tr role="row" class="empty-row"><td role="cell" colspan="4">No hay contribuyentes ${group} integrados.</td></tr>`]);
    }
  }
  return found;
}

function listRows(list, key) {
  return Array.isArray(list?.[key]) ? list[key] : [];
}

export function drawClientTables() {
  const list = clientsView.list;
  const query = clientQuery(els.clientSearch?.value);
  const hidePresented = Boolean(els.hidePresentedClients?.checked);
  const inActive = drawTable(els.activeClientsBody, els.activeClientCount, listRows(list, "active"), query, hidePresented, "activos");
  const inInactive = drawTable(els.inactiveClientsBody, els.inactiveClientCount, listRows(list, "inactive"), query, hidePresented, "inactivos");
  if (!list) {
    setCountChips("Sin datos");
    return;
  }
  if (clientsView.selectedClientId !== null && !inActive && !inInactive) resetClientDetail();
}

function setCountChips(text) {
  if (els.activeClientCount) els.activeClientCount.textContent = text;
  if (els.inactiveClientCount) els.inactiveClientCount.textContent = text;
}

function isListed(list, clientId) {
  return [...listRows(list, "active"), ...listRows(list, "inactive")].some((client) => Number(client.id) === clientId);
}

const clientsLoad = newest();

// Fetches the list for the client period and redraws; answers whether it drew
// a reply. Only the newest request draws, and none for a period the user has
// left since, so that a slow answer cannot move the view back to its month.
export async function loadClients() {
  if (!state.activeConnection) return false;
  const { year, month } = state.clientPeriod;
  const claim = clientsLoad.begin(unchanged(() => state.clientPeriod));
  let reply;
  try {
    reply = await invoke("get_clients", { url: activeBaseUrl(), year, month });
  } catch (err) {
    if (!claim.current) return false;
    clientsView.list = null;
    setClientsMessage(errorText(err), "error");
    drawClientTables();
    resetClientDetail();
    return false;
  }
  if (!claim.current) return false;
  clientsView.list = reply ?? null;
  if (els.clientExerciseLabel) els.clientExerciseLabel.textContent = String(reply?.year ?? "");
  if (isMonth(reply?.month)) {
    state.clientPeriod.month = reply.month;
    markClientMonth(reply.month);
  }
  setClientsMessage("");
  drawClientTables();
  const selected = clientsView.selectedClientId;
  if (selected !== null && isListed(reply, selected)) await loadClientDetail(selected);
  return true;
}

export function attachListHandlers() {
  for (const body of [els.activeClientsBody, els.inactiveClientsBody]) {
    onRowActivation(body, "tr[data-client-id]", (row) => loadClientDetail(Number(row.dataset.clientId), { reveal: true }));
  }
  els.clientSearch?.addEventListener("input", drawClientTables);
  els.hidePresentedClients?.addEventListener("change", drawClientTables);
  els.clientMonthSelector?.addEventListener("click", (event) => {
    const tab = event.target.closest?.("[data-client-month]");
    if (!tab) return;
    const month = Number(tab.dataset.clientMonth);
    state.clientPeriod.month = month;
    markClientMonth(month);
    if (state.activeConnection) loadClients();
  });
}
