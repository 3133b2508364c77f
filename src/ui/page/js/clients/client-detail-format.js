// Text forms of the client detail. DOM-free.
import { escapeHtml, MONTH_NAMES } from "../helpers.js";

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;
const MONTH = /^(\d{4})-(\d{2})$/;

function monthName(month) {
  return month >= 1 && month <= 12 ? MONTH_NAMES[month - 1] : null;
}

// "2026-03-17" -> "17 mar 2026"; absent -> "Sin fecha"; other text as is.
export function dueDateText(value) {
  if (value === null || value === undefined || value === "") return "Sin fecha";
  const text = String(value);
  const match = DAY.exec(text);
  const name = match && monthName(Number(match[2]));
  if (!name) return text;
  return `${match[3]} ${name.slice(0, 3).toLowerCase()} ${match[1]}`;
}

// An obligation's period ("YYYY-MM") as the office reads it: quarter, year or month.
export function periodLabel(period, periodicity, code) {
  if (period === null || period === undefined || period === "") return "Sin periodo";
  const text = String(period);
  const match = MONTH.exec(text);
  const month = match ? Number(match[2]) : 0;
  if (!match || !monthName(month)) return text;
  const kind = `${periodicity ?? ""} ${code ?? ""}`.toLowerCase();
  if (kind.includes("trimestral")) return `Trimestre ${match[1]}-${String(Math.ceil(month / 3)).padStart(2, "0")}`;
  if (kind.includes("anual")) return `Ejercicio ${match[1]}`;
  return `${monthName(month)} ${match[1]}`;
}

// The month before a period, which is the one declared in that period.
export function previousMonthLabel(year, month) {
  return month <= 1 ? `Diciembre ${year - 1}` : `${MONTH_NAMES[month - 2]} ${year}`;
}

export function trimmedText(value) {
  return value === null || value === undefined ? "" : String(value).trim();
}

// Escaped markup of a text field, or the placeholder when it is empty.
export function valueOrPlaceholder(value, placeholder = "Sin registrar") {
  const text = trimmedText(value);
  return text ? escapeHtml(text) : placeholder;
}

// The FIEL line: the expiry date when the record carries one, else the FIEL
// date entered in the client form.
export function fielExpirationText(client) {
  return trimmedText(client?.fiel_expiration_date) || trimmedText(client?.fiel_date) || "Sin registrar";
}
