// The catalog parts of the client form: the RFC rules of each person type,
// the regime list with its periodicities, the obligation lists of both
// scopes and the RESICO annual switch.
import { els } from "../elements.js";
import { drawRegion } from "../focus.js";
import { escapeHtml } from "../helpers.js";

export const INFORMATIVE_CODES = Object.freeze([
  "DIOT_MENSUAL",
  "CONTABILIDAD_ELECTRONICA",
  "IEPS_INFORMATIVA_TRIMESTRAL",
  "IEPS_INFORMATIVA_ANUAL",
  "ISR_RESICO_DECLARACION_ANUAL",
  "ISR_P_F_DECLARACION_ANUAL",
  "ISR_ANUAL_P_M",
]);
const DERIVED_CODES = new Set(INFORMATIVE_CODES.slice(2));
export const RESICO_REGIME = "626";
const DEFAULT_PERIODICITY = "mensual";

// Ñ and & belong to the SAT's alphabet for the name part of an RFC.
const RFC_RULES = {
  fisica: {
    length: "13",
    pattern: "[A-Za-zÑñ&]{4}[0-9]{6}[A-Za-z0-9]{3}",
    title: "RFC de persona física: 4 letras, 6 números y 3 caracteres alfanuméricos (13 caracteres).",
  },
  moral: {
    length: "12",
    pattern: "[A-Za-zÑñ&]{3}[0-9]{6}[A-Za-z0-9]{3}",
    title: "RFC de persona moral: 3 letras, 6 números y 3 caracteres alfanuméricos (12 caracteres).",
  },
};

export function personType() {
  return els.clientPersonType?.value ?? "fisica";
}

export function applyRfcRules() {
  const field = els.clientRfc;
  if (!field) return;
  const rule = personType() === "moral" ? RFC_RULES.moral : RFC_RULES.fisica;
  // Attributes, not properties: the properties throw while min > max in between.
  field.setAttribute("minlength", rule.length);
  field.setAttribute("maxlength", rule.length);
  field.setAttribute("pattern", rule.pattern);
  field.title = rule.title;
}

function selectionMessage(text) {
  return `<p class="selection-message">${text}</p>`;
}

function itemText(item) {
  return item?.nombre_coloquial ? item.nombre_coloquial : (item?.nombre_corto ?? "");
}

// checked: codes to tick; stored: the edited client's periodicity per regime
// code ("" when it has none).
export function drawRegimeList(catalog, { checked = new Set(), stored = new Map() } = {}) {
  applyRfcRules();
  const container = els.clientRegimeOptions;
  if (!container) return;
  const physical = personType() === "fisica";
  const offered = (catalog ?? []).filter((item) => (physical ? item?.persona_fisica === true : item?.persona_moral === true));
  if (!offered.length) {
    drawOptions(container, selectionMessage("No hay regímenes disponibles para este tipo de persona."));
    return;
  }
  const markup = offered
    .map((item) => {
      const code = String(item.codigo ?? "");
      const periodicities = Array.isArray(item.periodicidades) ? item.periodicidades : [];
      const isChecked = checked.has(code);
      const own = stored.get(code);
      // A regime without a choice keeps the client's periodicity, else the
      // catalog's only one.
      const fixed = own || periodicities[0] || DEFAULT_PERIODICITY;
      const text = itemText(item);
      let select = "";
      if (periodicities.length > 1) {
        const wanted = own || DEFAULT_PERIODICITY;
        const chosen = periodicities.includes(wanted) ? wanted : periodicities[0];
        const options = periodicities
          .map((p) => `<option value="${escapeHtml(p)}"${p === chosen ? " selected" : ""}>${escapeHtml(p)}</option>`)
          .join("");
        select =
          `<span class="choice-periodicity"><span>Periodicidad</span>` +
          `<select data-regime-periodicity="${escapeHtml(code)}" aria-label="Periodicidad de ${escapeHtml(text)}"` +
          `${isChecked ? "" : " disabled"}>${options}</select></span>`;
      }
      return (
        `<label class="choice-option" title="${escapeHtml(item.descripcion)}">` +
        `<input type="checkbox" name="regimenCodes" value="${escapeHtml(code)}" data-fixed-periodicity="${escapeHtml(fixed)}"` +
        `${isChecked ? " checked" : ""}>` +
        `<span class="choice-text"><strong>${escapeHtml(text)}</strong>` +
        `<small>${escapeHtml(code)} · ${escapeHtml(item.nombre_corto)}</small></span>${select}</label>`
      );
    })
    .join("");
  drawOptions(container, markup);
}

// A list of boxes drawn anew (another person type, other regimes) keeps the
// focus on the box it was on.
function drawOptions(container, markup) {
  if (container) drawRegion(container, undefined, () => (container.innerHTML = markup));
}

