// Texts of the scan card and the scan banner, and the change detection of
// the scan-status poll. Free of the document, so they can be checked alone.
import { formatDate } from "../../formats.js";

const SCOPE_LABELS = new Map([
  ["pendientes_inicio", "Revisión incremental al iniciar el backend"],
  ["contribuyente", "Escaneo puntual del contribuyente"],
  ["archivo", "Análisis puntual de archivo"],
]);

function textOf(value) {
  return value === null || value === undefined ? "" : String(value);
}

// An absent or null counter reads 0.
function count(value) {
  return value ?? 0;
}

function listOf(value) {
  return Array.isArray(value) ? value : [];
}

export function scanState(status) {
  return typeof status?.state === "string" ? status.state : "idle";
}

// "{m} min {r} s" or "{r} s"; empty for anything but a finite number ≥ 0.
export function durationText(seconds) {
  if (typeof seconds !== "number" || !Number.isFinite(seconds) || seconds < 0) return "";
  const minutes = Math.floor(seconds / 60);
  // Rounded so that a fractional count does not show binary noise (15.299999…).
  const rest = Math.round((seconds - 60 * minutes) * 1000) / 1000;
  return minutes > 0 ? `${minutes} min ${rest} s` : `${rest} s`;
}

// `startedAt` holds Unix seconds; empty when there is no usable instant.
export function startTimeText(startedAt) {
  const seconds = Number(startedAt);
  if (!Number.isFinite(seconds) || seconds <= 0) return "";
  const instant = new Date(seconds * 1000);
  // Beyond the range of a date the formatter would throw on every tick.
  if (Number.isNaN(instant.getTime())) return "";
  return formatDate(instant, { hour: "2-digit", minute: "2-digit" });
}

function ocrText(status) {
  const page = Number(status.currentPage) || 0;
  const pages = Number(status.totalPages) || 0;
  if (page && pages) return `OCR · página ${page}/${pages}`;
  if (pages) return `OCR · ${pages} páginas preparadas`;
  return "OCR · preparando páginas";
}

export function progressText(status) {
  const scope = SCOPE_LABELS.get(status?.scanScope) ?? "Escaneo completo";
  const clients = `Contribuyentes revisados: ${count(status?.clientsScanned)}/${count(status?.clientsTotal)}`;
  const phase = textOf(status?.phase);
  const currentFile = textOf(status?.currentFile);
  if (!currentFile) return phase ? `${scope} · ${phase}: ${clients}` : `${scope} · ${clients}`;
  const file = currentFile.split(/[\\/]/).pop();
  let method;
  if (status.currentFileMethod === "ocr") method = ocrText(status);
  else if (status.currentFileMethod === "texto") method = "extracción de texto del PDF";
  else method = phase || "preparando PDF";
  const elapsed = durationText(status.currentFileElapsedSeconds);
  const details = elapsed ? `${method} · tiempo: ${elapsed}` : method;
  return `${scope} · ${clients} · ${file} · ${details}`;
}

export function bannerText(status) {
  const start = startTimeText(status?.startedAt);
  return start ? `${progressText(status)}. Inició a las ${start}.` : `${progressText(status)}.`;
}

export function runtimeText(status) {
  const s = status ?? {};
  switch (scanState(s)) {
    case "running":
      return `${progressText(s)}.`;
    case "completed":
      return (
        `Último escaneo terminado. Clientes ubicados: ${count(s.clientsMatched)}/${count(s.clientsTotal)}; ` +
        `archivos revisados: ${count(s.filesSeen)}; enlazados: ${count(s.filesLinked)}; ` +
        `no válidos: ${count(s.filesInvalid)}; errores: ${count(s.errors)}.`
      );
    case "cancelled":
      return (
        `Escaneo detenido. Clientes revisados: ${count(s.clientsScanned)}/${count(s.clientsTotal)}; ` +
        `archivos procesados antes de detenerlo: ${count(s.filesSeen)}.`
      );
    case "error":
      return `Error del escaneo: ${textOf(s.message) || "No se pudo completar el escaneo."}`;
    default:
      return "";
  }
}

