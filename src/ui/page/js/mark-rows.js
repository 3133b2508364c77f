// Marks rows from..to of a list as selected or not, as `isSelected(row)`
// says; rows drawn later are marked as they come. A row that states
// aria-selected keeps it in step.
export function markRows(rows, isSelected, from = 0, to = rows.length) {
  for (let index = from; index < to && index < rows.length; index++) {
    const row = rows[index];
    const selected = isSelected(row);
    row.classList.toggle("is-selected", selected);
    if (row.hasAttribute("aria-selected")) row.setAttribute("aria-selected", String(selected));
  }
}
