// The obligation list of a client detail (general obligations here, the
// informative ones in the Informativas view): evidence links, due dates,
// period labels and the status toggle.
import { escapeHtml } from "../../helpers.js";
import { statusBadge, statusLabel } from "../contribuyentes/contribuyentes-badge.js";
import { evidenceLinks } from "./client-detail-evidence.js";
import { openDeclarationFile } from "./client-detail-file-dialog.js";
import { dueDateText, periodLabel } from "./client-detail-format.js";
import { setDeclarationStatus } from "./client-detail-status.js";

const TOGGLE_TARGET = { pendiente: "presentada", presentada: "pendiente" };

function evidenceMarkup(links, index) {
  const buttons = links.map((link, linkIndex) => {
    const label = link.label ? ` aria-label="${escapeHtml(link.label)}"` : "";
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
    `data-declaration-status="${target}" aria-label="Marcar como ${targetLabel}" title="Cambiar a ${targetLabel}">${badge}</button>`
  );
}

function rowMarkup(obligation, index) {
  const links = evidenceLinks(obligation);
  const below = links.length
    ? evidenceMarkup(links, index)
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

// Markup of the list; emptyMarkup when there is no obligation.
export function obligationListMarkup(obligations, emptyMarkup) {
  if (!obligations?.length) return emptyMarkup;
  return `<div class="detail-obligation-list">${obligations.map(rowMarkup).join("")}</div>`;
}

// Wires the evidence links and status buttons drawn by obligationListMarkup.
// messageLineId names the result line of the detail that owns the list.
export function wireObligationList(container, { client, obligations, messageLineId }) {
  if (!container) return;
  for (const link of container.querySelectorAll(".declaration-evidence-link")) {
    link.addEventListener("click", () => {
      const obligation = obligations[Number(link.dataset.obligationIndex)];
      const group = evidenceLinks(obligation)[Number(link.dataset.groupIndex)]?.group;
      if (group) openDeclarationFile(client, obligation, group);
    });
  }
  for (const button of container.querySelectorAll(".detail-obligation-status-button")) {
    button.addEventListener("click", () =>
      setDeclarationStatus(Number(client?.id), Number(button.dataset.declarationId), button.dataset.declarationStatus, {
        button,
        messageLineId,
      }),
    );
  }
}
