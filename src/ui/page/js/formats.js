// Date and number formatters of the page's locale, each made once: building
// a formatter costs far more than using it, and long lists format per row.
import { LOCALE } from "./helpers.js";

const dateFormats = new Map();

// The formatter for these options; `Intl.DateTimeFormat` semantics, so the
// options must name the parts to show (as toLocaleDateString's do).
export function dateFormat(options) {
  const key = JSON.stringify(options);
  let format = dateFormats.get(key);
  if (!format) {
    format = new Intl.DateTimeFormat(LOCALE, options);
    dateFormats.set(key, format);
  }
  return format;
}

export function formatDate(date, options) {
  return dateFormat(options).format(date);
}
