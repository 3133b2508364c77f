// The manual decrease of a balance: the form checks what the user typed,
// the server records it and recomputes, and the module is loaded again.
// The form is drawn from its draft (iva-favor-state.js), so what a
// completion writes reaches the form of its own balance, whenever it shows.
import { invoke } from "../../bridge.js";
import { activeBaseUrl, errorText, parseAmountCents, showToast } from "../../helpers.js";
import { state } from "../../state.js";
import { MANUAL_SAVING_TEXT } from "./iva-favor-detail.js";
import { ivaView } from "./iva-favor-state.js";

function fieldsOf(form) {
  const read = (name) => String(form.elements[name]?.value ?? "");
  return { date: read("date"), concept: read("concept"), amount: read("amount") };
}

// Keeps what the user types, so that the next redraw draws it again.
export function keepManualDraft(form) {
  const filingId = Number(form?.dataset.ivaFilingId);
  if (!Number.isFinite(filingId)) return;
  const previous = ivaView.manualDrafts.get(filingId);
  ivaView.manualDrafts.set(filingId, { status: "", isError: false, ...previous, ...fieldsOf(form) });
}

function setStatus(filingId, status, isError) {
  const draft = ivaView.manualDrafts.get(filingId);
  if (draft) ivaView.manualDrafts.set(filingId, { ...draft, status, isError });
}

// deps: loadIvaFavor() (answers whether it drew) and drawDetail(), which
// draws the shown balance's detail again from the state.
export async function submitManualDecrease(form, { loadIvaFavor, drawDetail }) {
  if (!form || !state.activeConnection || ivaView.manualBusy !== null) return;
  const filingId = Number(form.dataset.ivaFilingId);
  keepManualDraft(form);
  const { date, amount, concept: typed } = fieldsOf(form);
  let amountCents;
  try {
    amountCents = parseAmountCents(amount);
  } catch (err) {
    setStatus(filingId, err.message, true);
    drawDetail();
    return;
  }
  const concept = typed.trim();
  if (!date || !concept) {
    setStatus(filingId, "Completa la fecha y el concepto.", true);
    drawDetail();
    return;
  }
  ivaView.manualBusy = filingId;
  ivaView.manualSaved = false;
  setStatus(filingId, MANUAL_SAVING_TEXT, false);
  drawDetail();
  try {
    await invoke("add_iva_favor_manual_movement", { url: activeBaseUrl(), filingId, date, concept, amountCents });
  } catch (err) {
    ivaView.manualBusy = null;
    setStatus(filingId, errorText(err), true);
    drawDetail();
    return;
  }
  // Saved: from here on the form stays disabled until a reload draws the
  // new balance, so the same decrease cannot go out twice.
  ivaView.manualSaved = true;
  if (await loadIvaFavor()) showToast("Disminución manual registrada y saldo recalculado por el servidor.");
}

// A load that drew the server's figures after a saved decrease: the form of
// that balance starts afresh and every form takes input again.
export function settleSavedDecrease() {
  if (!ivaView.manualSaved) return;
  ivaView.manualDrafts.delete(ivaView.manualBusy);
  ivaView.manualBusy = null;
  ivaView.manualSaved = false;
}
