// Shared helpers of every view.
import { els } from "./elements.js";
import { state } from "./state.js";

export const MONTH_NAMES = Object.freeze([
  "Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio",
  "Julio", "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre",
]);

export const LOCALE = "es-MX";

export const NO_ACTIVE_CONNECTION = "No hay una conexión activa con el backend.";

// A connection record with `host` and `connection.apiPort`.
export function serverBaseUrl(connection) {
  return `http://${connection.host}:${connection.connection.apiPort}`;
}

export function activeBaseUrl() {
  if (!state.activeConnection) throw new Error(NO_ACTIVE_CONNECTION);
  return serverBaseUrl(state.activeConnection);
}

// Shown for a failure that carries no text (a backend may refuse with an
// empty "error"): a status line must never go blank on a failure.
export const NO_ERROR_TEXT = "La operación no se pudo completar y el servidor no indicó el motivo.";

// How a failure reads on screen: a native message exactly as received, an
// error of the page itself after "Error: ".
export function errorText(err) {
  const message = err instanceof Error ? err.message : err === null || err === undefined ? "" : String(err);
  if (message.trim() === "") return NO_ERROR_TEXT;
  return err instanceof Error ? `Error: ${message}` : message;
}

export function escapeHtml(value) {
  if (value === null || value === undefined) return "";
  return String(value)
    .replaceAll("&", "&amp;")
    .replaceAll("<", "&lt;")
    .replaceAll(">", "&gt;")
    .replaceAll('"', "&quot;")
    .replaceAll("'", "&#039;");
}

function groupThousands(digits) {
  return digits.replace(/\B(?=(\d{3})+$)/g, ",");
}

// Cents (number or decimal text) as "$1,234.56"; "−" (U+2212) before "$" when negative.
export function formatCents(value) {
  if (value === null || value === undefined) return "Sin dato";
  let cents = BigInt(typeof value === "string" ? value.trim() : value);
  const negative = cents < 0n;
  if (negative) cents = -cents;
  const whole = groupThousands((cents / 100n).toString());
  const rest = (cents % 100n).toString().padStart(2, "0");
  return `${negative ? "\u2212" : ""}$${whole}.${rest}`;
}

export const AMOUNT_FORMAT_MESSAGE = "Captura un importe válido con hasta dos decimales.";
export const AMOUNT_RANGE_MESSAGE = "El importe debe ser mayor que $0.00 y estar dentro del límite permitido.";
const MAX_SAFE_CENTS = 9007199254740991n;

// A whole-number field: 0 when empty, otherwise digits only within min..max;
// anything else throws an Error with `message`.
export function parseWholeNumber(text, min, max, message) {
  const raw = String(text ?? "").trim();
  if (raw === "") return 0;
  const value = /^[0-9]+$/.test(raw) ? Number(raw) : NaN;
  if (!(value >= min && value <= max)) throw new Error(message);
  return value;
}

// Throws an Error with one of the two messages above.
export function parseAmountCents(text) {
  const match = /^([0-9]+)(?:[.,]([0-9]{1,2}))?$/.exec(String(text ?? "").trim());
  if (!match) throw new Error(AMOUNT_FORMAT_MESSAGE);
  const cents = BigInt(match[1]) * 100n + BigInt((match[2] ?? "").padEnd(2, "0"));
  if (cents === 0n || cents > MAX_SAFE_CENTS) throw new Error(AMOUNT_RANGE_MESSAGE);
  return Number(cents);
}

export const TOAST_MS = 3600;
let toastTimer = null;

export function showToast(value) {
  const toast = els.toast;
  if (!toast) return;
  toast.textContent = value === null || value === undefined ? "" : String(value);
  toast.classList.add("is-visible");
  clearTimeout(toastTimer);
  toastTimer = setTimeout(() => toast.classList.remove("is-visible"), TOAST_MS);
}

export function saveBytesAsFile(bytes, fileName, contentType) {
  const blob = new Blob([Uint8Array.from(bytes ?? [])], { type: contentType });
  const url = URL.createObjectURL(blob);
  const link = document.createElement("a");
  link.href = url;
  link.download = fileName;
  document.body.append(link);
  link.click();
  link.remove();
  URL.revokeObjectURL(url);
}

// A result line: text (empty hides it) and data-state "info", "success" or "error".
export function setResultLine(element, value, dataState) {
  if (!element) return;
  const text = value === null || value === undefined ? "" : String(value);
  element.textContent = text;
  element.dataset.state = dataState || "info";
  element.hidden = text === "";
}

// The text form of a value from a reply; null and undefined give "".
export function text(value) {
  return value === null || value === undefined ? "" : String(value);
}

export function setText(element, value) {
  if (element) element.textContent = text(value);
}

// The result line with that id, if the document holds it now.
export function writeLine(lineId, value, tone) {
  setResultLine(document.getElementById(lineId), value, tone);
}

// A record member that may come in camelCase or snake_case.
export function pick(record, camel, snake) {
  const value = record?.[camel];
  return value === null || value === undefined ? record?.[snake] : value;
}

// The markup of an empty list: a title and a line of detail.
export function emptyState(className, title, detail) {
  return `<div class="${className}"><strong>${escapeHtml(title)}</strong><p>${escapeHtml(detail)}</p></div>`;
}

// Runs loads side by side and waits for all of them; each shows its own
// failure, so none stops the others. Answers, per load, whether it succeeded
// (it neither threw nor answered false).
export function settleAll(tasks) {
  return Promise.all(
    tasks.map(async (task) => {
      try {
        return (await task()) !== false;
      } catch (err) {
        console.error(err);
        return false;
      }
    }),
  );
}
