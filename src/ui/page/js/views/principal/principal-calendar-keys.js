// The keys of the calendar grid, one Tab stop: the arrows go by day and by
// week, Home and End to the ends of the week, Page Up and Page Down to the
// month before and after (as the month buttons do, within the exercise),
// onto the same day of it. A key at the month's edge leaves the focus
// where it is. Enter and Space pick the day, as a click does.
import { noteFocusedDay } from "./principal-calendar.js";

// Where each key goes from day `day` (1-based) standing at `weekday` (0 is
// Monday); null for a Page key, which changes the month instead.
const MOVES = {
  ArrowRight: (day) => day + 1,
  ArrowLeft: (day) => day - 1,
  ArrowDown: (day) => day + 7,
  ArrowUp: (day) => day - 7,
  Home: (day, weekday) => Math.max(1, day - weekday),
  End: (day, weekday, days) => Math.min(days, day + 6 - weekday),
};
const PAGES = { PageUp: -1, PageDown: 1 };

function focusDay(cell) {
  cell.focus({ preventScroll: true });
  // The agenda a pick brought into sight may have taken the grid out of it.
  cell.scrollIntoView({ block: "nearest" });
}

// stepMonth(delta): moves the dashboard to the month before or after, and
// draws it (the focus goes on to the same day there).
export function attachCalendarKeys(grid, stepMonth) {
  grid?.addEventListener("keydown", (event) => {
    if (event.defaultPrevented || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const cell = event.target.closest?.("[data-date]");
    if (!cell || !grid.contains(cell) || !(event.key in MOVES || event.key in PAGES)) return;
    event.preventDefault();
    if (event.key in PAGES) {
      stepMonth(PAGES[event.key]);
      if (grid.contains(document.activeElement)) document.activeElement.scrollIntoView({ block: "nearest" });
      return;
    }
    const cells = [...grid.querySelectorAll("[data-date]")];
    const day = cells.indexOf(cell) + 1;
    const weekday = [...cell.parentElement.children].indexOf(cell);
    const to = MOVES[event.key](day, weekday, cells.length);
    focusDay(cells[to - 1] ?? cell);
  });
  grid?.addEventListener("focusin", (event) => {
    const cell = event.target.closest?.("[data-date]");
    if (!cell) return;
    noteFocusedDay(cell.dataset.date);
    for (const other of grid.querySelectorAll("[data-date]")) {
      const index = other === cell ? 0 : -1;
      if (other.tabIndex !== index) other.tabIndex = index;
    }
  });
}
