// The page-wide scan-status poll: every 2,000 ms from the shell's opening it
// draws the scan banner, the scan card's live lines and the client detail's
// scan button, reloads other views when a scan changed the data, and tells
// the client detail how its own scan ended. Also the client scan itself.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { setShown, setUnavailable } from "../../focus.js";
import { activeBaseUrl, errorText, setResultLine, settleAll, showToast } from "../../helpers.js";
import { CLIENT_DATA_RELOADS, OP } from "../../operations.js";
import { call, reload } from "../../registry.js";
import { session, unchanged } from "../../replies.js";
import { state } from "../../state.js";
import { selectedClientId } from "../../clients/client-state.js";
import { showWorkingFolderNote, workingFolderFill } from "./config-datos-common.js";
import {
  bannerText,
  clientScanOutcome,
  detectScanChange,
  revisionOf,
  runtimeText,
  scanState,
} from "./scan-text.js";

export const POLL_INTERVAL_MS = 2000;
const DETAIL_MESSAGE_ID = "client-detail-action-message";
const CLIENT_SCAN_BUTTON_ID = "scan-client-button";
const SCAN_RUNNING_MESSAGE = "Ya hay un escaneo en curso; espera a que termine antes de iniciar otro.";

const poll = {
  timer: null,
  inFlight: false,
  lastRevision: null,
  lastChangeKey: null,
  // { clientId: number, baselineRevision: decimal text, run: claim of its
  // client scan } while a client scan is awaited.
  pendingClientScan: null,
  // Whether the last status drawn said a scan runs.
  running: false,
};

// The client scan, whose button a tick must not enable while its command
// runs: a status drawn meanwhile may predate the action.
export const scanActions = { clientScan: false };

export function lastStatusRunning() {
  return poll.running;
}

// The client scan awaited by the poll: a newer one replaces it, its end or
// a failed start closes it.
const clientScanRun = session();
// A manual scan that goes on in the backend, waiting for its outcome, and
// whether a tick has seen it run since.
const manualScanWait = session();
let manualScanSeenRunning = false;

export function resetScanChangeState() {
  poll.lastRevision = null;
  poll.lastChangeKey = null;
  poll.pendingClientScan = null;
  clientScanRun.close();
  manualScanWait.close();
}

// The manual scan's line waits for the end of the scan it started; a newer
// manual scan takes the line over.
export function awaitManualScanOutcome() {
  manualScanWait.open();
  manualScanSeenRunning = false;
}

export function forgetManualScanOutcome() {
  manualScanWait.close();
}

function openDetailClientId() {
  return document.getElementById(CLIENT_SCAN_BUTTON_ID) ? selectedClientId() : null;
}

function writeDetailMessage(text, tone = "info") {
  setResultLine(document.getElementById(DETAIL_MESSAGE_ID), text, tone);
}

function setHidden(element, hidden) {
  if (element) element.hidden = hidden;
}

function fillWorkingPath(status, current) {
  const workingPath = typeof status?.workingPath === "string" ? status.workingPath : "";
  if (!workingPath || state.currentView !== "configuracion") return;
  const unc = workingPath.startsWith("\\\\");
  const fields = workingFolderFill();
  if (els.scanLocalPath?.value.trim() === "") fields.value(els.scanLocalPath, workingPath);
  if (unc && els.scanSharedPath?.value.trim() === "") fields.value(els.scanSharedPath, workingPath);
  if (current !== "error") {
    showWorkingFolderNote(unc ? `Recurso compartido detectado: ${workingPath}.` : "La carpeta de trabajo está guardada en el backend.");
  }
}

// The client detail's scan button follows the last status drawn; a detail
// drawn anew (a reload after a change) takes it again.
function syncClientScanButton() {
  const clientButton = document.getElementById(CLIENT_SCAN_BUTTON_ID);
  if (clientButton) {
    setUnavailable(clientButton, poll.running || clientButton.hasAttribute("data-inactive-client") || scanActions.clientScan);
  }
}

export function renderScanStatus(status) {
  const current = scanState(status);
  const running = current === "running";
  poll.running = running;
  fillWorkingPath(status, current);

  const banner = els.dashboardScanStatus;
  if (banner) {
    banner.hidden = !running;
    banner.classList.toggle("is-running", running);
    banner.setAttribute("aria-busy", running ? "true" : "false");
  }
  if (els.stopScan) {
    setShown(els.stopScan, running);
    setUnavailable(els.stopScan, status?.cancelRequested === true);
  }
  // While their own request runs, the scan's buttons are busy besides.
  setUnavailable(els.runManualScan, running);
  syncClientScanButton();
  if (running && els.dashboardScanStatusLabel) els.dashboardScanStatusLabel.textContent = bannerText(status);
  setResultLine(els.scanRuntimeStatus, runtimeText(status), "info");
}

function renderPollFailure(err) {
  poll.running = false;
  if (els.dashboardScanStatus) {
    els.dashboardScanStatus.hidden = true;
    els.dashboardScanStatus.classList.remove("is-running");
    els.dashboardScanStatus.setAttribute("aria-busy", "false");
  }
  setResultLine(els.scanRuntimeStatus, `No se pudo consultar el estado del escaneo: ${errorText(err)}`, "error");
}

function reloadLists() {
  const tasks = [...CLIENT_DATA_RELOADS];
  if (state.currentView === "iva-favor") tasks.push(OP.loadIvaFavor);
  return tasks;
}

// Whatever its scope, a scan that changed the data leaves every list stale;
// the start-up review also reloads the open client detail.
async function reloadAfterChange(status) {
  const tasks = reloadLists();
  const detailId = status?.scanScope === "pendientes_inicio" ? openDetailClientId() : null;
  if (detailId !== null) tasks.push(() => call(OP.loadClientDetail, detailId));
  await reload(...tasks);
}

