// The obligation-period dialog: asks from which month (of one exercise) an
// obligation change applies. One request at a time; a new one answers the
// previous with nothing.
import { els } from "../elements.js";

let pending = null;

function settle(answer) {
  const resolve = pending;
  pending = null;
  resolve?.(answer);
}

// Resolves with { year, month } or with null when the user cancels.
export function askObligationPeriod(year, month, title, message) {
  const dialog = els.obligationPeriodDialog;
  if (!dialog) return Promise.resolve({ year, month });
  settle(null);
  if (els.obligationPeriodTitle) els.obligationPeriodTitle.textContent = title ?? "";
  if (els.obligationPeriodMessage) els.obligationPeriodMessage.textContent = message ?? "";
  const yearSelect = els.obligationPeriodYear;
  if (yearSelect) {
    const option = document.createElement("option");
    option.value = String(year);
    option.textContent = String(year);
    yearSelect.replaceChildren(option);
    yearSelect.value = String(year);
  }
  if (els.obligationPeriodMonth) els.obligationPeriodMonth.value = String(month);
  const answer = new Promise((resolve) => {
    pending = resolve;
  });
  if (!dialog.open) dialog.showModal();
  return answer;
}

function confirmPeriod(event) {
  event.preventDefault();
  const year = Number(els.obligationPeriodYear?.value);
  const month = Number(els.obligationPeriodMonth?.value);
  if (!Number.isInteger(year) || year < 1 || !Number.isInteger(month) || month < 1 || month > 12) return;
  settle({ year, month });
  els.obligationPeriodDialog?.close();
}

export function attachObligationPeriodDialog() {
  const dialog = els.obligationPeriodDialog;
  if (!dialog) return;
  els.obligationPeriodForm?.addEventListener("submit", confirmPeriod);
  for (const button of [els.cancelObligationPeriod, els.closeObligationPeriodDialog]) {
    button?.addEventListener("click", () => dialog.close());
  }
  // Escape, ×, "Cancelar": whatever closed it without an answer cancels.
  dialog.addEventListener("close", () => settle(null));
}
