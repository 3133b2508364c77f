// The declaration-file dialog: facts and amounts of one declaration group
// and the buttons that open its files or their folder on this computer.
import { invoke } from "../bridge.js";
import { els } from "../elements.js";
import { busy } from "../focus.js";
import { errorText, escapeHtml, setResultLine } from "../helpers.js";
import { session } from "../replies.js";
import { describeDeclaration } from "./client-detail-declaration.js";

function contentMarkup(view) {
  const terms = view.terms.map(([term, value]) => `<div><dt>${escapeHtml(term)}</dt><dd>${escapeHtml(value)}</dd></div>`);
  const amounts = view.amounts.map(
    ([label, value]) => `<div class="declaration-amount"><span>${escapeHtml(label)}</span> <strong>${escapeHtml(value)}</strong></div>`,
  );
  const actions = view.actions.map((action, index) => {
    const missing = !action.file;
    return (
      `<button type="button" class="secondary-action declaration-file-action" data-action-index="${index}"` +
      `${missing ? ` disabled title="${escapeHtml(action.missingTitle)}"` : ""}>${escapeHtml(action.label)}</button>`
    );
  });
  return (
    `<div class="declaration-file-client"><strong>${escapeHtml(view.clientName)}</strong><span>${escapeHtml(view.rfc)}</span></div>` +
    `<dl class="declaration-file-terms">${terms.join("")}</dl>` +
    `<section class="declaration-file-amounts"><h3>Importe de la declaración</h3>${amounts.join("")}</section>` +
    `<div class="declaration-file-actions${view.compactActions ? " declaration-file-actions-isn" : ""}" role="group" ` +
    `aria-label="Acciones del documento">${actions.join("")}</div>`
  );
}

// Each declaration shown is a session: an opening that ends after the dialog
// moved on to another declaration, or closed, reports nowhere.
const fileSession = session();

async function runAction(button, action) {
  const line = els.declarationFileActionMessage;
  const mine = fileSession.claim();
  setResultLine(line, "Abriendo documento…", "info");
  await busy(button, async () => {
    try {
      await invoke(action.location ? "open_local_location" : "open_local_file", { path: String(action.file.path ?? "") });
      if (mine.current) setResultLine(line, action.location ? "Ubicación abierta en el explorador de archivos." : `${action.label} abierto.`, "info");
    } catch (err) {
      if (mine.current) setResultLine(line, errorText(err), "error");
    }
  });
}

// client: the detail's client record; group: one entry of groupDeclarationFiles.
export function openDeclarationFile(client, obligation, group) {
  const dialog = els.declarationFileDialog;
  const content = els.declarationFileContent;
  if (!dialog || !content) return;
  fileSession.open();
  const view = describeDeclaration(client, obligation, group);
  if (els.declarationFileTitle) els.declarationFileTitle.textContent = view.title;
  content.innerHTML = contentMarkup(view);
  setResultLine(els.declarationFileActionMessage, "", "info");
  for (const button of content.querySelectorAll(".declaration-file-action")) {
    button.addEventListener("click", () => runAction(button, view.actions[Number(button.dataset.actionIndex)]));
  }
  if (!dialog.open) dialog.showModal();
}

function closeDeclarationFile() {
  fileSession.close();
  els.declarationFileDialog?.close();
}

export function attachDeclarationFileDialog() {
  els.closeDeclarationFileDialog?.addEventListener("click", closeDeclarationFile);
  els.declarationFileDialog?.addEventListener("close", () => {
    if (!els.declarationFileDialog.open) fileSession.close();
  });
}
