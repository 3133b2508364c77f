// The element registry: every element with an id, looked up once when the
// document has loaded. Keys are the ids in camel case ("connection-result"
// is els.connectionResult); an id missing from the document gives undefined.
// Groups hold every element of a kind, as arrays.
export const els = {};

const groups = new Map([
  ["navButtons", "[data-dashboard-view]"],
  ["viewSections", "section.dashboard-view"],
  ["configurationTabs", "[data-configuration-tab]"],
  ["configurationPanels", "[data-configuration-panel]"],
  ["themeRadios", 'input[name="client-theme"]'],
]);

export function elementKey(id) {
  return id.replace(/-([a-z0-9])/gi, (_, c) => c.toUpperCase());
}

// For view modules: call at evaluation, before the document has loaded.
export function defineGroup(name, selector) {
  if (groups.has(name)) throw new Error(`element group ${name} defined twice`);
  groups.set(name, selector);
}

export function fillRegistry(root = document) {
  for (const key of Object.keys(els)) delete els[key];
  for (const el of root.querySelectorAll("[id]")) els[elementKey(el.id)] = el;
  for (const [name, selector] of groups) els[name] = [...root.querySelectorAll(selector)];
}
