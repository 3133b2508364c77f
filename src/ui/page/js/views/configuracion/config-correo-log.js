// The log of sent e-mails for one month.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { activeBaseUrl, errorText, escapeHtml, setResultLine } from "../../helpers.js";
import { fillRows, lazyRows } from "../../progressive.js";
import { newest } from "../../replies.js";
import { state } from "../../state.js";
import { emailLogCount, logYear } from "./config-correo-rules.js";

function logEntry(record) {
  const names = Array.isArray(record?.attachmentNames) ? record.attachmentNames : [];
  const attachments = names.length
    ? names.map((name) => `<li>${escapeHtml(name)}</li>`).join("")
    : "<li>Sin archivos adjuntos</li>";
  return (
    `<article class="email-log-entry">` +
    `<div class="email-log-entry-heading"><strong>${escapeHtml(record?.clientName)}</strong><span>${escapeHtml(record?.sentAt)}</span></div>` +
    `<p><strong>Periodo declarado:</strong> ${escapeHtml(record?.declarationPeriod)}</p>` +
    `<p><strong>Destinatarios:</strong> ${escapeHtml(record?.recipients)}</p>` +
    `<p><strong>Asunto:</strong> ${escapeHtml(record?.subject)}</p>` +
    `<details><summary>Ver cuerpo y archivos (${escapeHtml(record?.attachmentCount)})</summary>` +
    `<p class="email-log-body">${escapeHtml(record?.body)}</p>` +
    `<ul class="email-log-attachments">${attachments}</ul></details>` +
    `</article>`
  );
}

export function drawEmailLog(records) {
  const list = Array.isArray(records) ? records : [];
  // A month of a large office's sending holds thousands of e-mails.
  if (els.emailLogList) {
    fillRows(
      els.emailLogList,
      list.length ? lazyRows(list, logEntry) : [`<p class="selection-message">No hay correos enviados en el periodo seleccionado.</p>`],
    );
  }
  setResultLine(els.emailLogStatus, list.length ? emailLogCount(list.length) : "", "info");
}

// An empty or 0 year, or a list without a value, falls back to the client
// period; a year the field does not allow fails.
function chosenPeriod() {
  const year = logYear(els.emailLogYear?.value) || state.clientPeriod.year;
  const month = Number(els.emailLogMonth?.value || 0) || state.clientPeriod.month;
  if (els.emailLogYear) els.emailLogYear.value = String(year);
  if (els.emailLogMonth) els.emailLogMonth.value = String(month);
  return { year, month };
}

const logLoads = newest();

export async function loadEmailLog() {
  if (!state.activeConnection) return;
  const claim = logLoads.begin();
  const button = els.emailLogRefresh;
  setResultLine(els.emailLogStatus, "Consultando bitácora…", "info");
  if (button) button.disabled = true;
  try {
    const { year, month } = chosenPeriod();
    const records = await invoke("get_email_log", { url: activeBaseUrl(), year, month });
    if (claim.current) drawEmailLog(records);
  } catch (err) {
    if (!claim.current) return;
    if (els.emailLogList) els.emailLogList.innerHTML = "";
    setResultLine(els.emailLogStatus, errorText(err), "error");
  } finally {
    // An older query finishing must not unlock the button of a newer one.
    if (button && claim.current) button.disabled = false;
  }
}
