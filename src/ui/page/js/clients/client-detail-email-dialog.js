// The e-mail compose dialog of the client detail: recipients, subject and
// body prefilled from the office's e-mail configuration, and the PDF files
// of the period's obligations as optional attachments.
import { invoke } from "../bridge.js";
import { els } from "../elements.js";
import { setUnavailable } from "../focus.js";
import { activeBaseUrl, errorText, escapeHtml, setResultLine, showToast } from "../helpers.js";
import { OP } from "../operations.js";
import { call, reload } from "../registry.js";
import { fillFields, session } from "../replies.js";
import { state } from "../state.js";
import { previousMonthLabel, trimmedText } from "./client-detail-format.js";

export const DEFAULT_MESSAGE_TEMPLATE = 'Muy buen día\nEnvío declaración correspondiente a "{{periodo}}"\nSaludos.';
const RECIPIENT = /^[^\s@]+@[^\s@]+\.[^\s@]+$/;

// Each opening is a session of its own: a late configuration fills, and a
// send's outcome reaches, only the dialog it was asked for.
const composeSession = session();

const compose = {
  clientId: null,
  period: null,
  // Begun when the dialog opened: a late configuration leaves alone what the
  // user has typed since.
  fields: fillFields(),
};

function currentConfiguration() {
  const config = call(OP.getEmailConfiguration);
  return config && typeof config === "object" ? config : null;
}

function fillFromConfiguration(config) {
  const label = previousMonthLabel(compose.period.year, compose.period.month);
  const template = trimmedText(config?.messageTemplate) ? config.messageTemplate : DEFAULT_MESSAGE_TEMPLATE;
  compose.fields.value(els.emailComposeSubject, `Declaración ${label}`);
  compose.fields.value(els.emailComposeBody, template.replaceAll("{{periodo}}", label).replaceAll("{{mes}}", label));
  if (els.emailComposeSignatureText) els.emailComposeSignatureText.textContent = trimmedText(config?.signature) || "Sin firma de texto";
  if (els.emailComposeSignatureImageStatus) {
    const name = trimmedText(config?.signatureImageName);
    els.emailComposeSignatureImageStatus.textContent = config?.signatureImageConfigured
      ? `Imagen de firma configurada${name ? `: ${config.signatureImageName}` : "."}`
      : "Sin imagen de firma.";
  }
}

function drawFileOptions(obligations) {
  const seen = new Set();
  const options = [];
  for (const obligation of obligations ?? []) {
    for (const file of obligation?.files ?? []) {
      if (seen.has(file.id)) continue;
      seen.add(file.id);
      options.push(
        `<label class="choice-option email-file-option"><input type="checkbox" name="email-file" value="${escapeHtml(file.id)}">` +
          `<span>${escapeHtml(trimmedText(file.file_name) ? file.file_name : "PDF sin nombre")}</span></label>`,
      );
    }
  }
  if (els.emailComposeFileOptions) {
    els.emailComposeFileOptions.innerHTML = options.length
      ? options.join("")
      : `<p class="selection-message">No hay PDF enlazados a las obligaciones de este periodo.</p>`;
  }
}

// client: the detail's client record; obligations: its general obligations.
export async function openEmailCompose(client, obligations) {
  const dialog = els.emailComposeDialog;
  if (!dialog) return;
  const mine = composeSession.open();
  compose.clientId = Number(client?.id);
  compose.period = { year: state.clientPeriod.year, month: state.clientPeriod.month };
  compose.fields = fillFields();
  setResultLine(els.emailComposeError, "", "error");
  setResultLine(els.emailComposeResult, "", "info");
  if (els.emailComposeContext) {
    els.emailComposeContext.textContent = `${client?.client_name ?? ""} · ${previousMonthLabel(compose.period.year, compose.period.month)}`;
  }
  if (els.emailComposeRecipients) els.emailComposeRecipients.value = client?.email ?? "";
  const config = currentConfiguration();
  fillFromConfiguration(config);
  drawFileOptions(obligations);
  setUnavailable(els.emailComposeSubmit, false);
  if (!dialog.open) dialog.showModal();
  if (config) return;
  let loaded;
  try {
    loaded = await call(OP.loadEmailConfiguration);
  } catch {
    // The e-mail tab shows its own failure; the dialog keeps its defaults.
  }
  if (!mine.current) return;
  const arrived = currentConfiguration() ?? (loaded && typeof loaded === "object" ? loaded : null);
  if (arrived) fillFromConfiguration(arrived);
}

function closeCompose() {
  composeSession.close();
  els.emailComposeDialog?.close();
}

async function sendEmail(event) {
  event.preventDefault();
  const errorLine = els.emailComposeError;
  const resultLine = els.emailComposeResult;
  const recipients = String(els.emailComposeRecipients?.value ?? "")
    .split(";")
    .map((address) => address.trim())
    .filter(Boolean);
  if (!recipients.length || !recipients.every((address) => RECIPIENT.test(address))) {
    setResultLine(errorLine, "Captura destinatarios válidos separados con punto y coma (;).", "error");
    return;
  }
  const subject = String(els.emailComposeSubject?.value ?? "").trim();
  const body = String(els.emailComposeBody?.value ?? "").trim();
  if (!subject || !body) {
    setResultLine(errorLine, "El asunto y el cuerpo del correo son obligatorios.", "error");
    return;
  }
  const attachmentIds = [...(els.emailComposeFileOptions?.querySelectorAll('input[name="email-file"]:checked') ?? [])].map((box) =>
    Number(box.value),
  );
  const mine = composeSession.claim();
  // With its dialog closed and no other opened, the outcome is still told.
  const told = composeSession.untilNewer();
  const submit = els.emailComposeSubmit;
  setUnavailable(submit, true);
  setResultLine(errorLine, "", "error");
  setResultLine(resultLine, "Enviando correo y archivos seleccionados…", "info");
  try {
    const input = {
      clientId: compose.clientId,
      year: compose.period.year,
      month: compose.period.month,
      recipients: recipients.join(";"),
      subject,
      body,
      attachmentIds,
    };
    const reply = await invoke("send_email", { url: activeBaseUrl(), input });
    reload(OP.loadClients, OP.loadDashboard, OP.loadEmailLog);
    if (!told.current) return;
    if (mine.current) closeCompose();
    showToast(trimmedText(reply?.message) ? reply.message : "Correo enviado correctamente.");
  } catch (err) {
    if (!mine.current) {
      if (told.current) showToast(errorText(err));
      return;
    }
    setResultLine(resultLine, "", "info");
    setResultLine(errorLine, errorText(err), "error");
  } finally {
    if (mine.current) setUnavailable(submit, false);
  }
}

export function attachEmailComposeDialog() {
  els.emailComposeForm?.addEventListener("submit", sendEmail);
  els.cancelEmailCompose?.addEventListener("click", closeCompose);
  els.closeEmailComposeDialog?.addEventListener("click", closeCompose);
  // Escape closes it without passing here; the event comes a task later, when
  // the dialog may be open again for another client.
  els.emailComposeDialog?.addEventListener("close", () => {
    if (!els.emailComposeDialog.open) composeSession.close();
  });
}
