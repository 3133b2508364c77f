// The month calendar of the Principal view, drawn for the dashboard period
// with the day counts of the dashboard data (none while it is loading).
import { els } from "../../elements.js";
import { setUnavailable } from "../../focus.js";
import { escapeHtml, MONTH_NAMES } from "../../helpers.js";
import { fillRows } from "../../progressive.js";
import { state } from "../../state.js";
import { dayCounts, monthLayout } from "./principal-model.js";
import { dashboardView, isoDate, todayIso } from "./principal-state.js";

function fielDates(data) {
  const dates = new Set();
  for (const entry of Array.isArray(data?.calendar) ? data.calendar : []) {
    if (entry?.kind === "fiel") dates.add(String(entry.date));
  }
  return dates;
}

function dayCell(year, month, day, count, { today, selected, fiel }) {
  const date = isoDate(year, month, day);
  const classes = ["calendar-day"];
  if (date === today) classes.push("is-today");
  if (count > 0) classes.push("has-events");
  if (fiel.has(date)) classes.push("has-fiel");
  if (date === selected) classes.push("is-selected");
  const label =
    `${day} de ${MONTH_NAMES[month - 1]} de ${year}` + (count > 0 ? `, ${count} vencimiento(s)` : ", sin vencimientos");
  return (
    `<button type="button" role="option" class="${classes.join(" ")}" data-date="${date}" ` +
    `aria-label="${escapeHtml(label)}" aria-selected="${date === selected ? "true" : "false"}">` +
    `<span class="calendar-day-number">${day}</span>` +
    (count > 0 ? `<span class="calendar-day-count">${count}</span>` : "") +
    `</button>`
  );
}

export function drawCalendar() {
  const { year, month } = state.dashboardPeriod;
  if (els.calendarTitle) els.calendarTitle.textContent = `${MONTH_NAMES[month - 1] ?? ""} ${year}`;
  if (els.dashboardYear) els.dashboardYear.textContent = String(year);
  // The calendar never leaves the exercise; a step that reaches its end
  // keeps the focus.
  setUnavailable(els.previousMonth, month <= 1);
  setUnavailable(els.nextMonth, month >= 12);
  const grid = els.calendarGrid;
  if (!grid) return;
  const { blanks, days } = monthLayout(year, month);
  const counts = dayCounts(dashboardView.data);
  const marks = { today: todayIso(), selected: dashboardView.selectedDay, fiel: fielDates(dashboardView.data) };
  const cells = [];
  const keys = [];
  for (let i = 0; i < blanks; i++) {
    cells.push('<span class="calendar-day is-empty" aria-hidden="true"></span>');
    keys.push(`blank ${i}`);
  }
  for (let day = 1; day <= days; day++) {
    cells.push(dayCell(year, month, day, counts.get(isoDate(year, month, day)) ?? 0, marks));
    keys.push(isoDate(year, month, day));
  }
  // A list of one Tab stop, its days keyed by date: a pick draws it anew and
  // the focus stays on the day picked; the arrows go by day and by week.
  fillRows(grid, Object.assign(cells, { key: (index) => keys[index] }));
  // The days only are counted, the blanks before the first are no choice.
  for (const day of grid.querySelectorAll("[data-date]")) {
    day.setAttribute("aria-setsize", String(days));
    day.setAttribute("aria-posinset", String(Number(day.dataset.date.slice(8))));
  }
}
