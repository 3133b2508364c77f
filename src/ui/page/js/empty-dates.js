// A date field with no date shows today's as its placeholder, and the engine
// draws it in full ink once the field is read-only, where it reads as a date
// the record holds. Date fields carry data-empty while they hold no date, so
// that the style sheet shows such a field blank. Typing keeps the mark in
// step; a page that fills or resets a date field marks it afterwards.
export function markEmptyDate(field) {
  if (field?.type === "date") field.toggleAttribute("data-empty", !field.value);
}

export function attachEmptyDates(root = document) {
  for (const type of ["input", "change"]) root.addEventListener(type, (event) => markEmptyDate(event.target), true);
  for (const field of root.querySelectorAll('input[type="date"]')) markEmptyDate(field);
}
