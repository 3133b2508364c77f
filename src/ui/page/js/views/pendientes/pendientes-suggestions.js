// The client field of the task form: a combo box that suggests clients by
// name and resolves the typed name to a client id. Only an exact name (case
// aside) selects a client.
import { els } from "../../elements.js";
import { clientsInNameOrder } from "../../client-order.js";
import { escapeHtml, LOCALE, text } from "../../helpers.js";

export const MAX_SUGGESTIONS = 8;
const CLOSE_DELAY_MS = 120;

export function nameKey(name) {
  return text(name).trim().toLocaleLowerCase(LOCALE);
}

// The clients of a get_clients reply in name order, each name's clients
// (ids as text), and each client's name key.
export function clientIndex(reply) {
  const clients = clientsInNameOrder(reply);
  const byName = new Map();
  const keyOf = new Map();
  const keys = [];
  for (const client of clients) {
    const key = nameKey(client?.client_name);
    const id = text(client?.id);
    keys.push(text(client?.client_name).toLocaleLowerCase(LOCALE));
    keyOf.set(id, key);
    const ids = byName.get(key);
    if (ids) ids.push(id);
    else byName.set(key, [id]);
  }
  return { clients, byName, keyOf, keys };
}

// The client of a typed name: only a name that one client alone bears
// selects it; one shared by several must be chosen among the suggestions.
export function resolveName(byName, typed) {
  const key = nameKey(typed);
  if (key === "") return "";
  const ids = byName.get(key);
  return ids?.length === 1 ? ids[0] : "";
}

export function matchingClients(index, typed) {
  const key = nameKey(typed);
  if (key === "") return [];
  const found = [];
  for (let i = 0; i < index.clients.length && found.length < MAX_SUGGESTIONS; i++) {
    if (index.keys[i].includes(key)) found.push(index.clients[i]);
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
  // The last get_clients reply, and its index once something was typed: the
  // view draws its lists without waiting on thousands of names in order.
  reply: null,
  index: null,
  shown: [],
  active: null,
  closeTimer: null,
  // The id of the suggestion chosen last, kept while the field holds its
  // name and the client is still listed.
  chosen: null,
};

function suggestionIndex() {
  combo.index ??= clientIndex(combo.reply);
  return combo.index;
}

function chosenId(typed) {
  const id = combo.chosen;
  return id !== null && suggestionIndex().keyOf.get(id) === nameKey(typed) ? id : "";
}

export function resolveClientField() {
  const typed = els.pendingTaskClient?.value;
  // An empty field names no client (nor do nameless clients show among the suggestions).
  const id = nameKey(typed) === "" ? "" : chosenId(typed) || resolveName(suggestionIndex().byName, typed);
  if (els.pendingTaskClientId) els.pendingTaskClientId.value = id;
  return id;
}

export function forgetChosenClient() {
  combo.chosen = null;
}

export function setSuggestionClients(reply) {
  combo.reply = reply;
  combo.index = null;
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
  const typed = els.pendingTaskClient?.value;
  const matches = nameKey(typed) === "" ? [] : matchingClients(suggestionIndex(), typed);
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
  combo.chosen = text(client.id);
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
