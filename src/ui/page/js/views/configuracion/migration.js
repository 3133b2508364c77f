// The migration card of the data tab (administrators): the client data
// exported as a JSON file and such a file imported, reconciled by RFC.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy } from "../../focus.js";
import { activeBaseUrl, errorText, saveBytesAsFile, showToast } from "../../helpers.js";
import { CLIENT_DATA_RELOADS } from "../../operations.js";
import { reload } from "../../registry.js";
import { setLine } from "./config-datos-common.js";

const JSON_TYPE = "application/json;charset=utf-8";

export const RESTORE_CONFIRMATION =
  "El respaldo se conciliará por RFC: conservará los datos existentes y completará los campos vacíos. " +
  "Agregará regímenes, obligaciones y vencimientos reconocidos que falten; las nuevas fechas quedarán pendientes " +
  "hasta que el escaneo encuentre sus PDF. No se importan enlaces ni archivos PDF. ¿Deseas continuar?";

let chosenFile = null;

function twoDigits(value) {
  return String(value).padStart(2, "0");
}

// "quelvar-contribuyentes-YYYYMMDDHHMMSS.json", the instant in UTC.
export function migrationFileName(date) {
  const stamp =
    String(date.getUTCFullYear()).padStart(4, "0") +
    twoDigits(date.getUTCMonth() + 1) +
    twoDigits(date.getUTCDate()) +
    twoDigits(date.getUTCHours()) +
    twoDigits(date.getUTCMinutes()) +
    twoDigits(date.getUTCSeconds());
  return `quelvar-contribuyentes-${stamp}.json`;
}

async function exportForMigration() {
  setLine(els.backupError, "", "error");
  setLine(els.backupResult, "Generando respaldo…");
  await busy(els.downloadBackup, async () => {
    try {
      const bytes = await invoke("download_backup", { url: activeBaseUrl() });
      saveBytesAsFile(bytes, migrationFileName(new Date()), JSON_TYPE);
      setLine(els.backupResult, "Archivo JSON exportado para migración.");
      showToast("Archivo de migración exportado.");
    } catch (err) {
      setLine(els.backupResult, "");
      setLine(els.backupError, errorText(err), "error");
    }
  });
}

async function importMigration() {
  const input = els.backupFile;
  chosenFile = input?.files?.[0] ?? null;
  // Cleared at once, so that choosing the same file again still starts an import.
  if (input) input.value = "";
  const file = chosenFile;
  if (!file) return;
  if (!window.confirm(RESTORE_CONFIRMATION)) {
    chosenFile = null;
    return;
  }
  setLine(els.backupError, "", "error");
  setLine(els.backupResult, "Validando y restaurando respaldo…");
  await busy(els.selectBackup, async () => {
    try {
      const content = Array.from(new Uint8Array(await file.arrayBuffer()));
      const reply = await invoke("restore_backup", { url: activeBaseUrl(), content });
      const raw = reply?.message;
      const message = raw === null || raw === undefined || raw === "" ? "Respaldo restaurado correctamente." : String(raw);
      setLine(els.backupResult, message);
      await reload(...CLIENT_DATA_RELOADS);
      showToast("Respaldo restaurado.");
    } catch (err) {
      setLine(els.backupResult, "");
      setLine(els.backupError, errorText(err), "error");
    } finally {
      chosenFile = null;
    }
  });
}

export function attachMigrationHandlers() {
  els.downloadBackup?.addEventListener("click", exportForMigration);
  els.backupFile?.addEventListener("change", importMigration);
}
