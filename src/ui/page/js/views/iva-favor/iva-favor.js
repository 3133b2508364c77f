// The IVA balances view: per contributor, the balances in favour that arose
// in past declarations and how later ones used them up. The server computes
// every balance; the page shows its reply, sends the user's choices and loads
// the whole module again after each change.
import "../../../styles/iva-favor.css";
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { drawRegion, fillRegion, setUnavailable } from "../../focus.js";
import { activeBaseUrl, errorText, escapeHtml, formatCents, LOCALE } from "../../helpers.js";
import { OP } from "../../operations.js";
import { onReady, onShellReset, provide } from "../../registry.js";
import { markRows } from "../../mark-rows.js";
import { fillRows, lazyRows } from "../../progressive.js";
import { newest } from "../../replies.js";
import { sightOnDraw } from "../../sight.js";
import { state } from "../../state.js";
import { balanceDetailMarkup } from "./iva-favor-detail.js";
import { keepManualDraft, settleSavedDecrease, submitManualDecrease } from "./iva-favor-manual.js";
import {
  contributorRecords,
  contributorView,
  filingsOfPeriod,
  periodKey,
  periodTitle,
  periodView,
  sameId,
  typeLabel,
} from "./iva-favor-model.js";
import { chooseDeclaration, drawSelectionPanel } from "./iva-favor-selection.js";
import { ivaView, resetIvaView } from "./iva-favor-state.js";

function showError(text) {
  const line = els.ivaFavorError;
  if (!line) return;
  line.textContent = text;
  line.hidden = !text;
}

function contributorOption(contributor) {
  const rfc = contributor.rfc ? escapeHtml(contributor.rfc) : "RFC sin registrar";
  const inactive = contributor.active === false ? " · Inactivo" : "";
  const balance = contributor.reviewed === true ? formatCents(contributor.currentBalanceCents) : "Sin revisar";
  const zero = Number(contributor.currentBalanceCents) === 0 ? " is-zero" : "";
  return (
    `<button type="button" role="option" class="iva-contributor-option" ` +
    `aria-selected="false" data-iva-client-id="${escapeHtml(contributor.id)}">` +
    `<span class="iva-contributor-text"><strong>${escapeHtml(contributor.name)}</strong><small>${rfc}${inactive}</small></span>` +
    `<span class="iva-balance${zero}">${balance}</span></button>`
  );
}

// version: the filing's type label when its period lists another balance
// too, so that two balances of one period read apart.
function periodOption(balance, selected, version) {
  const zero = Number(balance.remainingCents) === 0 ? " is-zero" : "";
  const suffix = version ? ` · ${escapeHtml(version)}` : "";
  return (
    `<button type="button" class="iva-period-option${selected ? " is-selected" : ""}" aria-pressed="${selected}" ` +
    `data-iva-source-period="${escapeHtml(periodKey(balance))}" data-iva-source-filing="${escapeHtml(balance.filingId)}">` +
    `<span class="iva-period-text"><strong>${escapeHtml(periodTitle(balance))}</strong>` +
    `<small>Saldo declarado ${formatCents(balance.declaredCents)}${suffix}</small></span>` +
    `<span class="iva-balance${zero}">${formatCents(balance.remainingCents)}</span></button>`
  );
}

// The type label of each balance whose period lists another balance too.
function versionLabels(periods, filings) {
  const counts = new Map();
  for (const period of periods) counts.set(periodKey(period), (counts.get(periodKey(period)) ?? 0) + 1);
  return periods.map((balance) => {
    const key = periodKey(balance);
    if (counts.get(key) < 2) return "";
    const filing = filings.find((candidate) => sameId(candidate?.id, balance.filingId));
    return filing ? typeLabel(filing, filingsOfPeriod(filings, key)) : "";
  });
}

function emptyBlock(text) {
  return `<p class="iva-empty-list">${text}</p>`;
}

function drawNoContributor() {
  if (els.ivaSelectedContributor) els.ivaSelectedContributor.textContent = "SELECCIONA UN CONTRIBUYENTE";
  if (els.ivaTotalRemaining) els.ivaTotalRemaining.textContent = "—";
  if (els.ivaPeriodContent) els.ivaPeriodContent.hidden = true;
  if (els.ivaNoAnalysis) els.ivaNoAnalysis.hidden = false;
  if (els.ivaNoAnalysisMessage) {
    els.ivaNoAnalysisMessage.textContent = "Selecciona un contribuyente de la lista para consultar sus declaraciones de IVA.";
  }
  if (els.ivaPeriodList) fillRows(els.ivaPeriodList, []);
  fillRegion(els.ivaPeriodDetail, "");
  shownDetail = null;
}