export function manualScanSummary(result) {
  return (
    `Archivos: ${count(result.filesSeen)}. Reutilizados: ${count(result.filesReused)}. ` +
    `Procesados: ${count(result.filesProcessed)}. Enlazados: ${count(result.filesLinked)}. ` +
    `No válidos: ${count(result.filesInvalid)}. No localizados: ${count(result.filesMissing)}.`
  );
}

export function manualScanWarnings(result) {
  return listOf(result.warnings).join(" ");
}

// What a client scan that ended says in the client detail.
export function clientScanOutcome(status) {
  const s = status ?? {};
  if (s.state === "completed") {
    return (
      `Escaneo puntual terminado: ${count(s.filesSeen)} PDF revisados, ${count(s.filesLinked)} enlazados, ` +
      `${count(s.filesInvalid)} no válidos y ${count(s.errors)} errores. No se modificó la vigilancia de carpetas.`
    );
  }
  return (
    `Escaneo puntual detenido: ${count(s.filesSeen)} PDF revisados antes de detenerse. ` +
    "No se conciliaron archivos faltantes ni se modificó la vigilancia de carpetas."
  );
}

function sharedText(configuration) {
  return `Recurso compartido detectado: ${textOf(configuration.sharedPath) || "ruta de red registrada"}.`;
}

// Status and warning lines of a loaded ScanConfiguration.
export function loadedConfigurationLines(configuration) {
  const c = configuration ?? {};
  const shared = c.configured === true && c.sharedResource === true;
  const markers = listOf(c.markers).join(", ");
  let status = "No se ha configurado una carpeta de trabajo.";
  if (c.configured === true) status = markers ? `Carpeta configurada. Marcadores activos: ${markers}.` : "Carpeta configurada.";
  const warning = textOf(c.warning) || (shared ? sharedText(c) : "");
  return { status, warning, success: shared };
}

// The warning line after the working folder was saved.
export function savedConfigurationWarning(configuration) {
  const c = configuration ?? {};
  const shared = c.sharedResource === true;
  const warning = textOf(c.warning) || (shared ? sharedText(c) : "Aviso: la carpeta no aparece como recurso compartido de red.");
  return { warning, success: shared };
}

// A revision as a big integer, when its decimal text is digits only.
export function revisionOf(value) {
  if (value === null || value === undefined) return null;
  const text = String(value);
  return /^[0-9]+$/.test(text) ? BigInt(text) : null;
}

// memory: { lastRevision (BigInt or null), lastChangeKey (text or null) }.
// Answers whether the backend's data changed since the last tick, with the
// memory to keep. Revisions decide when the backend sends them; otherwise a
// finished scan's key does, and the first key seen only sets the mark unless
// a scan is `awaited` (then no earlier finished scan exists to compare with).
export function detectScanChange(status, memory, awaited = false) {
  const state = scanState(status);
  const revision = revisionOf(status?.scanRevision);
  if (revision !== null) {
    const changed = memory.lastRevision === null ? revision > 0n && state !== "running" : revision > memory.lastRevision;
    return { changed, lastRevision: revision, lastChangeKey: memory.lastChangeKey };
  }
  const finishedAt = textOf(status?.finishedAt);
  if (state === "running" || finishedAt === "") {
    return { changed: false, lastRevision: memory.lastRevision, lastChangeKey: memory.lastChangeKey };
  }
  const key = [state, textOf(status?.startedAt), finishedAt, count(status?.filesSeen), count(status?.filesProcessed)].join("|");
  return {
    changed: memory.lastChangeKey === null ? awaited : key !== memory.lastChangeKey,
    lastRevision: memory.lastRevision,
    lastChangeKey: key,
  };
}
