// The log of sent e-mails for one month.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy } from "../../focus.js";
import { activeBaseUrl, errorText, escapeHtml, setResultLine } from "../../helpers.js";
import { fillRows, lazyRows } from "../../progressive.js";
import { onReady } from "../../registry.js";
import { newest } from "../../replies.js";
import { state } from "../../state.js";
import { emailLogCount, logYear } from "./config-correo-rules.js";

// The entries of the month shown whose body and files the user opened, by
// entry: opened stays opened when the entry is drawn again (a reload after
// a sending). An entry is told apart by what it records, and by its order
// among entries that record the same.
let shown = { period: "", keys: [] };
const opened = new Set();

function entryKeys(records) {
  const seen = new Map();
  return records.map((record) => {
    const what = JSON.stringify([record?.sentAt, record?.clientName, record?.recipients, record?.subject, record?.declarationPeriod]);
    const count = (seen.get(what) ?? 0) + 1;
    seen.set(what, count);
    return `${what} ${count}`;
  });
}

function logEntry(record, index) {
  const names = Array.isArray(record?.attachmentNames) ? record.attachmentNames : [];
  const attachments = names.length
    ? names.map((name) => `<li>${escapeHtml(name)}</li>`).join("")
    : "<li>Sin archivos adjuntos</li>";
  const open = opened.has(shown.keys[index]) ? " open" : "";
  return (
    `<article class="email-log-entry" data-email-log-entry="${index}">` +
    `<div class="email-log-entry-heading"><strong>${escapeHtml(record?.clientName)}</strong><span>${escapeHtml(record?.sentAt)}</span></div>` +
    `<p><strong>Periodo declarado:</strong> ${escapeHtml(record?.declarationPeriod)}</p>` +
    `<p><strong>Destinatarios:</strong> ${escapeHtml(record?.recipients)}</p>` +
    `<p><strong>Asunto:</strong> ${escapeHtml(record?.subject)}</p>` +
    `<details${open}><summary>Ver cuerpo y archivos (${escapeHtml(record?.attachmentCount)})</summary>` +
    `<p class="email-log-body">${escapeHtml(record?.body)}</p>` +
    `<ul class="email-log-attachments">${attachments}</ul></details>` +
    `</article>`
  );
}

// period: the year and month the records are of.
function drawEmailLog(records, { year, month }) {
  const list = Array.isArray(records) ? records : [];
  const period = `${year}-${month}`;
  if (period !== shown.period) opened.clear();
  shown = { period, keys: entryKeys(list) };
  // A month of a large office's sending holds thousands of e-mails.
  if (els.emailLogList) {
    fillRows(
      els.emailLogList,
      list.length
        ? lazyRows(list, logEntry, (_, index) => shown.keys[index])
        : [`<p class="selection-message">No hay correos enviados en el periodo seleccionado.</p>`],
    );
  }
  setResultLine(els.emailLogStatus, list.length ? emailLogCount(list.length) : "", "info");
}

// "toggle" does not bubble: caught on its way down.
onReady(() => {
  els.emailLogList?.addEventListener(
    "toggle",
    (event) => {
      const entry = event.target.closest?.("[data-email-log-entry]");
      const key = entry && shown.keys[Number(entry.dataset.emailLogEntry)];
      if (key === undefined || event.target.tagName !== "DETAILS") return;
      if (event.target.open) opened.add(key);
      else opened.delete(key);
    },
    true,
  );
});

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
  setResultLine(els.emailLogStatus, "Consultando bitácora…", "info");
  // Each query keeps the button busy until it answers: an older one
  // finishing leaves it busy with the newer.
  await busy(els.emailLogRefresh, async () => {
    try {
      const period = chosenPeriod();
      const records = await invoke("get_email_log", { url: activeBaseUrl(), ...period });
      if (claim.current) drawEmailLog(records, period);
    } catch (err) {
      if (!claim.current) return;
      if (els.emailLogList) fillRows(els.emailLogList, []);
      setResultLine(els.emailLogStatus, errorText(err), "error");
    }
  });
}
