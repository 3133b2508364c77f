// The e-mail configuration form: filling it from a configuration, the
// provider presets, the authorisation note and the input of a save.
import { els } from "../../elements.js";
import { setShown, setUnavailable } from "../../focus.js";
import { DEFAULT_MESSAGE_TEMPLATE } from "../../clients/client-detail-email-dialog.js";
import { imageSettled } from "./config-correo-image.js";
import { emailTab } from "./config-correo-state.js";
import {
  authorizationNote,
  isMicrosoftProvider,
  isValidSenderAddress,
  MAX_SIGNATURE_IMAGE_BYTES,
  portNumber,
  PROVIDER_PRESETS,
  SIGNATURE_IMAGE_TOO_LARGE,
  SIGNATURE_IMAGE_TYPES,
  SIGNATURE_IMAGE_WRONG_TYPE,
} from "./config-correo-rules.js";
import { setResultLine, text } from "../../helpers.js";

export function selectedProvider() {
  return els.emailProvider?.value ?? "";
}

// fields: the fill begun when the load left; what the user changed since
// stays as typed.
export function fillEmailForm(config, fields) {
  fields.value(els.emailProvider, text(config.provider));
  fields.value(els.emailAddress, text(config.email));
  fields.value(els.emailSignature, text(config.signature));
  fields.value(els.emailMessageTemplate, text(config.messageTemplate) || DEFAULT_MESSAGE_TEMPLATE);
  fields.value(els.emailHost, text(config.smtpHost));
  fields.value(els.emailPort, config.smtpPort ? String(config.smtpPort) : "");
  fields.value(els.emailSecurity, text(config.smtpSecurity) || "starttls");
}

// Microsoft accounts authorise with a device code instead of a password.
export function refreshAuthorizationNote() {
  const provider = selectedProvider();
  const microsoft = isMicrosoftProvider(provider);
  if (els.emailPasswordField) els.emailPasswordField.hidden = microsoft;
  const button = els.emailAuthorizeButton;
  if (button) {
    setShown(button, microsoft);
    setUnavailable(button, !microsoft || !isValidSenderAddress(els.emailAddress?.value));
  }
  setResultLine(els.emailAuthStatus, authorizationNote(provider, emailTab.configuration?.smtpVerified === true), "info");
}

export function applyProviderPreset() {
  const preset = PROVIDER_PRESETS[selectedProvider()];
  for (const field of [els.emailHost, els.emailPort]) {
    if (field) field.readOnly = Boolean(preset);
  }
  if (preset) {
    if (els.emailHost) els.emailHost.value = preset.host;
    if (els.emailPort) els.emailPort.value = preset.port;
  }
  refreshAuthorizationNote();
}

// The image is tested again here: it could have been chosen long before.
// One still being prepared is waited for, so that a save never drops it.
async function imageMembers() {
  await imageSettled();
  const file = emailTab.chosenImage?.file;
  if (!file) return { signatureImage: null, signatureImageName: null, signatureImageMime: null };
  if (file.size > MAX_SIGNATURE_IMAGE_BYTES) throw new Error(SIGNATURE_IMAGE_TOO_LARGE);
  if (!SIGNATURE_IMAGE_TYPES.includes(file.type)) throw new Error(SIGNATURE_IMAGE_WRONG_TYPE);
  const bytes = new Uint8Array(await file.arrayBuffer());
  return { signatureImage: Array.from(bytes), signatureImageName: file.name, signatureImageMime: file.type };
}

// The EmailConfigurationInput of a save, members in the backend's order.
export async function buildEmailInput() {
  const smtpPort = portNumber(els.emailPort?.value);
  const image = await imageMembers();
  const password = text(els.emailPassword?.value);
  return {
    provider: selectedProvider(),
    email: text(els.emailAddress?.value).trim(),
    signature: text(els.emailSignature?.value).trim(),
    messageTemplate: text(els.emailMessageTemplate?.value),
    smtpPassword: password === "" ? null : password,
    smtpHost: text(els.emailHost?.value).trim(),
    smtpPort,
    smtpSecurity: text(els.emailSecurity?.value),
    signatureImage: image.signatureImage,
    signatureImageName: image.signatureImageName,
    signatureImageMime: image.signatureImageMime,
    removeSignatureImage: emailTab.removeImage,
  };
}
