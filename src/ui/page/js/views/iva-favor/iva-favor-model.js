// What the IVA balances view computes from the server's reply: which
// contributors show, which one is selected, period keys, the type labels of
// declaration versions and the groups to choose a valid one from. DOM-free.
import { LOCALE, MONTH_NAMES } from "../../helpers.js";
import { formatDate } from "../../formats.js";

export function monthLabel(month) {
  const n = Number(month);
  return Number.isInteger(n) && n >= 1 && n <= 12 ? MONTH_NAMES[n - 1] : `Mes ${month}`;
}

export function periodTitle(record) {
  return `${monthLabel(record?.month)} ${record?.exercise}`;
}

// "2026-03" for March 2026.
export function periodKey(record) {
  return `${record?.exercise}-${String(record?.month).padStart(2, "0")}`;
}

export function sameId(a, b) {
  return a !== null && a !== undefined && b !== null && b !== undefined && Number(a) === Number(b);
}

function asList(value) {
  return Array.isArray(value) ? value : [];
}

function textOf(value) {
  return value === null || value === undefined ? "" : String(value);
}

export function contributorQuery(searchText) {
  return textOf(searchText).trim().toLocaleLowerCase(LOCALE);
}

// Without "Mostrar todos" only reviewed contributors with a balance above
// zero show.
export function contributorShown(contributor, query, showAll) {
  if (!showAll && !(contributor?.reviewed === true && Number(contributor?.currentBalanceCents) > 0)) return false;
  if (!query) return true;
  return `${textOf(contributor?.name)} ${textOf(contributor?.rfc)}`.toLocaleLowerCase(LOCALE).includes(query);
}

// The contributors of a reply, those shown, and the id that stays selected.
export function contributorView(response, selectedId, searchText, showAll) {
  const all = asList(response?.contributors);
  const query = contributorQuery(searchText);
  const shown = all.filter((contributor) => contributorShown(contributor, query, showAll));
  let selected = all.some((c) => sameId(c?.id, selectedId)) ? Number(selectedId) : null;
  if (selected === null && all.length) selected = Number(all[0].id);
  if (selected !== null && !shown.some((c) => sameId(c?.id, selected))) {
    selected = shown.length ? Number(shown[0].id) : null;
  }
  return { all, shown, selected };
}

export function contributorRecords(response, contributorId) {
  const mine = (record) => sameId(record?.clientId, contributorId);
  return {
    filings: asList(response?.declarations).filter(mine),
    balances: asList(response?.balances).filter(mine),
  };
}

// The balances listed as periods, and the balance that stays selected. A
// balance is known by its filing: a period can hold two (a normal and a
// complementary declaration), each with its own balance.
export function periodView(balances, selectedFilingId, includeUsed) {
  const periods = includeUsed ? balances.slice() : balances.filter((balance) => Number(balance?.remainingCents) > 0);
  const balance = periods.find((candidate) => sameId(candidate?.filingId, selectedFilingId)) ?? periods[0] ?? null;
  return { periods, selected: balance ? Number(balance.filingId) : null, balance };
}

const DIGITS = /^[0-9]+$/;

function compareText(a, b) {
  return a.localeCompare(b, LOCALE);
}

function compareOperationNumbers(a, b) {
  const left = textOf(a);
  const right = textOf(b);
  if (DIGITS.test(left) && DIGITS.test(right)) {
    const x = BigInt(left);
    const y = BigInt(right);
    return x < y ? -1 : x > y ? 1 : 0;
  }
  return compareText(left, right);
}

function compareComplementary(a, b) {
  return (
    compareText(textOf(a?.presentationDate), textOf(b?.presentationDate)) ||
    compareOperationNumbers(a?.operationNumber, b?.operationNumber) ||
    Number(a?.id) - Number(b?.id)
  );
}

function declarationType(filing) {
  return textOf(filing?.declarationType).toLowerCase();
}

// "Normal", "Complementaria n" (n counts the period's complementary filings
// in filing order) or "Tipo no identificado". periodFilings: the filings of
// the filing's period.
export function typeLabel(filing, periodFilings) {
  const type = declarationType(filing);
  if (type === "normal") return "Normal";
  if (type !== "complementaria") return "Tipo no identificado";
  const ordered = asList(periodFilings)
    .filter((other) => declarationType(other) === "complementaria")
    .sort(compareComplementary);
  const position = ordered.findIndex((other) => sameId(other?.id, filing?.id));
  return `Complementaria ${position >= 0 ? position + 1 : 1}`;
}

export function filingsOfPeriod(filings, key) {
  return asList(filings).filter((filing) => periodKey(filing) === key);
}

// Periods with more than one filing, ordered by exercise and month; each
// keeps its filings in reply order.
export function versionGroups(filings) {
  const groups = new Map();
  for (const filing of asList(filings)) {
    const key = periodKey(filing);
    if (!groups.has(key)) groups.set(key, { key, exercise: filing?.exercise, month: filing?.month, filings: [] });
    groups.get(key).filings.push(filing);
  }
  return [...groups.values()]
    .filter((group) => group.filings.length > 1)
    .sort((a, b) => Number(a.exercise) - Number(b.exercise) || Number(a.month) - Number(b.month));
}

export function versionCountText(count) {
  if (count === 0) return "Sin versiones duplicadas";
  return count === 1 ? "1 periodo con versiones" : `${count} periodos con versiones`;
}

export function versionOptionText(filing, periodFilings) {
  const parts = [typeLabel(filing, periodFilings), textOf(filing?.presentationDate) || "fecha no identificada"];
  if (textOf(filing?.operationNumber)) parts.push(`Op. ${filing.operationNumber}`);
  return parts.join(" · ");
}

const DAY = /^(\d{4})-(\d{2})-(\d{2})$/;

// A manual movement's date in the es-MX medium style. The day is taken as
// noon UTC and shown in UTC, so that no time zone moves it. An absent date
// reads "Sin fecha"; a text that is not a calendar day is shown as it came.
export function movementDate(value) {
  const text = textOf(value).trim();
  if (!text) return "Sin fecha";
  const match = DAY.exec(text);
  if (!match) return text;
  const [year, month, day] = match.slice(1).map(Number);
  const date = new Date(Date.UTC(2000, month - 1, day, 12));
  date.setUTCFullYear(year);
  if (date.getUTCFullYear() !== year || date.getUTCMonth() !== month - 1 || date.getUTCDate() !== day) return text;
  return formatDate(date, { dateStyle: "medium", timeZone: "UTC" });
}

export function isManual(movement) {
  return movement?.movementType === "manual";
}

// Today's local date as YYYY-MM-DD.
export function localIsoDate(now = new Date()) {
  const pad = (n) => String(n).padStart(2, "0");
  return `${now.getFullYear()}-${pad(now.getMonth() + 1)}-${pad(now.getDate())}`;
}
