// The rows of a list that open what they show: a click anywhere in a row, or
// Enter or Space while the row itself has the focus.
export function onRowActivation(body, rowSelector, activate) {
  body?.addEventListener("click", (event) => {
    const row = event.target.closest?.(rowSelector);
    if (row) activate(row);
  });
  body?.addEventListener("keydown", (event) => {
    if (event.key !== "Enter" && event.key !== " ") return;
    if (!event.target.matches?.(rowSelector)) return;
    event.preventDefault();
    activate(event.target);
  });
}
