// Date texts shared by the views. Dates cross the bridge as YYYY-MM-DD text
// and are read as local calendar days, never as UTC instants, so that a date
// does not shift by one near midnight.
import { formatDate } from "./formats.js";

const LONG_DATE = { day: "2-digit", month: "long", year: "numeric" };

// Long lists repeat a few dates many times.
const longDates = new Map();

// "2026-03-05" -> "05 de marzo de 2026". A text that does not split into
// three non-zero numbers at "-" is shown as it came.
export function longDate(text) {
  const raw = text === null || text === undefined ? "" : String(text);
  let shown = longDates.get(raw);
  if (shown === undefined) {
    shown = formatLongDate(raw);
    longDates.set(raw, shown);
  }
  return shown;
}

function formatLongDate(raw) {
  const parts = raw.split("-");
  if (parts.length !== 3) return raw;
  const [year, month, day] = parts.map(Number);
  if (![year, month, day].every((n) => Number.isInteger(n) && n !== 0)) return raw;
  // setFullYear, unlike the constructor, keeps years below 100 as written.
  const date = new Date(2000, 0, 1);
  date.setFullYear(year, month - 1, day);
  if (Number.isNaN(date.getTime())) return raw;
  return formatDate(date, LONG_DATE);
}
