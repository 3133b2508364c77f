// The database backup card of the data tab (administrators): where and when
// the backend copies its database, how long copies are kept, the state of
// the last copy, and a copy made at once.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { activeBaseUrl, errorText, showToast } from "../../helpers.js";
import { isAdministrator } from "../../shell.js";
import { state } from "../../state.js";
import { setLine } from "./config-datos-common.js";
import { pickFolder } from "./config-datos-picker.js";
import { backupErrorText, backupHealth, backupStatusText, backupWarningText } from "./backup-format.js";

const DEFAULT_TIME = "23:00";
const DEFAULT_RETENTION = 14;

function nowSeconds() {
  return Math.floor(Date.now() / 1000);
}

function setError(text) {
  setLine(els.databaseBackupError, text, "error");
}

function setStatus(text) {
  setLine(els.databaseBackupStatus, text);
}

export function renderDatabaseBackup(configuration) {
  const c = configuration ?? {};
  if (els.databaseBackupPrimaryFolder) els.databaseBackupPrimaryFolder.value = c.primaryFolder || "";
  if (els.databaseBackupDailyTime) els.databaseBackupDailyTime.value = c.dailyTime || DEFAULT_TIME;
  if (els.databaseBackupRetentionDays) {
    els.databaseBackupRetentionDays.value = String(Number(c.retentionDays) || DEFAULT_RETENTION);
  }
  if (els.databaseBackupAutomatedEnabled) els.databaseBackupAutomatedEnabled.checked = c.automatedEnabled !== false;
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

export async function loadDatabaseBackup() {
  if (!state.activeConnection || !isAdministrator()) return;
  setStatus("Consultando la configuración de copias…");
  setError("");
  try {
    renderDatabaseBackup(await invoke("get_database_backup_configuration", { url: activeBaseUrl() }));
  } catch (err) {
    setStatus("");
    setError(errorText(err));
  }
}

function formInput() {
  return {
    primaryFolder: (els.databaseBackupPrimaryFolder?.value ?? "").trim(),
    dailyTime: els.databaseBackupDailyTime?.value ?? "",
    // The backend checks the range; an empty field goes as 0.
    retentionDays: Number(els.databaseBackupRetentionDays?.value ?? ""),
    automatedEnabled: els.databaseBackupAutomatedEnabled?.checked === true,
  };
}

async function saveConfiguration() {
  const button = els.saveDatabaseBackupConfiguration;
  if (button) button.disabled = true;
  setError("");
  setStatus("Guardando la configuración…");
  try {
    const input = formInput();
    renderDatabaseBackup(await invoke("save_database_backup_configuration", { url: activeBaseUrl(), input }));
    showToast("Configuración de copias guardada.");
  } catch (err) {
    setStatus("");
    setError(errorText(err));
  } finally {
    if (button) button.disabled = false;
  }
}

async function runBackupNow() {
  const button = els.runDatabaseBackup;
  if (button) button.disabled = true;
  setError("");
  setStatus("Creando y revisando la copia…");
  try {
    const reply = await invoke("run_database_backup", { url: activeBaseUrl() });
    renderDatabaseBackup(reply?.configuration);
    setStatus(reply?.message ?? "");
    showToast("Respaldo de base de datos terminado.");
  } catch (err) {
    setStatus("");
    setError(errorText(err));
    // The stored outcome of the attempt says more than the transport error.
    await loadDatabaseBackup();
  } finally {
    if (button) button.disabled = false;
  }
}

async function browseBackupFolder() {
  if (!isAdministrator()) return;
  setError("");
  try {
    const path = await pickFolder("pick_backup_folder");
    if (path && els.databaseBackupPrimaryFolder) els.databaseBackupPrimaryFolder.value = path;
  } catch (err) {
    setError(errorText(err));
  }
}

export function attachDatabaseBackupHandlers() {
  els.browseDatabaseBackupFolder?.addEventListener("click", browseBackupFolder);
  els.saveDatabaseBackupConfiguration?.addEventListener("click", saveConfiguration);
  els.runDatabaseBackup?.addEventListener("click", runBackupNow);
}
