// The month calendar of the Principal view, drawn for the dashboard period
// with the day counts of the dashboard data (none while it is loading).
import { els } from "../../elements.js";
import { setUnavailable } from "../../focus.js";
import { MONTH_NAMES } from "../../helpers.js";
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

// The day cells of the month shown are kept and only marked anew, so that
// a reload or a pick leaves the focus, and a screen reader, where they were.
function dayMarks(year, month, day, count, { today, selected, fiel }) {
  const date = isoDate(year, month, day);
  const classes = ["calendar-day"];
  if (date === today) classes.push("is-today");
  if (count > 0) classes.push("has-events");
  if (fiel.has(date)) classes.push("has-fiel");
  if (date === selected) classes.push("is-selected");
  const label =
    `${day} de ${MONTH_NAMES[month - 1]} de ${year}` + (count > 0 ? `, ${count} vencimiento(s)` : ", sin vencimientos");
  return { className: classes.join(" "), label, selected: date === selected, count };
}

function markDay(cell, { className, label, selected, count }) {
  if (cell.className !== className) cell.className = className;
  if (cell.getAttribute("aria-label") !== label) cell.setAttribute("aria-label", label);
  if (cell.getAttribute("aria-selected") !== String(selected)) cell.setAttribute("aria-selected", String(selected));
  let counter = cell.querySelector(".calendar-day-count");
  if (count > 0 && !counter) {
    counter = document.createElement("span");
    counter.className = "calendar-day-count";
    cell.append(counter);
  }
  if (count > 0 && counter.textContent !== String(count)) counter.textContent = String(count);
  if (count <= 0) counter?.remove();
}

// A grid of weeks, Monday first; the blanks before day 1 are no choice.
function monthMarkup(year, month, blanks, days) {
  const cells = [];
  for (let i = 0; i < blanks; i++) cells.push('<span class="calendar-day is-empty" aria-hidden="true"></span>');
  for (let day = 1; day <= days; day++) {
    cells.push(
      `<button type="button" role="gridcell" class="calendar-day" data-date="${isoDate(year, month, day)}" tabindex="-1">` +
        `<span class="calendar-day-number">${day}</span></button>`,
    );
  }
  const weeks = [];
  for (let i = 0; i < cells.length; i += 7) weeks.push(`<div role="row" class="calendar-week">${cells.slice(i, i + 7).join("")}</div>`);
  return weeks.join("");
}

// The day that stands in the Tab order: the one the focus was on last in
// this month, else the chosen day, else today, else the first.
let focusedDate = null;

function arrangeTabStop(grid, marks) {
  const cells = [...grid.querySelectorAll("[data-date]")];
  const stop =
    cells.find((cell) => cell.dataset.date === focusedDate) ??
    cells.find((cell) => cell.dataset.date === marks.selected) ??
    cells.find((cell) => cell.dataset.date === marks.today) ??
    cells[0];
  for (const cell of cells) {
    const index = cell === stop ? 0 : -1;
    if (cell.tabIndex !== index) cell.tabIndex = index;
  }
}

// Another month drawn while the focus was on a day (the Page keys): the
// focus goes to the same day of the new month, or its last.
function drawMonthCells(grid, year, month, blanks, days) {
  const focused = grid.contains(document.activeElement) ? document.activeElement.dataset.date : null;
  grid.innerHTML = monthMarkup(year, month, blanks, days);
  grid.dataset.month = isoDate(year, month, 1).slice(0, 7);
  focusedDate = null;
  if (!focused) return;
  const cells = grid.querySelectorAll("[data-date]");
  const cell = cells[Math.min(Number(focused.slice(8)), cells.length) - 1];
  if (!cell) return;
  focusedDate = cell.dataset.date;
  cell.tabIndex = 0;
  cell.focus({ preventScroll: true });
}

export function noteFocusedDay(date) {
  focusedDate = date;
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
  if (grid.dataset.month !== isoDate(year, month, 1).slice(0, 7)) drawMonthCells(grid, year, month, blanks, days);
  grid.querySelectorAll("[data-date]").forEach((cell, index) => {
    const day = index + 1;
    markDay(cell, dayMarks(year, month, day, counts.get(isoDate(year, month, day)) ?? 0, marks));
  });
  arrangeTabStop(grid, marks);
}
