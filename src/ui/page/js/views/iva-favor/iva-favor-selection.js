// The choice of the valid declaration of a period that has several versions
// (normal, complementary). The server keeps the choice and recomputes every
// balance; the page then loads the whole module again.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { fillRegion, setUnavailable } from "../../focus.js";
import { activeBaseUrl, errorText, escapeHtml } from "../../helpers.js";
import { state } from "../../state.js";
import { periodTitle, versionCountText, versionGroups, versionOptionText } from "./iva-favor-model.js";
import { unchanged } from "../../replies.js";
import { ivaView } from "./iva-favor-state.js";

export const SELECTION_SOURCE_TEXT = "El saldo mostrado y sus acreditamientos provienen del cálculo devuelto por el servidor.";
const SAVING_TEXT = "Guardando selección y recalculando saldos en el servidor…";

function groupRow(group) {
  const title = escapeHtml(periodTitle(group));
  const chosen = group.filings.find((filing) => filing?.selected === true);
  const origin = chosen?.selectedManually === true ? "Selección guardada en servidor" : "Selección actual del servidor";
  const options = group.filings.map(
    (filing) =>
      `<option value="${escapeHtml(filing?.id)}"${filing === chosen ? " selected" : ""}>` +
      `${escapeHtml(versionOptionText(filing, group.filings))}</option>`,
  );
  // Without a choice of the server's the list only shows that; it takes no
  // choice. A choice in flight keeps the others busy (drawSelectionPanel).
  const placeholder = chosen ? "" : `<option value="" selected>El servidor no indicó una declaración seleccionada</option>`;
  const attributes = chosen ? "" : " disabled data-iva-no-selection";
  return (
    `<div class="iva-declaration-selection-row">` +
    `<div class="iva-selection-period"><strong>${title}</strong><small>${origin}</small></div>` +
    `<select data-iva-filing-period="${escapeHtml(group.key)}" aria-label="Declaración válida de ${title}"${attributes}>` +
    `${placeholder}${options.join("")}</select></div>`
  );
}

// Drawn anew only when what it shows changed; the list with the focus keeps
// it (drawn anew, the list of the same period takes it back).
export function drawSelectionPanel(filings) {
  const groups = versionGroups(filings);
  if (els.ivaSelectionCount) els.ivaSelectionCount.textContent = versionCountText(groups.length);
  const container = els.ivaDeclarationSelections;
  if (!groups.length) {
    fillRegion(
      container,
      `<p class="iva-selection-empty">No hay periodos con declaración normal y complementaria (o varias versiones) para elegir.</p>`,
    );
    setSelectionStatus("");
    return;
  }
  fillRegion(container, groups.map((group) => groupRow(group)).join(""));
  setUnavailable(offeredLists(), ivaView.selectionPending);
  setSelectionStatus(ivaView.selectionPending ? SAVING_TEXT : SELECTION_SOURCE_TEXT);
}

function setSelectionStatus(text) {
  if (els.ivaSelectionStatus) els.ivaSelectionStatus.textContent = text;
}

function selectionLists() {
  return [...(els.ivaDeclarationSelections?.querySelectorAll("select[data-iva-filing-period]") ?? [])];
}

// The lists that take a choice (not those the server gave none for).
function offeredLists() {
  return selectionLists().filter((list) => !list.hasAttribute("data-iva-no-selection"));
}

function enableLists() {
  setUnavailable(offeredLists(), false);
}

// A list whose choice did not reach the server shows the server's again.
function restoreChoice(list) {
  const saved = [...list.options].find((option) => option.defaultSelected);
  if (saved) list.value = saved.value;
}

// The panel of another contributor, drawn while a choice was in flight,
// takes choices again and reads as any drawn panel does.
function settleOtherPanel() {
  enableLists();
  setSelectionStatus(selectionLists().length ? SELECTION_SOURCE_TEXT : "");
}

// deps: loadIvaFavor() (answers whether it drew) and showError(text).
export async function chooseDeclaration(list, { loadIvaFavor, showError }) {
  if (!list?.value || !state.activeConnection || ivaView.selectionPending) return;
  // The outcome belongs to the panel of the contributor it was chosen for.
  const shown = unchanged(() => ivaView.selectedContributorId);
  ivaView.selectionPending = true;
  setUnavailable(offeredLists(), true);
  setSelectionStatus(SAVING_TEXT);
  try {
    await invoke("select_iva_favor_declaration", { url: activeBaseUrl(), filingId: Number(list.value) });
  } catch (err) {
    ivaView.selectionPending = false;
    showError(errorText(err));
    if (!shown.current) return settleOtherPanel();
    restoreChoice(list);
    setSelectionStatus(`No se pudo guardar la selección: ${errorText(err)}`);
    enableLists();
    return;
  }
  const loaded = await loadIvaFavor();
  ivaView.selectionPending = false;
  // The reload drew the lists while the choice was still pending.
  enableLists();
  if (!shown.current) return settleOtherPanel();
  setSelectionStatus(
    loaded
      ? "Selección guardada. Saldos y acreditamientos actualizados por el servidor."
      : "La selección se guardó, pero no se pudo actualizar la respuesta del servidor. Vuelve a cargar el módulo.",
  );
}
