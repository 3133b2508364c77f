// The client detail aside of the Contribuyentes view: loading, drawing and
// wiring one client's month.
import { els } from "../../elements.js";
import { errorText, settleAll } from "../../helpers.js";
import { call } from "../../registry.js";
import { state } from "../../state.js";
import { wireTaskRows } from "../../tasks.js";
import { clientsView } from "../contribuyentes/contribuyentes-state.js";
import { runObligationAction } from "./client-detail-actions.js";
import { wireCredentialButtons } from "./client-detail-credentials.js";
import { openEmailCompose } from "./client-detail-email-dialog.js";
import { wireObligationList } from "./client-detail-obligations.js";
import { detailMarkup, EMPTY_DETAIL_MARKUP, generalObligations } from "./client-detail-render.js";
import { requestClientDetail } from "./client-detail-request.js";
import { CLIENT_DETAIL_MESSAGE_ID } from "./client-detail-status.js";

// Only the latest detail request may draw: a slow answer for a client the
// user has left must not replace the one now selected.
let detailRequest = 0;

function showListMessage(text) {
  const area = els.clientsDataMessage;
  if (!area) return;
  area.textContent = text;
  area.dataset.state = "error";
  area.hidden = !text;
}

export function resetClientDetail() {
  detailRequest++;
  clientsView.selectedClientId = null;
  if (els.clientDetail) els.clientDetail.innerHTML = EMPTY_DETAIL_MARKUP;
}

function markSelected(clientId) {
  for (const element of document.querySelectorAll("[data-client-id]")) {
    element.classList.toggle("is-selected", Number(element.dataset.clientId) === clientId);
  }
}

function byId(id) {
  return document.getElementById(id);
}

function drawClientDetail(detail) {
  const aside = els.clientDetail;
  if (!aside) return;
  aside.innerHTML = detailMarkup(detail);
  const client = detail?.client ?? {};
  const clientId = Number(client.id);
  const obligations = generalObligations(detail);
  wireCredentialButtons(aside, client, CLIENT_DETAIL_MESSAGE_ID);
  byId("edit-client-button")?.addEventListener("click", () => call("openClientEditForm", clientId));
  byId("send-email-button")?.addEventListener("click", () => openEmailCompose(client, obligations));
  byId("scan-client-button")?.addEventListener("click", () => call("runClientScan", clientId));
  byId("generate-obligations-button")?.addEventListener("click", () => runObligationAction("generate", clientId));
  byId("update-obligations-button")?.addEventListener("click", () => runObligationAction("update", clientId));
  wireObligationList(byId("client-detail-obligations"), { client, obligations, messageLineId: CLIENT_DETAIL_MESSAGE_ID });
  wireTaskRows(byId("client-detail-tasks"), () =>
    settleAll([() => loadClientDetail(clientId), () => call("loadDashboard"), () => call("loadClients")]),
  );
}

// Makes the client the selected one and draws its detail for the client
// period; answers whether it drew.
export async function loadClientDetail(clientId) {
  if (!state.activeConnection) return false;
  const id = Number(clientId);
  clientsView.selectedClientId = id;
  const request = ++detailRequest;
  let detail;
  try {
    detail = await requestClientDetail(id, state.clientPeriod);
  } catch (err) {
    if (request === detailRequest) showListMessage(errorText(err));
    return false;
  }
  if (request !== detailRequest) return false;
  markSelected(id);
  drawClientDetail(detail);
  return true;
}
