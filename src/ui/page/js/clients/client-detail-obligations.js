// The obligation list of a client detail (general obligations here, the
// informative ones in the Informativas view): evidence links, due dates,
// period labels and the status toggle.
import { escapeHtml } from "../helpers.js";
import { fillRows, lazyRows, listReading } from "../progressive.js";
import { statusBadge, statusLabel } from "./status-badge.js";
import { evidenceLinks } from "./client-detail-evidence.js";
import { openDeclarationFile } from "./client-detail-file-dialog.js";
import { dueDateText, periodLabel } from "./client-detail-format.js";
import { markDeclarationRows, setDeclarationStatus } from "./client-detail-status.js";

const TOGGLE_TARGET = { pendiente: "presentada", presentada: "pendiente" };

// Each control of a row is named with its obligation, as task controls are
// with their task: a screen reader moving from row to row hears which
// obligation "Normal" or "Marcar como Presentada" acts on.
function named(text, obligation) {
  return escapeHtml(`${text}: ${obligation?.name ?? ""}`);
}

function evidenceMarkup(links, index, obligation) {
  const buttons = links.map((link, linkIndex) => {
    const label = ` aria-label="${named(link.label ?? link.text, obligation)}"`;
    return (
      `<button type="button" class="declaration-evidence-link" data-evidence-key="${escapeHtml(link.key)}" ` +
      `data-obligation-index="${index}" data-group-index="${linkIndex}" title="${escapeHtml(link.title)}"${label}>` +
      `${escapeHtml(link.text)}</button>`
    );
  });
  return `<div class="declaration-evidence" role="group" aria-label="Archivos de la declaración">${buttons.join(" · ")}</div>`;
}

function statusMarkup(obligation) {
  const badge = statusBadge(obligation.status);
  const target = TOGGLE_TARGET[obligation.status];
  const id = obligation.id;
  if (id === null || id === undefined || !target) return badge;
  const targetLabel = statusLabel(target);
  return (
    `<button type="button" class="detail-obligation-status-button" data-declaration-id="${escapeHtml(id)}" ` +
    `data-declaration-status="${target}" aria-label="${named(`Marcar como ${targetLabel}`, obligation)}" title="Cambiar a ${targetLabel}">` +
    `${badge}</button>`
  );
}

function rowMarkup(obligation, index) {
  const links = evidenceLinks(obligation);
  const below = links.length
    ? evidenceMarkup(links, index, obligation)
    : `<small class="detail-obligation-due">${
        obligation.generated ? `Vence ${escapeHtml(dueDateText(obligation.due_date))}` : "Vencimiento aún no generado"
      }</small>`;
  return (
    `<article class="detail-obligation-row">` +
    `<div class="detail-obligation-main"><strong>${escapeHtml(obligation.name)}</strong>${below}</div>` +
    `<div class="detail-obligation-side">` +
    `<span class="detail-obligation-period">${escapeHtml(periodLabel(obligation.period, obligation.periodicity, obligation.code))}</span>` +
    statusMarkup(obligation) +
    `</div></article>`
  );
}

// What the user reads in the list drawn into `container`, for the list of
// the same detail drawn anew (fillObligationList's `reading`).
export function obligationListReading(container) {
  return listReading(container?.querySelector(".detail-obligation-list"));
}

// Draws the list into the container (emptyMarkup when there is no
// obligation); a long one draws only the rows near the screen. reading: of
// the list of the detail this one replaces, whose rows read stay put.
export function fillObligationList(container, obligations, emptyMarkup, reading = null) {
  if (!container) return;
  if (!obligations?.length) {
    container.innerHTML = emptyMarkup;
    return;
  }
  container.innerHTML = `<div class="detail-obligation-list"></div>`;
  const key = (obligation, index) => obligation.id ?? `#${index}`;
  fillRows(container.firstElementChild, lazyRows(obligations, rowMarkup, key), markDeclarationRows, reading);
}

// Wires the evidence links and status buttons drawn by fillObligationList,
// the rows still to come included. owner: the detail that owns the list (see
// setDeclarationStatus).
export function wireObligationList(container, { client, obligations, owner }) {
  container?.addEventListener("click", (event) => {
    const link = event.target.closest?.(".declaration-evidence-link");
    if (link) {
      const obligation = obligations[Number(link.dataset.obligationIndex)];
      const group = evidenceLinks(obligation)[Number(link.dataset.groupIndex)]?.group;
      if (group) openDeclarationFile(client, obligation, group);
      return;
    }
    const button = event.target.closest?.(".detail-obligation-status-button");
    if (!button) return;
    setDeclarationStatus(Number(button.dataset.declarationId), button.dataset.declarationStatus, { button, owner });
  });
}
