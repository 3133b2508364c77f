// The working-folder card of the data tab: the stored folder, choosing and
// saving it (administrators), and the manual scan and its stop (everyone).
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy, setUnavailable } from "../../focus.js";
import { activeBaseUrl, errorText, showToast } from "../../helpers.js";
import { CLIENT_DATA_RELOADS } from "../../operations.js";
import { reload } from "../../registry.js";
import { newest, userChanged } from "../../replies.js";
import { isAdministrator } from "../../shell.js";
import { state } from "../../state.js";
import { beginFolderFill, setLine, setScanWarning } from "./config-datos-common.js";
import { pickFolder } from "./config-datos-picker.js";
import { awaitManualScanOutcome, forgetManualScanOutcome, lastStatusRunning, pollScanStatus } from "./scan-poll.js";
import { loadedConfigurationLines, manualScanSummary, manualScanWarnings, savedConfigurationWarning } from "./scan-text.js";

export const ADMIN_ONLY_MESSAGE = "Solo un usuario administrador puede cambiar la carpeta de trabajo.";

// Loads and saves both draw the stored folder: only the newest may.
const folderDraws = newest();

export async function loadScanConfiguration() {
  if (!state.activeConnection) return;
  const claim = folderDraws.begin();
  const fields = beginFolderFill();
  try {
    const reply = await invoke("get_scan_configuration", { url: activeBaseUrl() });
    if (!claim.current) return;
    const configuration = reply?.configuration ?? {};
    fields.value(els.scanLocalPath, configuration.localPath ?? "");
    fields.value(els.scanSharedPath, configuration.sharedPath ?? "");
    const lines = loadedConfigurationLines(configuration);
    setLine(els.scanConfigurationStatus, lines.status);
    setScanWarning(lines.warning, lines.success);
  } catch (err) {
    if (!claim.current) return;
    setLine(els.scanConfigurationStatus, "");
    setScanWarning(errorText(err));
  }
}

async function saveWorkingFolder() {
  if (!isAdministrator()) {
    setScanWarning(ADMIN_ONLY_MESSAGE);
    return;
  }
  const button = els.saveScanConfiguration;
  setScanWarning("");
  await busy(button, async () => {
    try {
      const localPath = (els.scanLocalPath?.value ?? "").trim();
      if (!localPath) throw new Error("Selecciona o captura la carpeta de trabajo.");
      // A load still on its way would draw the folder as it was before the save.
      folderDraws.begin();
      const reply = await invoke("update_scan_configuration", { url: activeBaseUrl(), input: { localPath } });
      const saved = savedConfigurationWarning(reply?.configuration);
      setLine(els.scanConfigurationStatus, "Carpeta de trabajo guardada y verificada.");
      setScanWarning(saved.warning, saved.success);
      showToast("Configuración de escaneo guardada.");
    } catch (err) {
      setScanWarning(errorText(err));
    }
  });
  setUnavailable(button, !isAdministrator());
}

async function browseWorkingFolder() {
  if (!isAdministrator()) return;
  try {
    const path = await pickFolder("pick_working_folder");
    if (path && els.scanLocalPath) {
      els.scanLocalPath.value = path;
      userChanged(els.scanLocalPath);
    }
  } catch (err) {
    setScanWarning(errorText(err));
  }
}

async function runManualScan() {
  const button = els.runManualScan;
  forgetManualScanOutcome();
  setLine(els.manualScanResult, "Escaneando la carpeta de trabajo…");
  await busy(button, async () => {
    try {
      const reply = await invoke("run_scan", { url: activeBaseUrl() });
      const result = reply?.result;
      if (result === null || result === undefined) {
        setLine(els.manualScanResult, "Escaneo iniciado. El resultado aparecerá cuando termine; puedes continuar usando los módulos.");
        awaitManualScanOutcome();
        await pollScanStatus();
        showToast("Escaneo manual iniciado.");
      } else {
        setLine(els.manualScanResult, manualScanSummary(result));
        const warnings = manualScanWarnings(result);
        if (warnings) setScanWarning(warnings);
        await reload(...CLIENT_DATA_RELOADS);
        showToast("Escaneo manual terminado.");
      }
    } catch (err) {
      setLine(els.manualScanResult, "");
      setScanWarning(errorText(err));
    } finally {
      // Left unavailable only when the latest status says a scan runs.
      setUnavailable(button, lastStatusRunning());
    }
  });
}

async function stopScan() {
  const button = els.stopScan;
  await busy(button, async () => {
    try {
      await invoke("stop_scan", { url: activeBaseUrl() });
      setLine(els.scanRuntimeStatus, "Solicitud enviada. Se terminará el PDF que esté en proceso y se detendrá el escaneo.");
      showToast("Se solicitó detener el escaneo.");
      // Stays unavailable until a tick says the stop was taken or the scan ended.
      setUnavailable(button, true);
    } catch (err) {
      setScanWarning(errorText(err));
    }
  });
}

export function attachScanConfigurationHandlers() {
  els.saveScanConfiguration?.addEventListener("click", saveWorkingFolder);
  els.browseScanFolder?.addEventListener("click", browseWorkingFolder);
  els.runManualScan?.addEventListener("click", runManualScan);
  els.stopScan?.addEventListener("click", stopScan);
}
