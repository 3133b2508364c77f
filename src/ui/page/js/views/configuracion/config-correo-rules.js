// The e-mail tab's rules that need no document: provider presets, the
// sender-address check, the texts built from a configuration and the size
// of a reduced signature image.
import { parseWholeNumber } from "../../helpers.js";

export const MICROSOFT_SMTP_HOST = "smtp-mail.outlook.com";

export const PROVIDER_PRESETS = Object.freeze({
  gmail: Object.freeze({ host: "smtp.gmail.com", port: "587" }),
  hotmail: Object.freeze({ host: MICROSOFT_SMTP_HOST, port: "587" }),
  outlook: Object.freeze({ host: MICROSOFT_SMTP_HOST, port: "587" }),
});

export const MAX_SIGNATURE_IMAGE_BYTES = 2_097_152;
export const SIGNATURE_IMAGE_TYPES = Object.freeze(["image/png", "image/jpeg"]);
export const SIGNATURE_IMAGE_TOO_LARGE = "La imagen de firma no puede superar 2 MB.";
export const SIGNATURE_IMAGE_WRONG_TYPE = "La imagen de firma debe ser PNG o JPG.";
const SIGNATURE_MAX_WIDTH = 600;
const SIGNATURE_MAX_HEIGHT = 180;

const SENDER_ADDRESS = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

export function isMicrosoftProvider(provider) {
  return provider === "hotmail" || provider === "outlook";
}

export function isValidSenderAddress(text) {
  return SENDER_ADDRESS.test(String(text ?? "").trim());
}

function hasText(value) {
  return typeof value === "string" && value.trim() !== "";
}

export const SMTP_PORT_MESSAGE = "El puerto SMTP debe ser un número entero entre 1 y 65535.";

// The port field as the backend takes it: 0 when empty (no port stored),
// otherwise a whole number 1-65535; anything else fails with the message above.
export function portNumber(text) {
  return parseWholeNumber(text, 1, 65535, SMTP_PORT_MESSAGE);
}

export const LOG_YEAR_MESSAGE = "El año de la bitácora debe ser un número entero entre 2000 y 2100.";

// The log's year field: 0 when empty or 0 (the client period's year is then
// taken), otherwise a whole year 2000-2100; anything else fails with the
// message above instead of reaching the command as a number it refuses.
export function logYear(text) {
  const year = parseWholeNumber(text, 0, 2100, LOG_YEAR_MESSAGE);
  if (year !== 0 && year < 2000) throw new Error(LOG_YEAR_MESSAGE);
  return year;
}

export function signatureImageStatus(config) {
  if (!config?.signatureImageConfigured) return "No hay imagen de firma.";
  return hasText(config.signatureImageName)
    ? `Imagen de firma configurada: ${config.signatureImageName}`
    : "Imagen de firma configurada.";
}

export function loadedConfigurationStatus(config) {
  if (config?.smtpVerified) {
    return isMicrosoftProvider(config.provider) ? "Cuenta Microsoft autorizada." : "Cuenta SMTP verificada.";
  }
  if (config?.smtpConfigured) return "Configuración guardada; falta verificar la conexión SMTP.";
  return "Sin cuenta SMTP configurada.";
}

export function savedConfigurationStatus(config) {
  return config?.smtpConfigured
    ? "Configuración de correo guardada. Falta verificar la conexión SMTP desde el módulo de envío."
    : "Configuración de correo guardada sin contraseña de aplicación.";
}

export function authorizationNote(provider, verified) {
  if (!isMicrosoftProvider(provider)) return "Los demás proveedores se conectan mediante SMTP.";
  return verified ? "Cuenta Microsoft autorizada para el envío." : "Cuenta Microsoft pendiente de autorización.";
}

// Largest size within 600 × 180 px that keeps the proportions; never enlarges.
export function signatureImageSize(width, height) {
  const factor = Math.min(1, SIGNATURE_MAX_WIDTH / width, SIGNATURE_MAX_HEIGHT / height);
  if (factor === 1) return { reduced: false, width, height };
  return {
    reduced: true,
    width: Math.max(1, Math.round(width * factor)),
    height: Math.max(1, Math.round(height * factor)),
  };
}

// A whole number of seconds from the backend, or `fallback` when it is 0,
// absent or not a number.
export function secondsOr(value, fallback) {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback;
}

// The wait between two status queries never drops below 2 s.
export function pollWaitSeconds(interval, current) {
  return Math.max(2, secondsOr(interval, current));
}

const MIN_SLEEP_MS = 2000;
// A browser timer holds at most 2^31 - 1 ms; a longer delay fires at once.
const MAX_TIMER_MS = 2_147_483_647;

// The sleep before the next status query, in ms: the wait, but no longer than
// what is left before the code expires, never below 2 s, and never beyond
// what a timer can hold.
export function sleepMilliseconds(waitSeconds, deadline, now) {
  const left = Math.min(waitSeconds * 1000, deadline - now, MAX_TIMER_MS);
  return Math.max(MIN_SLEEP_MS, left);
}

export function emailLogCount(count) {
  return count === 1 ? "1 envío registrado." : `${count} envíos registrados.`;
}