// The end of the scan replaces the manual scan's "the result will appear"
// line: a finished scan that changed the data, or the first finished status
// after the scan was seen running.
// Answers whether it did.
function showManualScanOutcome(status, changed) {
  if (!manualScanWait.claim().current) return false;
  const current = scanState(status);
  if (current === "running") {
    manualScanSeenRunning = true;
    return false;
  }
  if ((!changed && !manualScanSeenRunning) || !["completed", "cancelled", "error"].includes(current)) return false;
  manualScanWait.close();
  setResultLine(els.manualScanResult, runtimeText(status), current === "error" ? "error" : "info");
  return true;
}

// The awaited client scan's end, when this status reports it: the pending
// record, and whether the scan was that client's own and reloads the views.
function clientScanEnd(status) {
  const pending = poll.pendingClientScan;
  const current = scanState(status);
  if (!pending || !pending.run.current || current === "running") return null;
  const revision = revisionOf(status?.scanRevision);
  if (revision === null || revision <= BigInt(pending.baselineRevision)) return null;
  const own = status.scanScope === "contribuyente" && Number(status.scanClientId) === pending.clientId;
  return { pending, own, reloads: own && (current === "completed" || current === "cancelled") };
}

async function completeClientScan(status, { pending, own }) {
  const current = scanState(status);
  if (!pending.run.current) return;
  poll.pendingClientScan = null;
  clientScanRun.close();
  if (!own) {
    if (openDetailClientId() === pending.clientId) {
      writeDetailMessage("Otro escaneo terminó antes que el puntual; no se actualizó este contribuyente. Vuelve a intentarlo.");
    }
  } else if (current === "completed" || current === "cancelled") {
    await reload(...reloadLists());
    if (openDetailClientId() === pending.clientId) {
      await settleAll([() => call(OP.loadClientDetail, pending.clientId)]);
      writeDetailMessage(clientScanOutcome(status));
    }
  } else if (openDetailClientId() === pending.clientId) {
    const message = typeof status.message === "string" && status.message ? status.message : "error desconocido";
    writeDetailMessage(`No se pudo terminar el escaneo puntual: ${message}`, "error");
  }
}

// One tick; a tick while another is in flight does nothing.
export async function pollScanStatus() {
  if (!state.activeConnection || poll.inFlight) return;
  poll.inFlight = true;
  try {
    let status;
    try {
      status = await invoke("get_scan_status", { url: activeBaseUrl() });
    } catch (err) {
      renderPollFailure(err);
      return;
    }
    renderScanStatus(status);
    // A manual scan that is waited for ends the first time a finished scan is
    // seen, even when no earlier one set the mark to compare it with.
    const waited = manualScanWait.claim().current;
    const outcome = detectScanChange(status, poll, waited);
    poll.lastRevision = outcome.lastRevision;
    poll.lastChangeKey = outcome.lastChangeKey;
    const ended = showManualScanOutcome(status, outcome.changed);
    const clientScan = clientScanEnd(status);
    // A client scan's own end reloads the views itself, its detail last.
    // The start-up review reloads as soon as the data changed; any other scan
    // once it has finished.
    const finished = status?.scanScope === "pendientes_inicio" || scanState(status) !== "running";
    if (((outcome.changed && finished) || ended) && !clientScan?.reloads) await reloadAfterChange(status);
    if (clientScan) await completeClientScan(status, clientScan);
    syncClientScanButton();
  } finally {
    poll.inFlight = false;
  }
}

export function startScanPoll() {
  if (poll.timer !== null) clearInterval(poll.timer);
  resetScanChangeState();
  const tick = () => pollScanStatus().catch((err) => console.error("pollScanStatus:", err));
  tick();
  poll.timer = setInterval(tick, POLL_INTERVAL_MS);
}

// The client detail's "Escanear contribuyente". Its button comes back only
// through a tick's drawing, once the scan state allows it.
export async function runClientScan(clientId) {
  const button = document.getElementById(CLIENT_SCAN_BUTTON_ID);
  if (!state.activeConnection || !button || !document.getElementById(DETAIL_MESSAGE_ID)) return;
  const id = Number(clientId);
  // The detail's line is this client's only while its detail stays open.
  const detail = unchanged(openDetailClientId);
  const write = (text, tone) => {
    if (detail.current) writeDetailMessage(text, tone);
  };
  let run = null;
  scanActions.clientScan = true;
  setUnavailable(button, true);
  write("Iniciando escaneo de los PDF de este contribuyente…");
  try {
    const url = activeBaseUrl();
    const current = await invoke("get_scan_status", { url });
    // Refused before it starts: a scan awaited already stays awaited.
    if (current?.state === "running") throw new Error(SCAN_RUNNING_MESSAGE);
    const baseline = revisionOf(current?.scanRevision);
    run = clientScanRun.open();
    poll.pendingClientScan = { clientId: id, baselineRevision: baseline === null ? "0" : baseline.toString(), run };
    await invoke("run_client_scan", { url, clientId: id });
    // A backend that answers only when the run has ended lets a tick report
    // the end first; the start is then old news.
    if (run.current) {
      write("Escaneo iniciado. Solo se procesará la carpeta de este contribuyente; no se cambiará la vigilancia de carpetas.");
      await pollScanStatus();
      showToast("Escaneo puntual iniciado.");
    }
  } catch (err) {
    if (run?.current) {
      poll.pendingClientScan = null;
      clientScanRun.close();
    }
    write(errorText(err), "error");
    await pollScanStatus();
  } finally {
    scanActions.clientScan = false;
  }
  await pollScanStatus();
}
