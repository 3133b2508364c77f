// Authorisation of a Microsoft account with a device code: the form is saved
// without a password, the backend asks Microsoft for a code, the page shows
// it (inline panel and dialog), opens the official page and asks the backend
// every few seconds whether the user has finished there.
import { invoke } from "../../bridge.js";
import { copyTextOrFail } from "../../clipboard.js";
import { els } from "../../elements.js";
import { setShown, setUnavailable } from "../../focus.js";
import { activeBaseUrl, errorText, setResultLine, setText, showToast } from "../../helpers.js";
import { newest } from "../../replies.js";
import { buildEmailInput, refreshAuthorizationNote } from "./config-correo-form.js";
import { pollWaitSeconds, secondsOr, sleepMilliseconds } from "./config-correo-rules.js";
import { configurationDraws, emailTab } from "./config-correo-state.js";

const NO_CODE =
  "Microsoft no devolvió la URL o el código de autorización. Revisa el error mostrado y vuelve a intentarlo.";
const EXPIRED = "El código de autorización expiró. Inicia de nuevo la conexión.";
const NOT_YET = "Aún no se detecta la autorización; termina el acceso en la página oficial.";
const DEFAULT_WAIT_SECONDS = 5;
const DEFAULT_LIFETIME_SECONDS = 900;

// The configuration load, run once the account is authorised.
let loadConfigurationAgain = async () => {};

// Pressing the button again replaces a running authorisation: the older one
// ends quietly and writes nothing more, so two waits never share the screen.
const authorizations = newest();
// Set by closing the dialog or by "Cancelar"; the running wait ends at once.
let cancelled = false;
// Ends the sleep of the running wait early.
let wake = () => {};

// The inline panel and the dialog show the same link, code and status.
const places = () => [
  { link: els.emailOauthDeviceUrl, code: els.emailOauthDeviceCode, status: els.emailOauthDeviceStatus, error: els.emailOauthDeviceError },
  { link: els.emailOauthUrl, code: els.emailOauthCode, status: els.emailOauthStatus, error: els.emailOauthError },
];

function setStatuses(text) {
  for (const place of places()) setText(place.status, text);
}

function setCodes(text) {
  for (const place of places()) setText(place.code, text);
}

