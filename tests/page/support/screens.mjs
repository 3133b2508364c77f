// Shows a part of the document without signing in, for tests that read
// styles and layout: the views' own code does not run for it.

// The shell with the configuration view and only the panel panelId.
export function showConfigurationPanel(page, panelId) {
  return page.evaluate((id) => {
    document.getElementById("connection-screen").hidden = true;
    document.getElementById("dashboard-screen").hidden = false;
    for (const section of document.querySelectorAll("section.dashboard-view")) section.hidden = section.id !== "view-configuracion";
    for (const panel of document.querySelectorAll("[data-configuration-panel]")) panel.hidden = panel.id !== id;
  }, panelId);
}
