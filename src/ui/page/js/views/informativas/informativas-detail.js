// The informative detail aside: one client's informative obligations of the
// informative period, with the status toggles and declaration files of the
// client detail and the way into the informative edit.
import { els } from "../../elements.js";
import { drawRegion, fillRegion } from "../../focus.js";
import { errorText } from "../../helpers.js";
import { OP } from "../../operations.js";
import { markRows } from "../../mark-rows.js";
import { newest, unchanged } from "../../replies.js";
import { sightOnDraw } from "../../sight.js";
import { state } from "../../state.js";
import { wireCredentialButtons } from "../../clients/client-detail-credentials.js";
import { fillObligationList, obligationListReading, wireObligationList } from "../../clients/client-detail-obligations.js";
import { headingMarkup, identityMarkup } from "../../clients/client-detail-render.js";
import { requestClientDetail } from "../../clients/client-detail-request.js";
import { openInformativeEditForm } from "../../clients/client-form.js";
import { saveInformativeChange } from "./informativas-save.js";
import { informativesView, setInformativeDataMessage } from "./informativas-state.js";

export const INFORMATIVE_MESSAGE_ID = "informative-detail-action-message";

export const EMPTY_INFORMATIVE_DETAIL =
  `<div class="client-detail-empty"><span class="client-detail-empty-icon" aria-hidden="true">◎</span>` +
  `<strong>Selecciona un contribuyente</strong>` +
  `<p>Consulta sus obligaciones informativas del periodo.</p></div>`;

const DETAIL_NOTE = "Las informativas directas se pueden quitar aquí; las derivadas de IEPS se controlan con IEPS Mensual.";

const EMPTY_INFORMATIVE_OBLIGATIONS = `<p class="client-detail-note">Sin obligaciones informativas</p>`;

// Only the newest detail request draws, none after a reset and none for a
// period the user has left: a slow answer must not bring back what was left.
const detailLoad = newest();
// A picked client shows its name and identity; beside the list the aside
// scrolls by itself, and each new client starts at its top.
const sight = sightOnDraw(
  () => [[els.informativeDetail?.querySelector(".client-detail-heading"), els.informativeDetail?.querySelector(".client-identity")]],
  { box: () => els.informativeDetail },
);
// The client whose detail the aside shows, or null.
let drawnClientId = null;

// Holds while the selected informative client stays the one selected now.
export function informativeSelectionClaim() {
  return unchanged(() => informativesView.selectedClientId);
}

// The status toggles of this detail reload the view, whose load draws this
// detail again while the list still holds its client, and report here.
const DETAIL_OWNER = {
  messageLineId: INFORMATIVE_MESSAGE_ID,
  claim: informativeSelectionClaim,
  reloads: [OP.loadInformatives],
};

export function markSelectedRow(clientId) {
  const rows = els.informativeClientsBody?.rows;
  if (rows) markRows(rows, (row) => Number(row.dataset.informativeClientId) === clientId);
}

export function resetInformativeDetail() {
  detailLoad.drop();
  sight.drop();
  informativesView.selectedClientId = null;
  markSelectedRow(null);
  fillRegion(els.informativeDetail, EMPTY_INFORMATIVE_DETAIL);
  drawnClientId = null;
  sight.drawn(null);
}

export function informativeObligations(detail) {
  return Array.isArray(detail?.informative_obligations) ? detail.informative_obligations : [];
}

export function informativeDetailMarkup(detail) {
  const client = detail?.client ?? {};
  return (
    headingMarkup(client) +
    `<button type="button" class="icon-button informative-edit-button" aria-label="Editar informativas" ` +
    `title="Editar declaraciones informativas">✎</button>` +
    `</header>` +
    identityMarkup(client) +
    `<section class="client-detail-section"><h3>Declaraciones informativas del periodo</h3>` +
    `<div class="informative-detail-obligations"></div></section>` +
    `<p id="${INFORMATIVE_MESSAGE_ID}" class="result" data-state="info" role="status">${DETAIL_NOTE}</p>`
  );
}

// A reload that brings the same detail leaves the region (a live region,
// which a screen reader reads again when it changes) as it is.
function drawInformativeDetail(clientId, detail) {
  const aside = els.informativeDetail;
  if (!aside) return;
  drawRegion(aside, { clientId, detail }, () => {
    // What was read in another client's obligations has no place in these.
    const reading = clientId === drawnClientId ? obligationListReading(aside.querySelector(".informative-detail-obligations")) : null;
    drawnClientId = clientId;
    aside.innerHTML = informativeDetailMarkup(detail);
    // Brought into sight before its obligations are drawn, so that their list
    // draws what shows there.
    sight.drawn(clientId);
    const client = { ...(detail?.client ?? {}) };
    // The status toggle reloads this detail by the id that was asked for.
    if (client.id === null || client.id === undefined) client.id = clientId;
    wireCredentialButtons(aside, client, INFORMATIVE_MESSAGE_ID);
    aside.querySelector(".informative-edit-button")?.addEventListener("click", () => openInformativeEditForm(clientId, saveInformativeChange));
    const list = aside.querySelector(".informative-detail-obligations");
    const obligations = informativeObligations(detail);
    fillObligationList(list, obligations, EMPTY_INFORMATIVE_OBLIGATIONS, reading);
    wireObligationList(list, { client, obligations, owner: DETAIL_OWNER });
  });
  // The same detail drawn again: brought into sight all the same, when asked.
  sight.drawn(clientId);
}

// Makes the client the selected one and draws its informative detail for the
// informative period; answers whether it drew. reveal: the user picked the
// client, and its detail comes into sight once drawn.
export async function loadInformativeDetail(clientId, { reveal = false } = {}) {
  if (!state.activeConnection) return false;
  const id = Number(clientId);
  informativesView.selectedClientId = id;
  markSelectedRow(id);
  if (reveal) sight.want(id);
  const claim = detailLoad.begin(unchanged(() => state.informativePeriod));
  let detail;
  try {
    detail = await requestClientDetail(id, state.informativePeriod);
  } catch (err) {
    if (claim.current) {
      sight.drop();
      setInformativeDataMessage(errorText(err), "error");
    }
    return false;
  }
  if (!claim.current) return false;
  drawInformativeDetail(id, detail);
  return true;
}