// The address is kept apart from href: only a web address becomes a
// followable link, so that no other scheme from a reply can run in the page.
function setLinks(address) {
  for (const { link } of places()) {
    if (!link) continue;
    if (address) {
      link.dataset.authorizationUrl = address;
      if (/^https?:\/\//i.test(address)) link.setAttribute("href", address);
      else link.removeAttribute("href");
    } else {
      delete link.dataset.authorizationUrl;
      link.removeAttribute("href");
    }
  }
}

function setErrors(text) {
  for (const line of [els.emailConfigurationError, els.emailOauthError, els.emailOauthDeviceError]) {
    setResultLine(line, text, "error");
  }
}

function trimmed(value) {
  return typeof value === "string" ? value.trim() : "";
}

function sleep(milliseconds) {
  return new Promise((resolve) => {
    const timer = setTimeout(resolve, milliseconds);
    wake = () => {
      clearTimeout(timer);
      resolve();
    };
  });
}

function waitingStatus(message) {
  return trimmed(message) ? message : "Esperando autorización…";
}

function cancelAuthorization() {
  cancelled = true;
  wake();
}

function setWaiting(waiting) {
  setShown(els.cancelEmailOauthDevice, waiting);
}

async function authorize() {
  const run = authorizations.begin();
  cancelled = false;
  const superseded = () => !run.current;
  // A cancelled run ends at the first check after the step it was in: it
  // neither shows a code, nor opens the page, nor waits.
  const stopped = () => cancelled || superseded();
  let authorised = false;
  setErrors("");
  setUnavailable(els.emailAuthorizeButton, true);
  if (els.emailOauthDevice) els.emailOauthDevice.hidden = false;
  setWaiting(true);
  setLinks("");
  setCodes("—");
  setStatuses("Solicitando código de autorización a Microsoft…");
  try {
    const url = activeBaseUrl();
    const input = await buildEmailInput();
    if (stopped()) return;
    input.smtpPassword = null;
    const drawn = configurationDraws.begin();
    const saved = await invoke("save_email_configuration", { url, input });
    // Saved whether or not the run goes on.
    if (drawn.current) emailTab.configuration = saved;
    if (stopped()) return;

    const started = await invoke("start_email_oauth", { url });
    if (stopped()) return;
    const link = trimmed(started?.verificationUriComplete) || trimmed(started?.verificationUri);
    const code = trimmed(started?.userCode);
    if (!link || !code) throw new Error(NO_CODE);
    setLinks(link);
    setCodes(code);
    setStatuses(trimmed(started?.message) ? started.message : `Código: ${code}`);
    try {
      await copyTextOrFail(code);
      if (!stopped()) setStatuses(`${waitingStatus(started?.message)} Código copiado al portapapeles.`);
    } catch {
      // The code stays on screen; copying it is only a convenience.
    }
    if (stopped()) return;
    try {
      await invoke("open_external_url", { url: link });
    } catch (err) {
      if (stopped()) return;
      setErrors(`No se pudo abrir automáticamente el navegador: ${errorText(err)}`);
      setStatuses("Usa el enlace de autorización para abrir la página manualmente.");
    }

    let wait = pollWaitSeconds(started?.interval, DEFAULT_WAIT_SECONDS);
    const deadline = Date.now() + secondsOr(started?.expiresIn, DEFAULT_LIFETIME_SECONDS) * 1000;
    while (!stopped() && Date.now() < deadline) {
      await sleep(sleepMilliseconds(wait, deadline, Date.now()));
      if (stopped()) break;
      let reply;
      try {
        reply = await invoke("poll_email_oauth", { url: activeBaseUrl() });
      } catch (err) {
        if (stopped()) break;
        throw err;
      }
      if (superseded()) return;
      if (reply?.status === "authorized") {
        // The account is authorised on the backend whether or not the wait was cancelled meanwhile.
        authorised = true;
        await loadConfigurationAgain();
        if (superseded()) return;
        const done = trimmed(reply.message) ? reply.message : "Cuenta Microsoft autorizada.";
        setStatuses(done);
        showToast(done);
        return;
      }
      if (cancelled) break;
      wait = pollWaitSeconds(reply?.interval, wait);
      setStatuses(NOT_YET);
    }
    if (!stopped()) throw new Error(EXPIRED);
  } catch (err) {
    // A step that fails after the run was cancelled or replaced ends it quietly.
    if (stopped()) return;
    const text = errorText(err);
    setErrors(text);
    setText(els.emailOauthDeviceStatus, text);
    if (els.emailOauthDialog?.open) setText(els.emailOauthStatus, text);
  } finally {
    if (!superseded()) {
      if (cancelled && !authorised) setShown(els.emailOauthDevice, false);
      setWaiting(false);
      refreshAuthorizationNote();
    }
  }
}

async function copyCode(place) {
  const code = trimmed(place.code?.textContent);
  if (!code || code === "—") return;
  try {
    await copyTextOrFail(code);
    setText(place.status, "Código copiado al portapapeles.");
  } catch (err) {
    setResultLine(place.error, `No se pudo copiar el código: ${errorText(err)}`, "error");
  }
}

// The web view never follows these links itself: the system browser opens them.
async function openLink(event, place) {
  event.preventDefault();
  const address = place.link?.dataset.authorizationUrl ?? "";
  if (!address || address === "about:blank" || address.endsWith("#")) return;
  try {
    await invoke("open_external_url", { url: address });
  } catch (err) {
    const text = `No se pudo abrir el navegador: ${errorText(err)}`;
    setResultLine(place.error, text, "error");
    setResultLine(els.emailConfigurationError, text, "error");
  }
}

// reload: the configuration load, run once the account is authorised.
export function attachAuthorizationHandlers(reload) {
  loadConfigurationAgain = reload;
  els.emailAuthorizeButton?.addEventListener("click", authorize);
  const [inline, dialog] = places();
  els.copyEmailOauthDeviceCode?.addEventListener("click", () => copyCode(inline));
  els.copyEmailOauthCode?.addEventListener("click", () => copyCode(dialog));
  for (const place of [inline, dialog]) {
    place.link?.addEventListener("click", (event) => openLink(event, place));
    place.link?.addEventListener("auxclick", (event) => event.preventDefault());
  }
  els.closeEmailOauthDialog?.addEventListener("click", () => els.emailOauthDialog?.close());
  // Escape closes the dialog too; both roads end in "close".
  els.emailOauthDialog?.addEventListener("close", cancelAuthorization);
  // The inline panel's way to the same cancel, since the dialog is not always shown.
  els.cancelEmailOauthDevice?.addEventListener("click", () => {
    if (els.emailOauthDialog?.open) els.emailOauthDialog.close();
    cancelAuthorization();
  });
}
