// Page-wide state. Every other variable belongs to the module of the view
// that uses it. Months are 1-12 everywhere.
export const CLIENT_PROTOCOL_VERSION = 1;

// Resolved against the document, which sits next to the assets folder.
export const DEFAULT_LOGO_URL = "./assets/logo-quelvar-D08iCe8i.png";

// A month as the page keeps it; a reply's month that is not one is not taken.
export function isMonth(value) {
  return Number.isInteger(value) && value >= 1 && value <= 12;
}

export function currentPeriod() {
  const today = new Date();
  return { year: today.getFullYear(), month: today.getMonth() + 1 };
}

export const state = {
  knownServers: [],
  selectedServerKey: "",
  clientVersion: "",
  checkCounter: 0,
  checkedConnection: null,
  activeConnection: null,
  user: null,
  currentView: "principal",
  currentConfigurationTab: "datos-panel",
  dashboardPeriod: currentPeriod(),
  clientPeriod: currentPeriod(),
  informativePeriod: currentPeriod(),
};
