// The "Correo" tab of the configuration view: the office's sending account,
// its signature, the Microsoft authorisation and the log of sent e-mails.
import "../../../styles/config-cuentas.css";
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy } from "../../focus.js";
import { activeBaseUrl, errorText, setResultLine, showToast } from "../../helpers.js";
import { OP } from "../../operations.js";
import { onReady, provide } from "../../registry.js";
import { fillFields } from "../../replies.js";
import { applyProviderPreset, buildEmailInput, fillEmailForm, refreshAuthorizationNote } from "./config-correo-form.js";
import { attachSignatureImageHandlers, forgetChosenImage, imageSettled, showPreview } from "./config-correo-image.js";
import { loadEmailLog } from "./config-correo-log.js";
import { attachAuthorizationHandlers } from "./config-correo-oauth.js";
import { loadedConfigurationStatus, savedConfigurationStatus, signatureImageStatus } from "./config-correo-rules.js";
import { configurationDraws, emailTab, imageChoices } from "./config-correo-state.js";

// fields and image: the fill and the image-choice claim begun when the load
// left. An image chosen or removed since keeps its preview and status.
function showConfiguration(config, fields, image) {
  fillEmailForm(config, fields);
  if (image.current) {
    if (els.emailSignatureImageStatus) els.emailSignatureImageStatus.textContent = signatureImageStatus(config);
    const data = typeof config.signatureImageData === "string" ? config.signatureImageData : "";
    showPreview(data, "Vista previa de la imagen de firma");
    if (els.emailSignatureImageRemove) els.emailSignatureImageRemove.hidden = !config.signatureImageConfigured;
  }
  setResultLine(els.emailConfigurationStatus, loadedConfigurationStatus(config), "info");
}

// Answers the loaded configuration, or null when the load failed or was
// overtaken by a newer load or save (the compose dialog reads the answer).
export async function loadEmailConfiguration() {
  const claim = configurationDraws.begin();
  const fields = fillFields();
  const image = imageChoices.claim();
  try {
    const config = await invoke("get_email_configuration", { url: activeBaseUrl() });
    if (!claim.current) return null;
    emailTab.configuration = config && typeof config === "object" ? config : null;
    if (!emailTab.configuration) return null;
    showConfiguration(emailTab.configuration, fields, image);
    applyProviderPreset();
    await loadEmailLog();
    return emailTab.configuration;
  } catch (err) {
    if (claim.current) setResultLine(els.emailConfigurationError, errorText(err), "error");
    return null;
  }
}

async function saveEmailConfiguration() {
  setResultLine(els.emailConfigurationError, "", "error");
  await busy(els.saveEmailConfiguration, async () => {
    try {
      const url = activeBaseUrl();
      await imageSettled();
      // The image this save sends; one chosen or removed meanwhile stays for the next save.
      const sent = imageChoices.claim();
      const input = await buildEmailInput();
      configurationDraws.begin();
      const saved = await invoke("save_email_configuration", { url, input });
      emailTab.configuration = saved;
      if (els.emailPassword) els.emailPassword.value = "";
      if (sent.current) forgetChosenImage();
      setResultLine(els.emailConfigurationStatus, savedConfigurationStatus(saved), "info");
      refreshAuthorizationNote();
      showToast("Configuración de correo guardada.");
    } catch (err) {
      setResultLine(els.emailConfigurationError, errorText(err), "error");
    }
  });
}

provide(OP.loadEmailConfiguration, loadEmailConfiguration);
provide(OP.loadEmailLog, loadEmailLog);
provide(OP.getEmailConfiguration, () => emailTab.configuration);

onReady(() => {
  // A modal dialog inside a hidden view is not rendered: it lives in the body.
  if (els.emailOauthDialog) document.body.append(els.emailOauthDialog);
  els.emailProvider?.addEventListener("change", applyProviderPreset);
  els.emailAddress?.addEventListener("input", refreshAuthorizationNote);
  els.saveEmailConfiguration?.addEventListener("click", saveEmailConfiguration);
  els.emailLogRefresh?.addEventListener("click", loadEmailLog);
  attachSignatureImageHandlers();
  attachAuthorizationHandlers(loadEmailConfiguration);
});
