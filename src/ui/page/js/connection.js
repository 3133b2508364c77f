// The connection screen: finding servers, checking the chosen one, and
// signing in or registering the first administrator.
import { invoke } from "./bridge.js";
import { els } from "./elements.js";
import { fillRegion, setUnavailable } from "./focus.js";
import { errorText, escapeHtml, serverBaseUrl, setResultLine } from "./helpers.js";
import {
  checkCompatibility,
  connectionRecordOf,
  identityKey,
  loadSavedServers,
  mergeServers,
  preferredServer,
  recordHealth,
  saveServers,
  writeConnectionRecord,
} from "./servers.js";
import { openShell } from "./shell.js";
import { state } from "./state.js";

export const CHECK_FAILED_MESSAGE = "No fue posible consultar el servidor seleccionado.";
export const SIGN_IN_RUNNING_MESSAGE = "Espera a que termine el inicio de sesión en curso.";

// One sign-in at a time: while one is on its way no other is sent and no
// other server is chosen, so its answer can only open the shell it asked for.
let signingIn = false;

export function setConnectionResult(text, dataState) {
  setResultLine(els.connectionResult, text, dataState);
}

export function setAuthenticationResult(text, dataState) {
  setResultLine(els.authenticationResult, text, dataState);
}

// A sign-in failure is written below the server card, out of sight in a
// small window: the user must see that something happened.
function showSignInFailure(text) {
  setAuthenticationResult(text, "error");
  els.authenticationResult?.scrollIntoView?.({ block: "nearest" });
}

function setSubmitEnabled(enabled) {
  setUnavailable(els.authenticationSubmit, !enabled);
}

export function drawServerList() {
  const list = els.serverList;
  if (!list) return;
  if (state.knownServers.length === 0) {
    fillRegion(
      list,
      '<div class="server-empty"><strong>No se encontraron servidores.</strong>' +
        "<span>Verifica que el servicio esté iniciado y actualiza la búsqueda.</span></div>",
    );
    return;
  }
  // Drawn anew, the server chosen keeps the focus.
  const markup = state.knownServers
    .map((entry, index) => {
      const selected = identityKey(entry) === state.selectedServerKey;
      const { compatible, message } = checkCompatibility(entry);
      const version = entry.backend_version ? `v${escapeHtml(entry.backend_version)}` : "no disponible";
      return (
        `<button type="button" class="server-option${selected ? " is-selected" : ""}" role="option"` +
        ` aria-selected="${selected}" data-server-index="${index}">` +
        '<span class="server-option-icon" aria-hidden="true">▣</span>' +
        '<span class="server-option-text">' +
        `<strong>${escapeHtml(entry.server_name)}</strong>` +
        `<span>Backend: ${version}</span>` +
        (compatible ? "" : `<span class="server-option-warning">${escapeHtml(message)}</span>`) +
        "</span>" +
        (selected ? '<span class="server-option-check" aria-hidden="true">✓</span>' : "") +
        "</button>"
      );
    })
    .join("");
  fillRegion(list, markup);
}

export function setAuthenticationMode(setupRequired) {
  const registration = setupRequired === true;
  els.authenticationTitle.textContent = registration ? "Registrar administrador inicial" : "Iniciar sesión";
  els.authenticationDescription.textContent = registration
    ? "Configuración inicial después de instalar el sistema. Define el nombre y confirma la contraseña del administrador; este registro solo se realiza una vez."
    : "Captura tus credenciales para consultar el sistema.";
  els.authenticationDescription.hidden = false;
  els.authenticationSubmit.textContent = registration ? "Registrar administrador inicial" : "Ingresar";
  els.authenticationConfirmField.hidden = !registration;
  setUnavailable(els.authenticationConfirmPassword, !registration);
  els.authenticationConfirmPassword.required = registration;
  for (const field of [els.authenticationPassword, els.authenticationConfirmPassword]) {
    if (registration) field.minLength = 6;
    else field.removeAttribute("minlength");
  }
  els.authenticationPassword.autocomplete = registration ? "new-password" : "current-password";
  els.authenticationForm.hidden = false;
  setAuthenticationResult("");
  els.authenticationUsername.focus();
}

export function showIncompatible(message) {
  state.checkedConnection = null;
  els.authenticationTitle.textContent = "Versión incompatible";
  els.authenticationDescription.textContent = message;
  els.authenticationDescription.hidden = false;
  els.authenticationForm.hidden = true;
  setSubmitEnabled(false);
  setAuthenticationResult(message, "error");
}

// Only the newest check may show its result: each answer is dropped when the
// counter has moved on (another check, an incompatible choice, the shell).
export async function checkServer(connection) {
  const number = ++state.checkCounter;
  const stale = () => number !== state.checkCounter;
  state.checkedConnection = connection;
  els.authenticationCard.hidden = false;
  els.authenticationForm.hidden = true;
  setConnectionResult("");
  setSubmitEnabled(false);
  els.authenticationDescription.hidden = true;
  setAuthenticationResult("Consultando el estado del servidor…", "info");

  const url = serverBaseUrl(connection);
  try {
    const health = await invoke("check_backend", { url });
    if (stale()) return;
    const checked = { ...connection, health };
    state.checkedConnection = checked;
    recordHealth(checked, health);
    drawServerList();
    writeConnectionRecord(checked.connection);

    const { compatible, message } = checkCompatibility({
      protocol_version: health?.protocol_version,
      backend_version: health?.backend_version ?? "",
    });
    if (!compatible) {
      showIncompatible(message);
      setConnectionResult(message, "error");
      return;
    }

    const status = await invoke("get_auth_status", { url });
    if (stale()) return;
    setAuthenticationMode(status?.setupRequired === true);
    setSubmitEnabled(true);
  } catch {
    if (stale()) return;
    setSubmitEnabled(false);
    setAuthenticationResult(CHECK_FAILED_MESSAGE, "error");
    setConnectionResult(CHECK_FAILED_MESSAGE, "error");
  }
}