function drawWorkspace(contributor) {
  if (!contributor) {
    drawNoContributor();
    return;
  }
  const { filings, balances } = contributorRecords(ivaView.response, contributor.id);
  const reviewed = contributor.reviewed === true;
  if (els.ivaSelectedContributor) {
    els.ivaSelectedContributor.textContent = String(contributor.name ?? "").toLocaleUpperCase(LOCALE);
  }
  if (els.ivaTotalRemaining) {
    els.ivaTotalRemaining.textContent = reviewed ? formatCents(contributor.currentBalanceCents) : "Sin revisar";
  }
  if (els.ivaPeriodContent) els.ivaPeriodContent.hidden = false;
  if (els.ivaNoAnalysis) els.ivaNoAnalysis.hidden = true;
  drawSelectionPanel(filings);

  const { periods, selected, balance } = periodView(balances, ivaView.selectedFilingId, ivaView.includeUsedPeriods);
  ivaView.selectedFilingId = selected;
  if (els.ivaPeriodList) {
    const versions = versionLabels(periods, filings);
    // One Tab stop, keyed by filing: a pick draws the periods anew and the
    // focus stays on the period picked.
    fillRows(
      els.ivaPeriodList,
      periods.length
        ? lazyRows(
            periods,
            (period, index) => periodOption(period, sameId(period.filingId, selected), versions[index]),
            (period) => `filing ${period.filingId}`,
            (period) => sameId(period.filingId, selected),
          )
        : [
            emptyBlock(
              reviewed
                ? "Este contribuyente no tiene saldos de IVA a favor originados en los acuses revisados."
                : "El escaneo aún no identificó importes de IVA en los acuses de este contribuyente.",
            ),
          ],
    );
  }
  shownDetail = { balance, filings };
  drawDetail();
}

// The detail last drawn, so that a manual decrease can draw it again alone.
let shownDetail = null;

// A picked period's detail comes into sight, its heading and first history
// row: under the periods it may start below the window.
const detailSight = sightOnDraw(() => {
  const detail = els.ivaPeriodDetail;
  const heading = detail?.firstElementChild;
  return [[heading, detail?.querySelector(".iva-history-row, .iva-history-empty") ?? heading]];
});

// A live region: a reload that brings the same balance leaves it as it is,
// and one drawn anew keeps the focus where it was.
function drawDetail() {
  const container = els.ivaPeriodDetail;
  if (!container || !shownDetail) return;
  const { balance, filings } = shownDetail;
  const filingId = balance ? Number(balance.filingId) : null;
  const markup = balanceDetailMarkup(balance, filings, { draft: ivaView.manualDrafts.get(filingId) ?? null });
  drawRegion(container, markup, () => {
    const focus = focusedField(container);
    container.innerHTML = markup;
    if (focus && focus.filingId === filingId) restoreFocus(container, focus);
  });
  // A decrease in flight keeps the form from another: its controls busy,
  // the one with the focus keeping it.
  const form = container.querySelector("#iva-manual-movement-form");
  if (form) setUnavailable([...form.querySelectorAll("input, button")], ivaView.manualBusy !== null);
  detailSight.drawn(filingId);
}

// The field of the manual form being typed into, so that a redraw (a reload
// after a scan) hands the caret back to the same field.
function focusedField(container) {
  const field = document.activeElement;
  const form = field?.closest?.("#iva-manual-movement-form");
  if (!form || !container.contains(form) || !field.name) return null;
  let selection = null;
  try {
    selection = field.selectionStart === null ? null : [field.selectionStart, field.selectionEnd];
  } catch {
    // fields without a caret (date, number)
  }
  return { filingId: Number(form.dataset.ivaFilingId), name: field.name, selection };
}

function restoreFocus(container, { name, selection }) {
  const field = container.querySelector(`#iva-manual-movement-form [name="${name}"]`);
  if (!field || field.disabled) return;
  field.focus();
  if (selection) field.setSelectionRange(...selection);
}

// Draws the last reply again; searches, switches and clicks only do this.
export function renderIvaView() {
  showError("");
  const { all, shown, selected } = contributorView(
    ivaView.response,
    ivaView.selectedContributorId,
    els.ivaContributorSearch?.value,
    ivaView.showAllContributors,
  );
  ivaView.selectedContributorId = selected;
  if (els.ivaContributorCount) els.ivaContributorCount.textContent = `${shown.length} de ${all.length}`;
  if (els.ivaShowAllContributors) els.ivaShowAllContributors.checked = ivaView.showAllContributors;
  if (els.ivaShowAllLabel) els.ivaShowAllLabel.textContent = ivaView.showAllContributors ? "Con saldos a favor" : "Mostrar todos";
  const list = els.ivaContributorList;
  if (list && shown.length) {
    const chosen = (contributor) => sameId(contributor.id, ivaView.selectedContributorId);
    fillRows(list, lazyRows(shown, contributorOption, (contributor) => contributor.id, chosen), (rows) => markRows(rows, isSelectedContributor));
  } else if (list) {
    fillRows(list, [
      emptyBlock(
        ivaView.showAllContributors
          ? "No hay contribuyentes que coincidan con la búsqueda."
          : "No hay contribuyentes con saldo a favor revisado. Activa “Mostrar todos” para consultar el padrón completo.",
      ),
    ]);
  }
  drawWorkspace(all.find((contributor) => sameId(contributor.id, selected)) ?? null);
}

