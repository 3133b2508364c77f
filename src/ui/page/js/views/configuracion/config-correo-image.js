// The signature image: chosen, checked, reduced to at most 600 × 180 px in
// its own format, previewed, and kept until the next save.
import { els } from "../../elements.js";
import { setShown } from "../../focus.js";
import { errorText, setResultLine } from "../../helpers.js";
import { emailTab, imageChoices } from "./config-correo-state.js";
import {
  MAX_SIGNATURE_IMAGE_BYTES,
  SIGNATURE_IMAGE_TOO_LARGE,
  SIGNATURE_IMAGE_TYPES,
  SIGNATURE_IMAGE_WRONG_TYPE,
  signatureImageSize,
  signatureImageStatus,
} from "./config-correo-rules.js";

const NO_IMAGE = "No hay imagen de firma.";
const REMOVAL_PENDING = "La imagen guardada se quitará al guardar la configuración.";
const JPEG_QUALITY = 0.92;

function setImageStatus(text) {
  if (els.emailSignatureImageStatus) els.emailSignatureImageStatus.textContent = text;
}

export function showPreview(source, alt) {
  const preview = els.emailSignatureImagePreview;
  if (!preview) return;
  if (source) {
    preview.src = source;
    preview.alt = alt;
    preview.hidden = false;
  } else {
    preview.removeAttribute("src");
    preview.hidden = true;
  }
}

function clearFileInput() {
  if (els.emailSignatureImageInput) els.emailSignatureImageInput.value = "";
}

async function decode(file) {
  const address = URL.createObjectURL(file);
  const image = new Image();
  image.src = address;
  try {
    await image.decode();
  } catch {
    URL.revokeObjectURL(address);
    throw new Error("No se pudo leer la imagen de firma.");
  }
  return { image, release: () => URL.revokeObjectURL(address) };
}

// Answers { file, width, height }; throws an Error with the user's message.
export async function prepareSignatureImage(file) {
  const { image, release } = await decode(file);
  try {
    const { naturalWidth: width, naturalHeight: height } = image;
    if (!width || !height) throw new Error("La imagen de firma no tiene dimensiones válidas.");
    const size = signatureImageSize(width, height);
    if (!size.reduced) return { file, width, height };
    const canvas = document.createElement("canvas");
    canvas.width = size.width;
    canvas.height = size.height;
    const context = canvas.getContext("2d");
    if (!context) throw new Error("El navegador no pudo preparar la vista de la firma.");
    context.drawImage(image, 0, 0, size.width, size.height);
    const blob = await new Promise((resolve) => canvas.toBlob(resolve, file.type, JPEG_QUALITY));
    if (!blob) throw new Error("No se pudo redimensionar la imagen de firma.");
    const reduced = new File([blob], file.name, { type: file.type, lastModified: file.lastModified });
    return { file: reduced, width: size.width, height: size.height };
  } finally {
    release();
  }
}

function readAsDataUrl(file) {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result));
    reader.onerror = () => reject(reader.error);
    reader.readAsDataURL(file);
  });
}

function chooseSignatureImage() {
  const file = els.emailSignatureImageInput?.files?.[0];
  if (!file) return;
  // A save pressed meanwhile waits for the image instead of dropping it.
  emailTab.imagePrepared = takeSignatureImage(file).catch((err) => console.error(err));
}

// Settles once no chosen image is being prepared any more.
export async function imageSettled() {
  let waited;
  do {
    waited = emailTab.imagePrepared;
    await waited;
  } while (waited !== emailTab.imagePrepared);
}

function chosenImageStatus(prepared) {
  return `Imagen seleccionada: ${prepared.file.name} (${prepared.width} × ${prepared.height} px). Pulsa Guardar configuración para conservarla.`;
}

// The status of what a save would do with the image: send the chosen one,
// remove the stored one, or keep the stored one.
function settledImageStatus() {
  if (emailTab.chosenImage) return chosenImageStatus(emailTab.chosenImage);
  if (emailTab.removeImage) return REMOVAL_PENDING;
  return signatureImageStatus(emailTab.configuration);
}

async function takeSignatureImage(file) {
  const mine = imageChoices.begin();
  const refused = file.size > MAX_SIGNATURE_IMAGE_BYTES ? SIGNATURE_IMAGE_TOO_LARGE : !SIGNATURE_IMAGE_TYPES.includes(file.type) ? SIGNATURE_IMAGE_WRONG_TYPE : "";
  if (refused) {
    // A choice still being prepared is dropped with the refused one; the
    // status says what stays chosen instead of "preparing" for good.
    clearFileInput();
    setResultLine(els.emailConfigurationError, refused, "error");
    setImageStatus(settledImageStatus());
    return;
  }
  setResultLine(els.emailConfigurationError, "", "error");
  setImageStatus("Preparando imagen para firma de correo…");
  try {
    const prepared = await prepareSignatureImage(file);
    const preview = await readAsDataUrl(prepared.file);
    if (!mine.current) return;
    emailTab.chosenImage = prepared;
    emailTab.removeImage = false;
    setShown(els.emailSignatureImageRemove, true);
    setImageStatus(chosenImageStatus(prepared));
    showPreview(preview, prepared.file.name);
  } catch (err) {
    if (!mine.current) return;
    emailTab.chosenImage = null;
    clearFileInput();
    setImageStatus(NO_IMAGE);
    setResultLine(els.emailConfigurationError, errorText(err instanceof Error ? err : new Error(String(err))), "error");
  }
}

function removeSignatureImage() {
  imageChoices.begin();
  emailTab.chosenImage = null;
  emailTab.removeImage = true;
  clearFileInput();
  setShown(els.emailSignatureImageRemove, false);
  setImageStatus(REMOVAL_PENDING);
  showPreview(null);
}

// After a successful save the chosen image and the remove flag are spent.
export function forgetChosenImage() {
  emailTab.chosenImage = null;
  emailTab.removeImage = false;
  clearFileInput();
}

export function attachSignatureImageHandlers() {
  els.emailSignatureImageInput?.addEventListener("change", chooseSignatureImage);
  els.emailSignatureImageRemove?.addEventListener("click", removeSignatureImage);
}
