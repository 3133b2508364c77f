// Space in a date field. The desktop engine's date field takes no Space,
// and the key went on to the page, which scrolled by a screen and took the
// field being typed in out of the window. A date field keeps the key, as
// every field keeps its own; the date fields the page draws later (the
// manual decrease of an IVA balance) included.
export function keepDateFieldKeys(root = document) {
  root.addEventListener("keydown", (event) => {
    if (event.key !== " " || event.ctrlKey || event.altKey || event.metaKey) return;
    if (event.target?.matches?.('input[type="date"]')) event.preventDefault();
  });
}
