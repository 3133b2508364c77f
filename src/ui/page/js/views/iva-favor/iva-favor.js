// The IVA balances view: per contributor, the balances in favour that arose
// in past declarations and how later ones used them up. The server computes
// every balance; the page shows its reply, sends the user's choices and loads
// the whole module again after each change.
import "../../../styles/iva-favor.css";
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { activeBaseUrl, errorText, escapeHtml, formatCents, LOCALE } from "../../helpers.js";
import { onReady, onShellReset, provide } from "../../registry.js";
import { state } from "../../state.js";
import { balanceDetailMarkup } from "./iva-favor-detail.js";
import { submitManualDecrease } from "./iva-favor-manual.js";
import { contributorRecords, contributorView, periodKey, periodTitle, periodView, sameId } from "./iva-favor-model.js";
import { chooseDeclaration, drawSelectionPanel } from "./iva-favor-selection.js";
import { ivaView, resetIvaView } from "./iva-favor-state.js";

function showError(text) {
  const line = els.ivaFavorError;
  if (!line) return;
  line.textContent = text;
  line.hidden = !text;
}

function contributorOption(contributor, selected) {
  const rfc = contributor.rfc ? escapeHtml(contributor.rfc) : "RFC sin registrar";
  const inactive = contributor.active === false ? " · Inactivo" : "";
  const balance = contributor.reviewed === true ? formatCents(contributor.currentBalanceCents) : "Sin revisar";
  const zero = Number(contributor.currentBalanceCents) === 0 ? " is-zero" : "";
  return (
    `<button type="button" role="option" class="iva-contributor-option${selected ? " is-selected" : ""}" ` +
    `aria-selected="${selected}" data-iva-client-id="${escapeHtml(contributor.id)}">` +
    `<span class="iva-contributor-text"><strong>${escapeHtml(contributor.name)}</strong><small>${rfc}${inactive}</small></span>` +
    `<span class="iva-balance${zero}">${balance}</span></button>`
  );
}

function periodOption(balance, selected) {
  const zero = Number(balance.remainingCents) === 0 ? " is-zero" : "";
  return (
    `<button type="button" class="iva-period-option${selected ? " is-selected" : ""}" aria-pressed="${selected}" ` +
    `data-iva-source-period="${escapeHtml(periodKey(balance))}">` +
    `<span class="iva-period-text"><strong>${escapeHtml(periodTitle(balance))}</strong>` +
    `<small>Saldo declarado ${formatCents(balance.declaredCents)}</small></span>` +
    `<span class="iva-balance${zero}">${formatCents(balance.remainingCents)}</span></button>`
  );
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
  if (els.ivaPeriodList) els.ivaPeriodList.innerHTML = "";
  if (els.ivaPeriodDetail) els.ivaPeriodDetail.innerHTML = "";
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

  const { periods, selected, balance } = periodView(balances, ivaView.selectedSourcePeriod, ivaView.includeUsedPeriods);
  ivaView.selectedSourcePeriod = selected;
  if (els.ivaPeriodList) {
    els.ivaPeriodList.innerHTML = periods.length
      ? periods.map((period) => periodOption(period, periodKey(period) === selected)).join("")
      : emptyBlock(
          reviewed
            ? "Este contribuyente no tiene saldos de IVA a favor originados en los acuses revisados."
            : "El escaneo aún no identificó importes de IVA en los acuses de este contribuyente.",
        );
  }
  if (els.ivaPeriodDetail) {
    els.ivaPeriodDetail.innerHTML = balanceDetailMarkup(balance, filings, { manualPending: ivaView.manualPending });
  }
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
  if (els.ivaContributorList) {
    els.ivaContributorList.innerHTML = shown.length
      ? shown.map((contributor) => contributorOption(contributor, sameId(contributor.id, selected))).join("")
      : emptyBlock(
          ivaView.showAllContributors
            ? "No hay contribuyentes que coincidan con la búsqueda."
            : "No hay contribuyentes con saldo a favor revisado. Activa “Mostrar todos” para consultar el padrón completo.",
        );
  }
  drawWorkspace(all.find((contributor) => sameId(contributor.id, selected)) ?? null);
}

// Only the latest request draws: a reply that was overtaken by a newer load
// (a reload after a change, a scan) must not bring back older balances. An
// overtaken load answers with the outcome of the newest one.
let loadSequence = 0;
let latestLoad = Promise.resolve(false);

async function fetchAndDraw(sequence) {
  showError("");
  let reply;
  try {
    reply = await invoke("get_iva_favor", { url: activeBaseUrl() });
  } catch (err) {
    if (sequence !== loadSequence) return latestLoad;
    ivaView.response = null;
    showError(`No fue posible consultar los saldos de IVA: ${errorText(err)}`);
    return false;
  }
  if (sequence !== loadSequence) return latestLoad;
  ivaView.response = reply ?? null;
  const contributors = Array.isArray(reply?.contributors) ? reply.contributors : [];
  if (!contributors.some((contributor) => sameId(contributor?.id, ivaView.selectedContributorId))) {
    ivaView.selectedContributorId = contributors.length ? Number(contributors[0].id) : null;
    ivaView.selectedSourcePeriod = null;
  }
  renderIvaView();
  return true;
}

// Answers whether it drew a reply.
export function loadIvaFavor() {
  if (!state.activeConnection) return Promise.resolve(false);
  latestLoad = fetchAndDraw(++loadSequence);
  return latestLoad;
}

const changeDeps = { loadIvaFavor, render: renderIvaView, showError };

function attachHandlers() {
  els.ivaContributorSearch?.addEventListener("input", renderIvaView);
  els.ivaShowAllContributors?.addEventListener("change", () => {
    ivaView.showAllContributors = els.ivaShowAllContributors.checked;
    renderIvaView();
  });
  els.ivaIncludeUsed?.addEventListener("change", () => {
    ivaView.includeUsedPeriods = els.ivaIncludeUsed.checked;
    ivaView.selectedSourcePeriod = null;
    renderIvaView();
  });
  els.ivaContributorList?.addEventListener("click", (event) => {
    const option = event.target.closest?.("[data-iva-client-id]");
    if (!option) return;
    ivaView.selectedContributorId = Number(option.dataset.ivaClientId);
    ivaView.selectedSourcePeriod = null;
    renderIvaView();
  });
  els.ivaPeriodList?.addEventListener("click", (event) => {
    const option = event.target.closest?.("[data-iva-source-period]");
    if (!option) return;
    ivaView.selectedSourcePeriod = option.dataset.ivaSourcePeriod;
    renderIvaView();
  });
  els.ivaDeclarationSelections?.addEventListener("change", (event) => {
    const list = event.target.closest?.("select[data-iva-filing-period]");
    if (list) chooseDeclaration(list, changeDeps);
  });
  els.ivaPeriodDetail?.addEventListener("submit", (event) => {
    const form = event.target.closest?.("#iva-manual-movement-form");
    if (!form) return;
    event.preventDefault();
    submitManualDecrease(form, changeDeps);
  });
}

provide("loadIvaFavor", loadIvaFavor);

onReady(attachHandlers);

onShellReset(() => {
  resetIvaView();
  if (els.ivaContributorSearch) els.ivaContributorSearch.value = "";
  if (els.ivaIncludeUsed) els.ivaIncludeUsed.checked = false;
  if (els.ivaShowAllContributors) els.ivaShowAllContributors.checked = false;
});