function clearCredentialFields() {
  els.authenticationUsername.value = "";
  els.authenticationPassword.value = "";
  els.authenticationConfirmPassword.value = "";
}

export async function chooseServer(entry) {
  // Once signed in the screen is gone for good; a late discovery must not
  // send a logout to the server in use.
  if (state.activeConnection || signingIn) return;
  const { compatible, message } = checkCompatibility(entry);
  if (!compatible) {
    // A check of another server still in flight must not bring back its
    // sign-in form while this one is marked.
    state.checkCounter++;
    state.selectedServerKey = identityKey(entry);
    drawServerList();
    showIncompatible(message);
    setConnectionResult(message, "error");
    return;
  }
  const connection = { connection: connectionRecordOf(entry), host: entry.host || entry.server_name };
  if (state.checkedConnection && serverBaseUrl(state.checkedConnection) !== serverBaseUrl(connection)) {
    invoke("logout", { url: serverBaseUrl(state.checkedConnection) }).catch(() => {});
  }
  state.selectedServerKey = identityKey(entry);
  drawServerList();
  clearCredentialFields();
  await checkServer(connection);
}

export async function refreshServers() {
  state.knownServers = mergeServers(state.knownServers, loadSavedServers());
  const first = preferredServer(state.knownServers);
  if (first && !state.checkedConnection) {
    state.selectedServerKey = identityKey(first);
    drawServerList();
    checkServer({ connection: connectionRecordOf(first), host: first.host || first.server_name });
  } else {
    drawServerList();
  }

  const button = els.discoverServer;
  setUnavailable(button, true);
  if (button) button.textContent = "Detectando…";
  setConnectionResult("Actualizando servidores encontrados en la red local…", "info");
  try {
    let found;
    try {
      found = await invoke("discover_servers");
    } catch (err) {
      drawServerList();
      setConnectionResult(
        state.knownServers.length > 0
          ? `No se pudo actualizar la red; se muestran los servidores guardados. ${errorText(err)}`
          : `No se pudo detectar el servidor: ${errorText(err)}`,
        "error",
      );
      return;
    }
    state.knownServers = mergeServers(state.knownServers, Array.isArray(found) ? found : []);
    saveServers();
    const preferred = preferredServer(state.knownServers);
    if (preferred) state.selectedServerKey = identityKey(preferred);
    drawServerList();
    if (!preferred) {
      setConnectionResult("No hay servidores guardados ni encontrados. Verifica el servicio y actualiza la búsqueda.", "error");
      return;
    }
    setConnectionResult(
      `Servidores disponibles: ${state.knownServers.length}. Selecciona uno e ingresa tus credenciales.`,
      "success",
    );
    const preferredUrl = `http://${preferred.host}:${preferred.api_port}`;
    if (!state.checkedConnection || serverBaseUrl(state.checkedConnection) !== preferredUrl) {
      await chooseServer(preferred);
    }
  } finally {
    setUnavailable(button, false);
    if (button) button.textContent = "Encontrar servidores";
  }
}

export async function submitSignIn(event) {
  event?.preventDefault();
  // The answer belongs to the server the request went to.
  const connection = state.checkedConnection;
  if (!connection || signingIn || state.activeConnection) return;
  const username = els.authenticationUsername.value.trim();
  const password = els.authenticationPassword.value;
  const registration = !els.authenticationConfirmField.hidden;
  const confirmation = els.authenticationConfirmPassword.value;
  if (registration && password !== confirmation) {
    showSignInFailure("Las contraseñas no coinciden.");
    return;
  }
  setSubmitEnabled(false);
  setAuthenticationResult(registration ? "Registrando administrador…" : "Iniciando sesión…", "info");
  signingIn = true;
  let user;
  try {
    user = await invoke(registration ? "setup_admin" : "login", {
      url: serverBaseUrl(connection),
      input: { username, password, confirmPassword: registration ? confirmation : null },
    });
  } catch (err) {
    setSubmitEnabled(true);
    showSignInFailure(errorText(err));
    return;
  } finally {
    signingIn = false;
    if (els.connectionResult?.textContent === SIGN_IN_RUNNING_MESSAGE) setConnectionResult("");
  }
  // The shell, once open, keeps the server and user it opened with.
  if (state.activeConnection) return;
  setSubmitEnabled(true);
  state.user = user;
  const active = { ...connection, user };
  writeConnectionRecord(active.connection);
  els.authenticationCard.hidden = true;
  els.authenticationPassword.value = "";
  els.authenticationConfirmPassword.value = "";
  openShell(active);
}

export function attachConnectionHandlers() {
  els.discoverServer?.addEventListener("click", () => {
    refreshServers();
  });
  els.serverList?.addEventListener("click", (event) => {
    const option = event.target.closest?.("[data-server-index]");
    if (!option) return;
    const entry = state.knownServers[Number(option.dataset.serverIndex)];
    if (signingIn) setConnectionResult(SIGN_IN_RUNNING_MESSAGE, "info");
    else if (entry) chooseServer(entry);
  });
  els.authenticationForm?.addEventListener("submit", submitSignIn);
}

export async function startConnectionScreen() {
  try {
    const version = await invoke("get_system_version");
    state.clientVersion = version === null || version === undefined ? "" : String(version);
  } catch {
    state.clientVersion = "";
  }
  state.knownServers = loadSavedServers();
  drawServerList();
  await refreshServers();
}
