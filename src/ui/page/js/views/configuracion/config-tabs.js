// The tab bar of the Configuración view. Choosing a tab only switches which
// panel is shown; each tab's data is loaded when the view is entered.
import { els } from "../../elements.js";
import { state } from "../../state.js";
import { setSectionShown } from "../../sections.js";
import { attachTabKeys } from "../../tab-keys.js";

export function selectConfigurationTab(panelId) {
  const panels = els.configurationPanels ?? [];
  if (!panels.some((panel) => panel.id === panelId)) return;
  state.currentConfigurationTab = panelId;
  for (const tab of els.configurationTabs ?? []) {
    const active = tab.dataset.configurationTab === panelId;
    tab.classList.toggle("is-active", active);
    tab.setAttribute("aria-selected", active ? "true" : "false");
    // The tab bar is one Tab stop, on the tab chosen; the arrows go along it.
    tab.tabIndex = active ? 0 : -1;
  }
  for (const panel of panels) if (panel.id !== panelId) setSectionShown(panel, false);
  setSectionShown(panels.find((panel) => panel.id === panelId), true);
}

export function attachConfigurationTabs() {
  for (const tab of els.configurationTabs ?? []) {
    tab.addEventListener("click", () => selectConfigurationTab(tab.dataset.configurationTab));
  }
  attachTabKeys(els.configurationTabs?.[0]?.closest('[role="tablist"]'));
}