function regimeBoxes() {
  return [...(els.clientRegimeOptions?.querySelectorAll('input[name="regimenCodes"]') ?? [])];
}

function periodicitySelect(box) {
  return box.closest(".choice-option")?.querySelector("select[data-regime-periodicity]") ?? null;
}

export function syncPeriodicitySelects() {
  for (const box of regimeBoxes()) {
    const select = periodicitySelect(box);
    if (select) select.disabled = !box.checked;
  }
}

export function checkedRegimeCodes() {
  return regimeBoxes()
    .filter((box) => box.checked)
    .map((box) => box.value);
}

export function regimeSelections() {
  return regimeBoxes()
    .filter((box) => box.checked)
    .map((box) => ({ code: box.value, periodicity: periodicitySelect(box)?.value || box.dataset.fixedPeriodicity || DEFAULT_PERIODICITY }));
}

export function checkedObligationCodes() {
  return [...(els.clientObligationOptions?.querySelectorAll('input[name="obligationCodes"]:checked') ?? [])].map((box) => box.value);
}

function obligationOption(item, checked, disabled, line) {
  return (
    `<label class="choice-option" title="${escapeHtml(item.nombre)}">` +
    `<input type="checkbox" name="obligationCodes" value="${escapeHtml(item.codigo)}"${checked ? " checked" : ""}${disabled ? " disabled" : ""}>` +
    `<span class="choice-text"><strong>${escapeHtml(item.nombre_corto)}</strong><small>${line}</small></span></label>`
  );
}

function generalLine(item) {
  if (!item.seleccionable) return "Asignada por el sistema";
  if (item.es_universal) return "Universal";
  return `Según régimen · ${escapeHtml(item.periodicidad)}`;
}

export function drawGeneralObligations(items, selectedCodes) {
  const selected = new Set(selectedCodes);
  const shown = (items ?? []).filter((item) => item?.seleccionable || selected.has(item?.codigo));
  drawOptions(
    els.clientObligationOptions,
    shown.length
      ? shown.map((item) => obligationOption(item, selected.has(item.codigo), !item.seleccionable, generalLine(item))).join("")
      : selectionMessage("Selecciona un régimen para mostrar sus obligaciones."),
  );
  if (els.clientObligationHelp) {
    els.clientObligationHelp.textContent = checkedRegimeCodes().length
      ? "Se muestran las obligaciones universales y las relacionadas con los regímenes seleccionados. Las que dependan de actividad o alta patronal se confirmarán posteriormente."
      : "Se muestran las obligaciones universales. Selecciona un régimen para agregar las relacionadas; las que dependan de actividad o alta patronal se confirmarán posteriormente.";
  }
}

function informativeLine(code) {
  if (!DERIVED_CODES.has(code)) return "Informativa · solo se puede quitar desde este módulo";
  return code.startsWith("IEPS_")
    ? "Derivada de IEPS Mensual · se modifica en Contribuyentes"
    : "Derivada de una obligación de ISR · se modifica en Contribuyentes";
}

export function drawInformativeObligations(items, selectedCodes) {
  const selected = new Set(selectedCodes);
  const shown = (items ?? []).filter(
    (item) => INFORMATIVE_CODES.includes(item?.codigo) && (item.seleccionable || selected.has(item.codigo)),
  );
  drawOptions(
    els.clientObligationOptions,
    shown.length
      ? shown
          .map((item) => obligationOption(item, selected.has(item.codigo), DERIVED_CODES.has(item.codigo), informativeLine(item.codigo)))
          .join("")
      : selectionMessage("No hay declaraciones informativas registradas."),
  );
  if (els.clientObligationHelp) {
    els.clientObligationHelp.textContent =
      "Las informativas derivadas de IEPS o ISR se controlan mediante su obligación de origen en Contribuyentes. Para registrar una informativa directa nuevamente utiliza Contribuyentes.";
  }
}

export function refreshSwitchLabels() {
  if (els.clientActiveLabel) els.clientActiveLabel.textContent = els.clientActive?.checked ? "Activo" : "Inactivo";
  if (els.clientResicoAnnualLabel) {
    els.clientResicoAnnualLabel.textContent = els.clientResicoAnnual?.checked ? "Calcular" : "No calcular";
  }
}

// The RESICO annual switch exists only for a natural person with regime 626
// in general scope; anywhere else it is off, so it cannot be sent by mistake.
export function applyResicoRule(scope) {
  const offered = scope === "general" && personType() === "fisica" && checkedRegimeCodes().includes(RESICO_REGIME);
  if (els.clientResicoAnnualControl) els.clientResicoAnnualControl.hidden = !offered;
  if (els.clientResicoAnnual) {
    els.clientResicoAnnual.disabled = !offered;
    if (!offered) els.clientResicoAnnual.checked = false;
  }
  refreshSwitchLabels();
}
