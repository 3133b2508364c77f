// The client template and the bulk import of the data tab (administrators):
// bytes go to and come from the backend untouched.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy, setUnavailable } from "../../focus.js";
import { activeBaseUrl, errorText, saveBytesAsFile, setResultLine, showToast } from "../../helpers.js";
import { CLIENT_DATA_RELOADS } from "../../operations.js";
import { reload } from "../../registry.js";
import { newest } from "../../replies.js";

export const TEMPLATE_FILE_NAME = "plantilla-contribuyentes.xlsx";
const XLSX_TYPE = "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet";
const NO_FILE = "Ningún archivo seleccionado.";

let chosenFile = null;
// Whether an import runs: its button stays disabled until it ends.
let importing = false;

function listOf(value) {
  return Array.isArray(value) ? value : [];
}

// The summary sentence of an import reply.
export function importSummary(reply) {
  let text =
    `Revisados: ${reply?.rowsReviewed}. Creados: ${reply?.created}. Existentes omitidos: ${reply?.skippedExisting}. ` +
    `Duplicados: ${reply?.duplicatesInFile}. Errores: ${listOf(reply?.errors).length}. ${reply?.message ?? ""}`;
  const regimes = listOf(reply?.regimesUnrecognized);
  if (regimes.length) text += ` Regímenes no reconocidos: ${regimes.join(", ")}.`;
  const obligations = listOf(reply?.obligationsUnrecognized);
  if (obligations.length) text += ` Obligaciones no reconocidas: ${obligations.join(", ")}.`;
  return text;
}

// Each action reports its own newest run: a template download does not
// silence an import still running, nor the other way round.
const templateRuns = newest();
const importRuns = newest();

async function downloadTemplate() {
  const mine = templateRuns.begin();
  setResultLine(els.clientImportError, "", "error");
  try {
    const bytes = await invoke("download_client_template", { url: activeBaseUrl() });
    saveBytesAsFile(bytes, TEMPLATE_FILE_NAME, XLSX_TYPE);
    showToast("Plantilla Excel descargada.");
  } catch (err) {
    if (mine.current) setResultLine(els.clientImportError, errorText(err), "error");
  }
}

function forgetChosenFile() {
  chosenFile = null;
  if (els.clientImportFile) els.clientImportFile.value = "";
  setUnavailable(els.importClients, true);
  if (els.clientImportFileName) els.clientImportFileName.textContent = NO_FILE;
}

function chooseFile() {
  chosenFile = els.clientImportFile?.files?.[0] ?? null;
  setUnavailable(els.importClients, !chosenFile || importing);
  if (els.clientImportFileName) els.clientImportFileName.textContent = chosenFile ? chosenFile.name : NO_FILE;
  // The lines of an import still running are that import's to write.
  if (importing) return;
  setResultLine(els.clientImportResult, "", "info");
  setResultLine(els.clientImportError, "", "error");
}

async function importClients() {
  const file = chosenFile;
  if (!file) return;
  const mine = importRuns.begin();
  importing = true;
  setResultLine(els.clientImportResult, "Validando y registrando contribuyentes…", "info");
  setResultLine(els.clientImportError, "", "error");
  await busy(els.importClients, async () => {
    try {
      const content = Array.from(new Uint8Array(await file.arrayBuffer()));
      const reply = await invoke("import_clients", { url: activeBaseUrl(), fileName: file.name, content });
      if (mine.current) setResultLine(els.clientImportResult, importSummary(reply), "info");
      await reload(...CLIENT_DATA_RELOADS);
      showToast("Carga masiva terminada.");
    } catch (err) {
      if (!mine.current) return;
      setResultLine(els.clientImportResult, "", "info");
      setResultLine(els.clientImportError, errorText(err), "error");
    } finally {
      importing = false;
      // A file chosen for the next run meanwhile stays chosen, ready to load.
      if (chosenFile === file) forgetChosenFile();
      else setUnavailable(els.importClients, !chosenFile);
    }
  });
}

export function attachImportHandlers() {
  els.downloadClientTemplate?.addEventListener("click", downloadTemplate);
  els.clientImportFile?.addEventListener("change", chooseFile);
  els.importClients?.addEventListener("click", importClients);
}
