// The CIEC and FIEL copy buttons. The values are never shown; they only go
// to the clipboard.
import { copyText } from "../clipboard.js";
import { escapeHtml, setResultLine, showToast } from "../helpers.js";
import { trimmedText } from "./client-detail-format.js";

const CREDENTIALS = [
  ["ciec", "CIEC"],
  ["fiel", "FIEL"],
];

export function credentialButtonsMarkup(client) {
  const buttons = CREDENTIALS.map(([key, label]) => {
    const missing = !trimmedText(client?.[key]);
    return (
      `<button type="button" class="credential-button" data-credential="${key}" aria-label="Copiar ${label}" ` +
      `title="${missing ? `${label} no registrada` : `Copiar ${label}`}"${missing ? " disabled" : ""}>${escapeHtml(label)}</button>`
    );
  });
  return (
    `<div class="client-credential-tools" role="group" aria-label="Credenciales del contribuyente">` +
    `<span>Copiar</span>${buttons.join("")}</div>`
  );
}

export function wireCredentialButtons(container, client, messageLineId) {
  for (const button of container?.querySelectorAll(".credential-button") ?? []) {
    button.addEventListener("click", async () => {
      const label = button.textContent;
      const copied = await copyText(trimmedText(client?.[button.dataset.credential]));
      const text = copied ? `${label} copiada al portapapeles.` : `No fue posible copiar ${label}.`;
      setResultLine(document.getElementById(messageLineId), text, copied ? "info" : "error");
      showToast(text);
    });
  }
}
