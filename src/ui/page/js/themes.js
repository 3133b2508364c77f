// The "Diseño" tab: colour palette and logo, kept on this computer only.
import { els } from "./elements.js";
import { setShown } from "./focus.js";
import { DEFAULT_LOGO_URL } from "./state.js";
import { readItem, removeItem, STORAGE_KEYS, writeItem } from "./storage.js";

export const DEFAULT_THEME = "cafe";
export const MAX_LOGO_BYTES = 2 * 1024 * 1024;
const LOGO_TYPES = ["image/png", "image/jpeg", "image/webp"];

function applyTheme(value) {
  document.documentElement.dataset.theme = value;
  if (els.themeStatus) els.themeStatus.textContent = `Paleta seleccionada: ${value}.`;
}

export function applyStoredPalette() {
  const value = readItem(STORAGE_KEYS.theme) || DEFAULT_THEME;
  for (const radio of els.themeRadios ?? []) {
    radio.checked = radio.value === value;
    radio.addEventListener("change", () => {
      if (!radio.checked) return;
      applyTheme(radio.value);
      writeItem(STORAGE_KEYS.theme, radio.value);
    });
  }
  applyTheme(value);
}

// customLogo: the stored data URL, or nothing for the default logo.
export function showLogo(customLogo) {
  const custom = Boolean(customLogo);
  for (const box of [els.connectionBrandMark, els.brandMark, els.customLogoPreview]) {
    if (!box) continue;
    const image = document.createElement("img");
    image.src = custom ? customLogo : DEFAULT_LOGO_URL;
    image.alt = custom ? "Logotipo personalizado" : "Quelvar";
    box.replaceChildren(image);
    box.classList.toggle("has-default-logo", !custom);
  }
  setShown(els.removeCustomLogo, custom);
  if (els.customLogoStatus) {
    els.customLogoStatus.textContent = custom
      ? "Logo personalizado activo en el menú lateral."
      : "Logo predeterminado de Quelvar activo.";
  }
}

function chooseLogoFile() {
  const input = els.customLogoInput;
  const file = input?.files?.[0];
  if (!file) return;
  const refuse = (text) => {
    if (els.customLogoStatus) els.customLogoStatus.textContent = text;
    input.value = "";
  };
  if (!LOGO_TYPES.includes(String(file.type).toLowerCase())) return refuse("Selecciona una imagen PNG, JPG o WEBP.");
  if (file.size > MAX_LOGO_BYTES) return refuse("El logo no puede superar 2 MB.");
  const reader = new FileReader();
  reader.addEventListener("load", () => {
    const dataUrl = String(reader.result);
    // When storage refuses the image the current logo stays, silently.
    if (writeItem(STORAGE_KEYS.customLogo, dataUrl)) showLogo(dataUrl);
    input.value = "";
  });
  reader.addEventListener("error", () => {
    input.value = "";
  });
  reader.readAsDataURL(file);
}

export function attachDesignHandlers() {
  els.customLogoInput?.addEventListener("change", chooseLogoFile);
  els.removeCustomLogo?.addEventListener("click", () => {
    removeItem(STORAGE_KEYS.customLogo);
    showLogo(null);
    if (els.customLogoInput) els.customLogoInput.value = "";
  });
}

export function applyStoredLogo() {
  showLogo(readItem(STORAGE_KEYS.customLogo));
}
