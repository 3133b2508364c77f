// The informative detail aside: one client's informative obligations of the
// informative period, with the status toggles and declaration files of the
// client detail and the way into the informative edit.
import { els } from "../../elements.js";
import { errorText, escapeHtml } from "../../helpers.js";
import { call } from "../../registry.js";
import { state } from "../../state.js";
import { credentialButtonsMarkup, wireCredentialButtons } from "../client-detail/client-detail-credentials.js";
import { fielExpirationText } from "../client-detail/client-detail-format.js";
import { obligationListMarkup, wireObligationList } from "../client-detail/client-detail-obligations.js";
import { identityMarkup } from "../client-detail/client-detail-render.js";
import { requestClientDetail } from "../client-detail/client-detail-request.js";
import { informativesView } from "./informativas-state.js";

export const INFORMATIVE_MESSAGE_ID = "informative-detail-action-message";

export const EMPTY_INFORMATIVE_DETAIL =
  `<div class="client-detail-empty"><span class="client-detail-empty-icon" aria-hidden="true">◎</span>` +
  `<strong>Selecciona un contribuyente</strong>` +
  `<p>Consulta sus obligaciones informativas del periodo.</p></div>`;

const DETAIL_NOTE = "Las informativas directas se pueden quitar aquí; las derivadas de IEPS se controlan con IEPS Mensual.";

// Only the latest detail request may draw, and none after a reset: a slow
// answer for a client the user has left must not come back.
let detailRequest = 0;

export function setInformativeDataMessage(text, tone = "info") {
  const area = els.informativeDataMessage;
  if (!area) return;
  area.textContent = text ?? "";
  area.dataset.state = tone;
  area.hidden = !text;
}

export function markSelectedRow(clientId) {
  for (const row of els.informativeClientsBody?.querySelectorAll("tr[data-informative-client-id]") ?? []) {
    row.classList.toggle("is-selected", clientId !== null && Number(row.dataset.informativeClientId) === clientId);
  }
}

export function resetInformativeDetail() {
  detailRequest++;
  informativesView.selectedClientId = null;
  markSelectedRow(null);
  if (els.informativeDetail) els.informativeDetail.innerHTML = EMPTY_INFORMATIVE_DETAIL;
}

export function informativeObligations(detail) {
  return Array.isArray(detail?.informative_obligations) ? detail.informative_obligations : [];
}

export function informativeDetailMarkup(detail) {
  const client = detail?.client ?? {};
  const empty = `<p class="client-detail-note">Sin obligaciones informativas</p>`;
  return (
    `<header class="client-detail-heading">` +
    `<div class="client-detail-title"><h2>${escapeHtml(client.client_name)}</h2>` +
    (client.active ? `<span class="client-state is-active">Activo</span>` : `<span class="client-state is-suspended">Inactivo</span>`) +
    `</div>` +
    credentialButtonsMarkup(client) +
    `<p class="client-fiel-line"><span>FIEL vence</span> <strong>${escapeHtml(fielExpirationText(client))}</strong></p>` +
    `<button type="button" class="icon-button informative-edit-button" aria-label="Editar informativas" ` +
    `title="Editar declaraciones informativas">✎</button>` +
    `</header>` +
    identityMarkup(client) +
    `<section class="client-detail-section"><h3>Declaraciones informativas del periodo</h3>` +
    `<div class="informative-detail-obligations">${obligationListMarkup(informativeObligations(detail), empty)}</div></section>` +
    `<p id="${INFORMATIVE_MESSAGE_ID}" class="result" data-state="info" role="status">${DETAIL_NOTE}</p>`
  );
}

function drawInformativeDetail(clientId, detail) {
  const aside = els.informativeDetail;
  if (!aside) return;
  aside.innerHTML = informativeDetailMarkup(detail);
  const client = { ...(detail?.client ?? {}) };
  // The status toggle reloads this detail by the id that was asked for.
  if (client.id === null || client.id === undefined) client.id = clientId;
  wireCredentialButtons(aside, client, INFORMATIVE_MESSAGE_ID);
  aside.querySelector(".informative-edit-button")?.addEventListener("click", () => call("openInformativeEditForm", clientId));
  wireObligationList(aside.querySelector(".informative-detail-obligations"), {
    client,
    obligations: informativeObligations(detail),
    messageLineId: INFORMATIVE_MESSAGE_ID,
  });
}

// Makes the client the selected one and draws its informative detail for the
// informative period; answers whether it drew.
export async function loadInformativeDetail(clientId) {
  if (!state.activeConnection) return false;
  const id = Number(clientId);
  informativesView.selectedClientId = id;
  markSelectedRow(id);
  const request = ++detailRequest;
  let detail;
  try {
    detail = await requestClientDetail(id, state.informativePeriod);
  } catch (err) {
    if (request === detailRequest) setInformativeDataMessage(errorText(err), "error");
    return false;
  }
  if (request !== detailRequest) return false;
  drawInformativeDetail(id, detail);
  return true;
}
