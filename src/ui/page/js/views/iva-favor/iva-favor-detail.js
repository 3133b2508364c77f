// Markup of the detail of one IVA balance: where it came from, how later
// declarations and manual decreases used it up, and the manual decrease form.
// Every value from the server is escaped.
import { escapeHtml, formatCents } from "../../helpers.js";
import {
  filingsOfPeriod,
  isManual,
  localIsoDate,
  monthLabel,
  movementDate,
  periodKey,
  periodTitle,
  sameId,
  typeLabel,
} from "./iva-favor-model.js";

export const MANUAL_SAVING_TEXT = "Guardando y recalculando el saldo en el servidor…";

function notice(title, text) {
  return `<div class="iva-detail-empty"><strong>${title}</strong><p>${text}</p></div>`;
}

function textOr(value, placeholder) {
  const text = value === null || value === undefined ? "" : String(value).trim();
  return text ? escapeHtml(text) : placeholder;
}

function factsMarkup(filing, filings) {
  const fact = (term, value) => `<div><dt>${term}</dt><dd>${value}</dd></div>`;
  return (
    `<dl class="iva-facts">` +
    fact("Periodicidad", textOr(filing.periodicity, "Sin dato en el acuse")) +
    fact("Tipo de declaración", escapeHtml(typeLabel(filing, filingsOfPeriod(filings, periodKey(filing))))) +
    fact("Fecha de presentación", textOr(filing.presentationDate, "Sin fecha identificada en el acuse")) +
    fact("Número de operación", textOr(filing.operationNumber, "Sin número identificado")) +
    `</dl>`
  );
}

function movementRow(movement) {
  const manual = isManual(movement);
  const first = manual
    ? `<span>${escapeHtml(movementDate(movement.date))}</span><small>${textOr(movement.concept, "Movimiento manual")}</small>`
    : `<span>${escapeHtml(`${monthLabel(movement?.month)} ${movement?.exercise}`)}</span>`;
  const warning =
    Number(movement?.unappliedCents) > 0
      ? `<small class="iva-manual-warning">Pendiente de aplicar ${formatCents(movement.unappliedCents)}; el saldo disponible cambió después del registro.</small>`
      : "";
  return (
    `<tr class="iva-history-row${manual ? " iva-history-row--manual" : ""}">` +
    `<td class="iva-history-period">${first}${warning}</td>` +
    `<td class="iva-amount">${formatCents(manual ? movement.appliedCents : movement?.amountCents)}</td>` +
    `<td class="iva-amount">${formatCents(movement?.remainingCents)}</td></tr>`
  );
}

function historyMarkup(movements) {
  const rows = movements.length
    ? movements.map(movementRow).join("")
    : `<tr class="iva-history-empty"><td colspan="3">Este saldo aún no tiene disminuciones registradas.</td></tr>`;
  return (
    `<section class="iva-history"><p class="eyebrow">TRAZABILIDAD DEL SALDO</p><h3>Remanente histórico</h3>` +
    `<div class="table-scroll"><table class="iva-history-table"><thead><tr>` +
    `<th scope="col">Periodo / fecha y concepto</th><th scope="col">Disminución</th><th scope="col">Remanente</th>` +
    `</tr></thead><tbody>${rows}</tbody></table></div></section>`
  );
}

// draft: what the user typed into this balance's form ({ date, concept,
// amount, status, isError }), or nothing for a fresh form. A decrease in
// flight keeps the form's controls busy (iva-favor.js), not its markup: the
// control with the focus keeps it.
function manualFormMarkup(balance, draft) {
  const value = (text) => escapeHtml(text ?? "");
  const status = draft?.status ?? "";
  return (
    `<form id="iva-manual-movement-form" class="iva-manual-form" data-iva-filing-id="${escapeHtml(balance.filingId)}" novalidate>` +
    `<p class="eyebrow">REGISTRO MANUAL</p>` +
    `<div class="iva-manual-fields">` +
    `<label class="field iva-manual-date"><span>Fecha</span><input name="date" type="date" required value="${value(draft ? draft.date : localIsoDate())}"></label>` +
    `<label class="field iva-manual-concept"><span>Concepto</span><input name="concept" type="text" maxlength="160" placeholder="Describe el movimiento" required value="${value(draft?.concept)}"></label>` +
    `<label class="field iva-manual-amount"><span>Importe</span><input name="amount" type="number" min="0.01" step="0.01" inputmode="decimal" placeholder="0.00" required value="${value(draft?.amount)}"></label>` +
    `<button type="submit" class="button-primary">Disminuir saldo</button>` +
    `</div>` +
    `<p class="iva-note">Se descontará del remanente de este periodo. No modifica declaraciones ni archivos PDF.</p>` +
    `<p id="iva-manual-status" class="iva-manual-status${draft?.isError ? " is-error" : ""}" role="status">${escapeHtml(status)}</p>` +
    `</form>`
  );
}

// balance: the selected period's balance or null; filings: the contributor's.
// draft: what was typed into the balance's manual decrease form, or nothing.
export function balanceDetailMarkup(balance, filings, { draft = null } = {}) {
  if (!balance) {
    return notice("Sin periodos con saldo a favor", "Activa “Incluir agotados” para revisar saldos que ya fueron utilizados.");
  }
  const filing = filings.find((candidate) => sameId(candidate?.id, balance.filingId));
  if (!filing) {
    return notice("Declaración de origen no disponible", "Actualiza el escaneo para volver a consultar los datos del servidor.");
  }
  const movements = Array.isArray(balance.movements) ? balance.movements : [];
  const tail =
    Number(balance.remainingCents) > 0
      ? manualFormMarkup(balance, draft)
      : `<p class="iva-note">Este saldo ya no tiene remanente para registrar otra disminución.</p>`;
  return (
    `<header class="iva-detail-heading"><div><p class="eyebrow">SALDO ORIGINADO EN</p>` +
    `<h3>${escapeHtml(periodTitle(filing))}</h3></div>` +
    `<div class="iva-declared"><span>Saldo declarado</span><strong>${formatCents(balance.declaredCents)}</strong></div></header>` +
    factsMarkup(filing, filings) +
    historyMarkup(movements) +
    tail
  );
}
