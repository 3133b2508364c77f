// The keys of a tab list whose selected tab alone is in the Tab order (the
// month tabs): the arrow keys go to the tab beside the focused one, round
// the ends, Home and End to the first and the last. The tab reached is
// chosen at once, as a click on it would, so the keyboard reaches every tab.
const MOVES = {
  ArrowRight: (index, count) => (index + 1) % count,
  ArrowLeft: (index, count) => (index - 1 + count) % count,
  Home: () => 0,
  End: (index, count) => count - 1,
};

export function attachTabKeys(tablist) {
  tablist?.addEventListener("keydown", (event) => {
    const move = MOVES[event.key];
    if (!move || event.altKey || event.ctrlKey || event.metaKey || event.shiftKey) return;
    const tabs = [...tablist.querySelectorAll('[role="tab"]')].filter((tab) => !tab.hidden && !tab.disabled);
    const index = tabs.indexOf(event.target.closest?.('[role="tab"]'));
    if (index < 0) return;
    event.preventDefault();
    const next = tabs[move(index, tabs.length)];
    if (next === tabs[index]) return;
    next.focus();
    next.click();
  });
}