function isSelectedContributor(option) {
  return sameId(option.dataset.ivaClientId, ivaView.selectedContributorId);
}

// Choices within the workspace leave the contributor list, its rows and its
// scroll as they are.
function redrawWorkspace() {
  showError("");
  const contributors = Array.isArray(ivaView.response?.contributors) ? ivaView.response.contributors : [];
  drawWorkspace(contributors.find((contributor) => sameId(contributor?.id, ivaView.selectedContributorId)) ?? null);
}

// A picked contributor's workspace comes into sight, its heading (name and
// total) and its first period: under the contributors it may start below
// the window.
const workspaceSight = sightOnDraw(() => {
  const heading = els.ivaSelectedContributor?.closest("header");
  return [[heading, heading], [heading, els.ivaPeriodList?.firstElementChild]];
});

function selectContributor(id) {
  ivaView.selectedContributorId = id;
  ivaView.selectedFilingId = null;
  const list = els.ivaContributorList;
  if (list) markRows(list.children, isSelectedContributor);
  workspaceSight.picked(id, redrawWorkspace);
}

// Only the newest load draws: an overtaken reply (a reload after a change,
// a scan) must not bring back older balances. An overtaken load answers
// with the outcome of the newest one, which its caller waits for.
const ivaLoad = newest();
let newestOutcome = Promise.resolve(false);

async function fetchAndDraw(claim) {
  showError("");
  let reply;
  try {
    reply = await invoke("get_iva_favor", { url: activeBaseUrl() });
  } catch (err) {
    if (!claim.current) return newestOutcome;
    ivaView.response = null;
    showError(`No fue posible consultar los saldos de IVA: ${errorText(err)}`);
    return false;
  }
  if (!claim.current) return newestOutcome;
  ivaView.response = reply ?? null;
  const contributors = Array.isArray(reply?.contributors) ? reply.contributors : [];
  if (!contributors.some((contributor) => sameId(contributor?.id, ivaView.selectedContributorId))) {
    ivaView.selectedContributorId = contributors.length ? Number(contributors[0].id) : null;
    ivaView.selectedFilingId = null;
  }
  settleSavedDecrease();
  renderIvaView();
  return true;
}

// Answers whether it drew a reply.
export function loadIvaFavor() {
  if (!state.activeConnection) return Promise.resolve(false);
  newestOutcome = fetchAndDraw(ivaLoad.begin());
  return newestOutcome;
}

const changeDeps = { loadIvaFavor, drawDetail, showError };

function attachHandlers() {
  els.ivaContributorSearch?.addEventListener("input", renderIvaView);
  els.ivaShowAllContributors?.addEventListener("change", () => {
    ivaView.showAllContributors = els.ivaShowAllContributors.checked;
    renderIvaView();
  });
  els.ivaIncludeUsed?.addEventListener("change", () => {
    ivaView.includeUsedPeriods = els.ivaIncludeUsed.checked;
    ivaView.selectedFilingId = null;
    redrawWorkspace();
  });
  els.ivaContributorList?.addEventListener("click", (event) => {
    const option = event.target.closest?.("[data-iva-client-id]");
    if (!option) return;
    selectContributor(Number(option.dataset.ivaClientId));
  });
  els.ivaPeriodList?.addEventListener("click", (event) => {
    const option = event.target.closest?.("[data-iva-source-filing]");
    if (!option) return;
    ivaView.selectedFilingId = Number(option.dataset.ivaSourceFiling);
    // Drawn at once from the last reply.
    detailSight.picked(ivaView.selectedFilingId, redrawWorkspace);
  });
  els.ivaDeclarationSelections?.addEventListener("change", (event) => {
    const list = event.target.closest?.("select[data-iva-filing-period]");
    if (list) chooseDeclaration(list, changeDeps);
  });
  els.ivaPeriodDetail?.addEventListener("input", (event) => {
    keepManualDraft(event.target.closest?.("#iva-manual-movement-form"));
  });
  els.ivaPeriodDetail?.addEventListener("submit", (event) => {
    const form = event.target.closest?.("#iva-manual-movement-form");
    if (!form) return;
    event.preventDefault();
    submitManualDecrease(form, changeDeps);
  });
}

provide(OP.loadIvaFavor, loadIvaFavor);

onReady(attachHandlers);

onShellReset(() => {
  resetIvaView();
  if (els.ivaContributorSearch) els.ivaContributorSearch.value = "";
  if (els.ivaIncludeUsed) els.ivaIncludeUsed.checked = false;
  if (els.ivaShowAllContributors) els.ivaShowAllContributors.checked = false;
});
