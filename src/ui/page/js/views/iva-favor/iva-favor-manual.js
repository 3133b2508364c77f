// The manual decrease of a balance: the form checks what the user typed,
// the server records it and recomputes, and the module is loaded again.
import { invoke } from "../../bridge.js";
import { activeBaseUrl, errorText, parseAmountCents, showToast } from "../../helpers.js";
import { state } from "../../state.js";
import { MANUAL_SAVING_TEXT } from "./iva-favor-detail.js";
import { ivaView } from "./iva-favor-state.js";

function currentForm() {
  return document.getElementById("iva-manual-movement-form");
}

function setStatus(form, text, isError) {
  const line = form?.querySelector("#iva-manual-status");
  if (!line) return;
  line.textContent = text;
  line.classList.toggle("is-error", isError);
}

function setFormDisabled(form, disabled) {
  for (const control of form?.querySelectorAll("input, button") ?? []) control.disabled = disabled;
}

// deps: loadIvaFavor() (answers whether it drew) and render().
export async function submitManualDecrease(form, { loadIvaFavor, render }) {
  if (!form || !state.activeConnection || ivaView.manualPending) return;
  let amountCents;
  try {
    amountCents = parseAmountCents(form.elements.amount?.value);
  } catch (err) {
    setStatus(form, err.message, true);
    return;
  }
  const date = String(form.elements.date?.value ?? "");
  const concept = String(form.elements.concept?.value ?? "").trim();
  if (!date || !concept) {
    setStatus(form, "Completa la fecha y el concepto.", true);
    return;
  }
  const filingId = Number(form.dataset.ivaFilingId);
  ivaView.manualPending = true;
  setFormDisabled(form, true);
  setStatus(form, MANUAL_SAVING_TEXT, false);
  try {
    await invoke("add_iva_favor_manual_movement", { url: activeBaseUrl(), filingId, date, concept, amountCents });
  } catch (err) {
    ivaView.manualPending = false;
    // A render meanwhile may have drawn the form anew.
    const shown = currentForm() ?? form;
    setStatus(shown, errorText(err), true);
    setFormDisabled(shown, false);
    return;
  }
  const loaded = await loadIvaFavor();
  ivaView.manualPending = false;
  // A failed reload leaves the form as it is, disabled: the decrease is saved
  // and must not go out twice.
  if (!loaded) return;
  render();
  showToast("Disminución manual registrada y saldo recalculado por el servidor.");
}
