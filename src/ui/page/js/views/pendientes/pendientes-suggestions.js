// The client field of the task form: a combo box that suggests clients by
// name and resolves the typed name to a client id. Only an exact name (case
// aside) selects a client.
import { els } from "../../elements.js";
import { escapeHtml, LOCALE, text } from "../../helpers.js";

export const MAX_SUGGESTIONS = 8;
const CLOSE_DELAY_MS = 120;

export function nameKey(name) {
  return text(name).trim().toLocaleLowerCase(LOCALE);
}

function rows(reply, key) {
  return Array.isArray(reply?.[key]) ? reply[key] : [];
}

// The clients of a get_clients reply in name order, and name -> id (as
// text); of two clients with one name, the later one wins.
export function clientIndex(reply) {
  const clients = [...rows(reply, "active"), ...rows(reply, "inactive")].sort((a, b) =>
    text(a?.client_name).localeCompare(text(b?.client_name), LOCALE),
  );
  const byName = new Map();
  for (const client of clients) byName.set(nameKey(client?.client_name), text(client?.id));
  return { clients, byName };
}

export function resolveName(byName, typed) {
  const key = nameKey(typed);
  return key === "" ? "" : (byName.get(key) ?? "");
}

export function matchingClients(clients, typed) {
  const key = nameKey(typed);
  if (key === "") return [];
  const found = [];
  for (const client of clients) {
    if (text(client?.client_name).toLocaleLowerCase(LOCALE).includes(key)) found.push(client);
    if (found.length === MAX_SUGGESTIONS) break;
  }
  return found;
}

// The next highlight among count suggestions, wrapping around; from none,
// forward goes to the first and backward to the last.
export function moveHighlight(current, count, delta) {
  if (count <= 0) return null;
  if (current === null) return delta > 0 ? 0 : count - 1;
  return (current + delta + count) % count;
}

const combo = {
  index: clientIndex(null),
  shown: [],
  active: null,
  closeTimer: null,
};

export function resolveClientField() {
  const id = resolveName(combo.index.byName, els.pendingTaskClient?.value);
  if (els.pendingTaskClientId) els.pendingTaskClientId.value = id;
  return id;
}

export function setSuggestionClients(reply) {
  combo.index = clientIndex(reply);
  resolveClientField();
}

function optionMarkup(client) {
  const id = escapeHtml(client.id);
  const note = `${escapeHtml(client.rfc ?? "")}${client.active === false ? " · Inactivo" : ""}`;
  return (
    `<button type="button" class="pending-client-suggestion" role="option" aria-selected="false" tabindex="-1" ` +
    `id="pending-client-option-${id}" data-pending-client-id="${id}">` +
    `<span>${escapeHtml(client.client_name)}</span><small>${note}</small></button>`
  );
}

function setExpanded(open) {
  const field = els.pendingTaskClient;
  if (!field) return;
  field.setAttribute("aria-expanded", open ? "true" : "false");
  field.removeAttribute("aria-activedescendant");
}

export function closeSuggestions() {
  clearTimeout(combo.closeTimer);
  combo.active = null;
  combo.shown = [];
  const list = els.pendingClientSuggestions;
  if (list) {
    list.hidden = true;
    list.innerHTML = "";
  }
  setExpanded(false);
}

function showSuggestions() {
  combo.active = null;
  const matches = matchingClients(combo.index.clients, els.pendingTaskClient?.value);
  if (matches.length === 0) {
    closeSuggestions();
    return;
  }
  combo.shown = matches;
  const list = els.pendingClientSuggestions;
  if (list) {
    list.innerHTML = matches.map(optionMarkup).join("");
    list.hidden = false;
  }
  setExpanded(true);
}

function highlight(index) {
  combo.active = index;
  const options = [...(els.pendingClientSuggestions?.querySelectorAll(".pending-client-suggestion") ?? [])];
  options.forEach((option, i) => {
    option.classList.toggle("is-active", i === index);
    option.setAttribute("aria-selected", i === index ? "true" : "false");
  });
  const chosen = options[index];
  if (!chosen) return;
  els.pendingTaskClient?.setAttribute("aria-activedescendant", chosen.id);
  chosen.scrollIntoView({ block: "nearest" });
}

function choose(client) {
  if (!client || !els.pendingTaskClient) return;
  els.pendingTaskClient.value = text(client.client_name);
  resolveClientField();
  closeSuggestions();
}

function onKeyDown(event) {
  const open = combo.shown.length > 0;
  if ((event.key === "ArrowDown" || event.key === "ArrowUp") && open) {
    event.preventDefault();
    highlight(moveHighlight(combo.active, combo.shown.length, event.key === "ArrowDown" ? 1 : -1));
  } else if (event.key === "Enter" && open && combo.active !== null) {
    // Enter picks the highlighted client instead of sending the form.
    event.preventDefault();
    choose(combo.shown[combo.active]);
  } else if (event.key === "Escape" && open) {
    event.preventDefault();
    closeSuggestions();
  }
}

export function attachSuggestionHandlers() {
  const field = els.pendingTaskClient;
  const list = els.pendingClientSuggestions;
  field?.addEventListener("input", () => {
    resolveClientField();
    showSuggestions();
  });
  field?.addEventListener("focus", () => {
    clearTimeout(combo.closeTimer);
    showSuggestions();
  });
  field?.addEventListener("keydown", onKeyDown);
  // Late enough for a click on a suggestion to land first.
  field?.addEventListener("blur", () => {
    clearTimeout(combo.closeTimer);
    combo.closeTimer = setTimeout(closeSuggestions, CLOSE_DELAY_MS);
  });
  // Pressing on a suggestion leaves the focus in the field.
  list?.addEventListener("mousedown", (event) => event.preventDefault());
  list?.addEventListener("click", (event) => {
    const option = event.target.closest?.(".pending-client-suggestion");
    if (!option) return;
    const index = [...list.querySelectorAll(".pending-client-suggestion")].indexOf(option);
    choose(combo.shown[index]);
  });
}
