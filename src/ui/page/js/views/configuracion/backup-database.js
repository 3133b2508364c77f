// The database backup card of the data tab (administrators): where and when
// the backend copies its database, how long copies are kept, the state of
// the last copy, and a copy made at once.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy } from "../../focus.js";
import { activeBaseUrl, errorText, parseWholeNumber, showToast } from "../../helpers.js";
import { fillFields, newest, userChanged } from "../../replies.js";
import { isAdministrator } from "../../shell.js";
import { state } from "../../state.js";
import { setLine } from "./config-datos-common.js";
import { pickFolder } from "./config-datos-picker.js";
import { backupErrorText, backupHealth, backupStatusText, backupWarningText } from "./backup-format.js";

const DEFAULT_TIME = "23:00";
const DEFAULT_RETENTION = 14;
const MAX_RETENTION = 65535;
export const RETENTION_MESSAGE = `Los días de conservación deben ser un número entero entre 0 y ${MAX_RETENTION}.`;

// A load, a save and a run each draw the stored configuration: only the
// newest may, so an older answer never undoes a newer one. A save or a run
// takes its claim when it answers: a copy that ends after a later load
// still shows its outcome and its time.
const configurationDraws = newest();

function nowSeconds() {
  return Math.floor(Date.now() / 1000);
}

function setError(text) {
  setLine(els.databaseBackupError, text, "error");
}

function setStatus(text) {
  setLine(els.databaseBackupStatus, text);
}

// fields: the fill begun when the request left; what the user changed
// since stays as typed.
export function renderDatabaseBackup(configuration, fields) {
  const c = configuration ?? {};
  fields.value(els.databaseBackupPrimaryFolder, c.primaryFolder || "");
  fields.value(els.databaseBackupDailyTime, c.dailyTime || DEFAULT_TIME);
  fields.value(els.databaseBackupRetentionDays, String(Number(c.retentionDays) || DEFAULT_RETENTION));
  fields.checked(els.databaseBackupAutomatedEnabled, c.automatedEnabled !== false);
  const badge = els.databaseBackupHealth;
  if (badge) {
    const health = backupHealth(c.lastSuccessAt, nowSeconds());
    badge.classList.remove("is-warning", "is-danger");
    if (health.tone) badge.classList.add(health.tone);
    badge.textContent = health.text;
  }
  setLine(els.databaseBackupWarning, backupWarningText(c));
  setError(backupErrorText(c));
  setStatus(backupStatusText(c));
}

// Answers the stored configuration it drew, or null.
export async function loadDatabaseBackup() {
  if (!state.activeConnection || !isAdministrator()) return null;
  const claim = configurationDraws.begin();
  const fields = fillFields();
  setStatus("Consultando la configuración de copias…");
  setError("");
  try {
    const configuration = await invoke("get_database_backup_configuration", { url: activeBaseUrl() });
    if (!claim.current) return null;
    renderDatabaseBackup(configuration, fields);
    return configuration ?? {};
  } catch (err) {
    if (!claim.current) return null;
    setStatus("");
    setError(errorText(err));
    return null;
  }
}

// The field as the backend takes it: a whole number of days the bridge can
// carry (the backend decides the useful range); an empty field goes as 0.
export function retentionDays(value) {
  return parseWholeNumber(value, 0, MAX_RETENTION, RETENTION_MESSAGE);
}

function formInput() {
  return {
    primaryFolder: (els.databaseBackupPrimaryFolder?.value ?? "").trim(),
    dailyTime: els.databaseBackupDailyTime?.value ?? "",
    retentionDays: retentionDays(els.databaseBackupRetentionDays?.value),
    automatedEnabled: els.databaseBackupAutomatedEnabled?.checked === true,
  };
}

async function saveConfiguration() {
  setError("");
  setStatus("Guardando la configuración…");
  await busy(els.saveDatabaseBackupConfiguration, async () => {
    try {
      const input = formInput();
      const fields = fillFields();
      const saved = await invoke("save_database_backup_configuration", { url: activeBaseUrl(), input });
      configurationDraws.begin();
      renderDatabaseBackup(saved, fields);
      showToast("Configuración de copias guardada.");
    } catch (err) {
      setStatus("");
      setError(errorText(err));
    }
  });
}

async function runBackupNow() {
  setError("");
  setStatus("Creando y revisando la copia…");
  await busy(els.runDatabaseBackup, async () => {
    try {
      const fields = fillFields();
      const reply = await invoke("run_database_backup", { url: activeBaseUrl() });
      configurationDraws.begin();
      renderDatabaseBackup(reply?.configuration, fields);
      setStatus(reply?.message ?? "");
      showToast("Respaldo de base de datos terminado.");
    } catch (err) {
      const failure = errorText(err);
      setStatus("");
      setError(failure);
      // The stored outcome of the attempt says more than the transport error,
      // but when it records no failure the run's own error stays: a copy that
      // failed must not read as a success.
      const stored = await loadDatabaseBackup();
      if (stored && !backupErrorText(stored)) setError(failure);
    }
  });
}

async function browseBackupFolder() {
  if (!isAdministrator()) return;
  setError("");
  try {
    const path = await pickFolder("pick_backup_folder");
    if (path && els.databaseBackupPrimaryFolder) {
      els.databaseBackupPrimaryFolder.value = path;
      userChanged(els.databaseBackupPrimaryFolder);
    }
  } catch (err) {
    setError(errorText(err));
  }
}

export function attachDatabaseBackupHandlers() {
  els.browseDatabaseBackupFolder?.addEventListener("click", browseBackupFolder);
  els.saveDatabaseBackupConfiguration?.addEventListener("click", saveConfiguration);
  els.runDatabaseBackup?.addEventListener("click", runBackupNow);
}
