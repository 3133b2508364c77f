// The client form: register, edit and delete a client (general scope), and
// the informative edit on behalf of the Informativas view, which hands in its
// own save for that scope.
import { invoke } from "../bridge.js";
import { els } from "../elements.js";
import { focusBack, setUnavailable } from "../focus.js";
import { markEmptyDate } from "../empty-dates.js";
import { activeBaseUrl, errorText, setResultLine } from "../helpers.js";
import { CLIENT_DATA_RELOADS, OP } from "../operations.js";
import { call, reload } from "../registry.js";
import { fillFields, newest, session } from "../replies.js";
import { holdShellForModal } from "../shell.js";
import { state } from "../state.js";
import {
  applyResicoRule,
  applyRfcRules,
  checkedObligationCodes,
  checkedRegimeCodes,
  drawGeneralObligations,
  drawInformativeObligations,
  drawRegimeList,
  personType,
  refreshSwitchLabels,
  regimeSelections,
  syncPeriodicitySelects,
} from "./client-form-catalogs.js";
import { requestClientDetail } from "./client-detail-request.js";
import { selectedClientId, selectionClaim, setClientsMessage } from "./client-state.js";

const form = {
  mode: "new",
  scope: "general",
  editedClientId: null,
  regimeCatalog: [],
  obligationCatalog: [],
  // The edited client's periodicity per regime code.
  storedPeriodicities: new Map(),
  // The codes to select while no obligation list is drawn: the opening's, or
  // those of a refresh whose failure took the list away.
  openingCodes: [],
  // A save sends the ticked boxes, so it waits until they stand for the
  // client: sending the boxes of a list not drawn would remove every
  // obligation the client has. "running", "done" or "failed": the opening,
  // which learns the client's codes; then whether the options hold a drawn
  // catalog, and whether the newest catalog request is still on its way.
  opening: "done",
  obligationsDrawn: false,
  // save(clientId, claim of the form's session) of the informative scope.
  informativeSave: null,
  obligationsPending: false,
};

// Every opening is a session of its own: a load or a save that ends after
// the form was closed, or opened again, leaves the form alone.
const formSession = session();
// Of the obligation catalogs asked for one form, only the newest draws.
const obligationsLoad = newest();

function beginObligations(owner) {
  form.obligationsPending = true;
  return obligationsLoad.begin(owner);
}

// The end of a catalog request; only the newest one's end counts.
function endObligations(claim) {
  if (claim.current) form.obligationsPending = false;
}

const OBLIGATIONS_LOADING = "Espera a que se carguen las obligaciones antes de guardar.";
const OBLIGATIONS_FAILED = "No se guardó: la lista de obligaciones no se pudo cargar. Vuelve a abrir el formulario para intentarlo de nuevo.";

// Why the form may not be saved now, or "" when it may.
function obligationsRefusal() {
  if (form.opening === "failed") return OBLIGATIONS_FAILED;
  if (form.opening === "running" || form.obligationsPending) return OBLIGATIONS_LOADING;
  return form.obligationsDrawn ? "" : OBLIGATIONS_FAILED;
}

const TEXTS = {
  new: {
    eyebrow: "Alta de padrón",
    title: "Nuevo contribuyente",
    save: "Guardar contribuyente",
    loading: "Cargando catálogos…",
  },
  edit: {
    eyebrow: "Edición del padrón",
    title: "Editar contribuyente",
    save: "Guardar cambios",
    loading: "Cargando datos del contribuyente…",
  },
  informative: {
    eyebrow: "Edición de declaraciones informativas",
    title: "Editar declaraciones informativas",
    save: "Guardar informativas",
    loading: "Cargando datos informativos…",
  },
};

const IDENTITY_FIELDS = ["clientName", "clientRfc", "clientCurp", "clientEmail", "clientCiec", "clientFiel", "clientFielDate"];

function setMessage(text, tone) {
  setResultLine(els.clientFormMessage, text, tone);
}

function resetFields() {
  els.clientForm?.reset();
  markEmptyDate(els.clientFielDate);
  form.storedPeriodicities = new Map();
  form.regimeCatalog = [];
  form.obligationCatalog = [];
  form.openingCodes = [];
  form.obligationsDrawn = false;
  form.obligationsPending = false;
  obligationsLoad.drop();
  if (els.clientRegimeOptions) els.clientRegimeOptions.innerHTML = "";
  if (els.clientObligationOptions) els.clientObligationOptions.innerHTML = "";
  if (els.clientObligationHelp) els.clientObligationHelp.textContent = "Selecciona un régimen para mostrar las obligaciones relacionadas.";
  applyRfcRules();
  applyResicoRule(form.scope);
}

function showForm(shown) {
  const section = els.viewContribuyentes;
  if (els.clientFormBackdrop) els.clientFormBackdrop.hidden = !shown;
  if (els.newClientPanel) els.newClientPanel.hidden = !shown;
  section?.classList.toggle("modal-open", shown);
  document.body.classList.toggle("modal-open", shown);
  if (els.clientViewBody) els.clientViewBody.inert = shown;
  holdShellForModal(section, shown);
  // The panel lives in this view; it shows over whichever view is current.
  if (section) section.hidden = shown ? false : state.currentView !== "contribuyentes";
}

// What had the focus when the form opened: it gets it back on closing, as
// a modal dialog of the page gives it back.
let opener = null;

function takeFocus() {
  if (!isClientFormOpen()) {
    const active = document.activeElement;
    opener = active && active !== document.body ? active : null;
  }
}

// The client's row in the client list, else the list (whose keys hand the
// focus on to its active row).
function clientRow(clientId) {
  const id = CSS.escape(String(clientId));
  return document.querySelector(`#active-clients-body [data-client-id="${id}"], #inactive-clients-body [data-client-id="${id}"]`) ?? els.activeClientsBody;
}

// to: what takes the focus in place of the opener (the row of a client
// deleted). An opener drawn anew since (a detail reloaded while the form was
// open) gives its place to the same control drawn now.
function giveFocusBack(to = null) {
  const element = to ?? opener;
  opener = null;
  focusBack(element, els.clientDetail);
}

// Opens the form and answers the claim of its session.
function prepareForm(mode, scope, clientId, informativeSave = null) {
  takeFocus();
  const mine = formSession.open();
  form.opening = "running";
  form.mode = mode;
  form.scope = scope;
  form.editedClientId = clientId;
  form.informativeSave = informativeSave;
  if (els.clientForm) els.clientForm.dataset.formScope = scope;
  resetFields();
  const texts = TEXTS[scope === "informative" ? "informative" : mode];
  if (els.clientFormEyebrow) els.clientFormEyebrow.textContent = texts.eyebrow;
  if (els.clientFormTitle) els.clientFormTitle.textContent = texts.title;
  if (els.saveClientButton) els.saveClientButton.textContent = texts.save;
  const editGeneral = mode === "edit" && scope === "general";
  if (els.deleteClientButton) els.deleteClientButton.hidden = !editGeneral;
  if (els.clientActiveControl) els.clientActiveControl.hidden = !editGeneral;
  if (els.clientRegimeSelection) els.clientRegimeSelection.hidden = scope === "informative";
  if (els.clientObligationHeading) {
    els.clientObligationHeading.textContent = scope === "informative" ? "Declaraciones informativas" : "Obligaciones";
  }
  if (els.clientObligationNote) {
    els.clientObligationNote.textContent = scope === "informative" ? "Solo quitar directas desde este módulo" : "Universales y por régimen";
  }
  for (const key of IDENTITY_FIELDS) if (els[key]) els[key].readOnly = scope === "informative";
  if (els.clientPersonType) els.clientPersonType.disabled = scope === "informative";
  // A save or delete of an earlier session may still be running; its button
  // state is not this form's.
  setUnavailable([els.saveClientButton, els.deleteClientButton], false);
  showForm(true);
  els.clientName?.focus();
  setMessage(texts.loading, "info");
  return mine;
}

function textOrEmpty(value) {
  return value === null || value === undefined ? "" : String(value);
}

// fields: the fill begun when the form's load left; what the user typed
// meanwhile stays.
function fillIdentity(client, fields) {
  const values = {
    clientName: client?.client_name,
    clientRfc: client?.rfc,
    clientCurp: client?.curp,
    clientEmail: client?.email,
    clientCiec: client?.ciec,
    clientFiel: client?.fiel,
    clientFielDate: client?.fiel_date,
  };
  for (const [key, value] of Object.entries(values)) fields.value(els[key], textOrEmpty(value));
  fields.value(els.clientPersonType, textOrEmpty(client?.person_type));
  markEmptyDate(els.clientFielDate);
  applyRfcRules();
}

async function fetchRegimes() {
  const reply = await invoke("get_regimenes", { url: activeBaseUrl() });
  return Array.isArray(reply?.items) ? reply.items : [];
}

async function fetchObligations(regimes, selected) {
  const reply = await invoke("get_obligaciones", { url: activeBaseUrl(), regimenes: regimes, seleccionadas: selected });
  return Array.isArray(reply?.items) ? reply.items : [];
}

function drawGeneral(items, selected) {
  form.obligationCatalog = items;
  form.obligationsDrawn = true;
  drawGeneralObligations(items, selected);
  applyResicoRule(form.scope);
}

// The selected codes of the next catalog request: what is ticked, or the
// opening's own before its list is drawn.
function selectedObligationCodes() {
  return form.obligationsDrawn ? checkedObligationCodes() : form.openingCodes;
}

// The opening's catalog of one scope: drawn unless a newer request (a regime
// ticked meanwhile, which selects the opening's codes too) has taken its
// place, and then that request decides; the opening goes on either way.
async function openingObligations(mine, regimes, selected, draw) {
  form.openingCodes = selected;
  const claim = beginObligations(mine);
  try {
    const items = await fetchObligations(regimes, selected);
    if (claim.current) draw(items, selected);
  } catch (err) {
    if (claim.current) throw err;
  } finally {
    endObligations(claim);
  }
  if (mine.current) form.opening = "done";
  return mine.current;
}

function openingFailed(mine, err) {
  if (!mine.current) return;
  form.opening = "failed";
  setMessage(errorText(err), "error");
}

export async function openNewClientForm() {
  if (!state.activeConnection) return;
  const mine = prepareForm("new", "general", null);
  try {
    const regimes = await fetchRegimes();
    if (!mine.current) return;
    form.regimeCatalog = regimes;
    drawRegimeList(regimes);
    if (!(await openingObligations(mine, [], [], drawGeneral))) return;
    setMessage("Los catálogos son de solo consulta; aquí solo se asignan al contribuyente.", "info");
  } catch (err) {
    openingFailed(mine, err);
  }
}

function unique(codes) {
  return [...new Set(codes.filter((code) => typeof code === "string"))];
}

// Opens the form on a stored client: its detail for the period, then what
// the scope fills in. Everything belongs to this opening of the form.
async function openEditForm(clientId, scope, period, fill, informativeSave = null) {
  if (!state.activeConnection) return;
  const id = Number(clientId);
  const mine = prepareForm("edit", scope, id, informativeSave);
  const fields = fillFields();
  try {
    const detail = await requestClientDetail(id, period);
    if (mine.current) await fill(detail, mine, fields);
  } catch (err) {
    openingFailed(mine, err);
  }
}

export function openClientEditForm(clientId) {
  return openEditForm(clientId, "general", state.clientPeriod, async (detail, mine, fields) => {
    const client = detail?.client ?? {};
    fillIdentity(client, fields);
    fields.checked(els.clientActive, client.active !== false);
    fields.checked(els.clientResicoAnnual, client.calcular_anual_resico === true);
    refreshSwitchLabels();
    const clientRegimes = Array.isArray(client.regimes) ? client.regimes : [];
    form.storedPeriodicities = new Map(clientRegimes.map((regime) => [String(regime?.code ?? ""), textOrEmpty(regime?.periodicity).trim()]));
    const regimes = await fetchRegimes();
    if (!mine.current) return;
    form.regimeCatalog = regimes;
    drawRegimeList(regimes, { checked: new Set(form.storedPeriodicities.keys()), stored: form.storedPeriodicities });
    const selected = unique([
      ...(Array.isArray(detail?.assigned_obligations) ? detail.assigned_obligations : []),
      ...(Array.isArray(detail?.obligations) ? detail.obligations : []).map((obligation) => obligation?.code),
    ]);
    if (!(await openingObligations(mine, checkedRegimeCodes(), selected, drawGeneral))) return;
    setMessage("Modifica los datos necesarios y guarda los cambios.", "info");
  });
}

// save(clientId, claim): what "Guardar informativas" does; the claim holds
// while this opening of the form lasts.
export function openInformativeEditForm(clientId, save) {
  return openEditForm(clientId, "informative", state.informativePeriod, async (detail, mine, fields) => {
    fillIdentity(detail?.client ?? {}, fields);
    const codes = Array.isArray(detail?.informative_obligation_codes)
      ? detail.informative_obligation_codes
      : (Array.isArray(detail?.informative_obligations) ? detail.informative_obligations : []).map((obligation) => obligation?.code);
    const selected = unique(codes);
    const drawInformative = (items) => {
      form.obligationCatalog = items;
      form.obligationsDrawn = true;
      drawInformativeObligations(items, selected);
      applyResicoRule(form.scope);
    };
    if (!(await openingObligations(mine, [], selected, drawInformative))) return;
    setMessage("Puedes quitar informativas. Para registrar una nueva utiliza Contribuyentes.", "info");
  }, save);
}

export function isClientFormOpen() {
  return els.newClientPanel ? !els.newClientPanel.hidden : false;
}

// to: what takes the focus back, when not what opened the form.
export function closeClientForm({ to = null } = {}) {
  formSession.close();
  showForm(false);
  form.scope = "general";
  resetFields();
  setMessage("", "info");
  form.editedClientId = null;
  form.mode = "new";
  form.informativeSave = null;
  if (els.clientForm) els.clientForm.dataset.formScope = "general";
  for (const key of IDENTITY_FIELDS) if (els[key]) els[key].readOnly = false;
  if (els.clientPersonType) els.clientPersonType.disabled = false;
  giveFocusBack(to);
}

// After a regime or person-type change: the catalog for the checked regimes,
// keeping what is selected now.
async function refreshObligations() {
  if (!state.activeConnection) return;
  const selected = selectedObligationCodes();
  const claim = beginObligations(formSession.claim());
  try {
    const items = await fetchObligations(checkedRegimeCodes(), selected);
    if (!claim.current) return;
    drawGeneral(items, selected);
    endObligations(claim);
  } catch (err) {
    if (!claim.current) return;
    endObligations(claim);
    // The list is gone; the next request still selects what it selected.
    form.obligationsDrawn = false;
    form.openingCodes = selected;
    if (els.clientObligationOptions) {
      els.clientObligationOptions.innerHTML = "";
      const line = document.createElement("p");
      line.className = "selection-message";
      line.textContent = errorText(err);
      els.clientObligationOptions.append(line);
    }
    applyResicoRule(form.scope);
  }
}

function textOrNull(field) {
  const value = String(field?.value ?? "").trim();
  return value === "" ? null : value;
}

function clientInput(regimes) {
  return {
    clientName: String(els.clientName?.value ?? "").trim(),
    rfc: String(els.clientRfc?.value ?? "").trim().toUpperCase(),
    personType: personType(),
    curp: textOrNull(els.clientCurp),
    email: textOrNull(els.clientEmail),
    ciec: textOrNull(els.clientCiec),
    fiel: textOrNull(els.clientFiel),
    fielDate: els.clientFielDate?.value ? els.clientFielDate.value : null,
    active: Boolean(els.clientActive?.checked),
    calcularAnualResico: Boolean(els.clientResicoAnnual?.checked),
    regimeSelections: regimes,
    obligationCodes: checkedObligationCodes(),
  };
}

async function saveClient(event) {
  event.preventDefault();
  const mine = formSession.claim();
  const refusal = obligationsRefusal();
  if (refusal) {
    setMessage(refusal, "error");
    return;
  }
  if (form.scope === "informative") {
    form.informativeSave?.(form.editedClientId, mine);
    return;
  }
  const regimes = regimeSelections();
  if (!regimes.length) {
    setMessage("Selecciona al menos un régimen fiscal.", "error");
    return;
  }
  // Captured now: closing the form below clears them.
  const mode = form.mode;
  const clientId = form.editedClientId;
  const selection = selectionClaim();
  const button = els.saveClientButton;
  setUnavailable(button, true);
  setMessage("Guardando contribuyente…", "info");
  try {
    const input = clientInput(regimes);
    if (mode === "edit") await invoke("update_client", { url: activeBaseUrl(), clientId, input });
    else await invoke("create_client", { url: activeBaseUrl(), input });
  } catch (err) {
    if (mine.current) setMessage(errorText(err), "error");
    return;
  } finally {
    if (mine.current) setUnavailable(button, false);
  }
  if (mine.current) closeClientForm();
  // The edited client's detail comes back, even when the new list leaves it
  // out, unless the user has chosen another client since.
  const showEdited = mode === "edit" && clientId !== null && selection.current;
  const [listed] = await reload(...CLIENT_DATA_RELOADS);
  if (listed) setClientsMessage(mode === "edit" ? "Contribuyente actualizado correctamente." : "Contribuyente guardado correctamente.");
  const selected = selectedClientId();
  if (showEdited && (selected === clientId || selected === null)) await call(OP.loadClientDetail, clientId);
}

async function deleteClient() {
  if (form.mode !== "edit" || form.scope !== "general" || form.editedClientId === null) return;
  const name = String(els.clientName?.value ?? "").trim() || "este contribuyente";
  const question = `Se eliminará ${name}, sus obligaciones asignadas y todas sus obligaciones calculadas. Esta acción no se puede deshacer. ¿Deseas continuar?`;
  if (!window.confirm(question)) return;
  const mine = formSession.claim();
  const clientId = form.editedClientId;
  const button = els.deleteClientButton;
  setUnavailable(button, true);
  setMessage("Eliminando contribuyente…", "info");
  let reply;
  try {
    reply = await invoke("delete_client", { url: activeBaseUrl(), clientId });
  } catch (err) {
    if (mine.current) setMessage(errorText(err), "error");
    return;
  } finally {
    if (mine.current) setUnavailable(button, false);
  }
  // The focus goes to the client's row, which the reload takes away: its
  // neighbour then takes the focus, as when any row leaves a list.
  if (mine.current) closeClientForm({ to: clientRow(clientId) });
  // The client is gone whoever is selected now; its detail must not stay.
  if (selectedClientId() === clientId) call(OP.resetClientDetail);
  const [listed] = await reload(...CLIENT_DATA_RELOADS);
  if (listed) setClientsMessage(reply?.message ?? "");
}

function upperCaseRfc() {
  const field = els.clientRfc;
  if (!field) return;
  const upper = field.value.toUpperCase();
  if (upper === field.value) return;
  const { selectionStart, selectionEnd } = field;
  field.value = upper;
  if (upper.length === field.value.length) field.setSelectionRange(selectionStart, selectionEnd);
}

export function attachFormHandlers() {
  els.newClientButton?.addEventListener("click", openNewClientForm);
  els.clientForm?.addEventListener("submit", saveClient);
  els.deleteClientButton?.addEventListener("click", deleteClient);
  for (const button of [els.cancelClientButton, els.cancelClientButtonBottom, els.clientFormBackdrop]) {
    button?.addEventListener("click", closeClientForm);
  }
  document.addEventListener("keydown", (event) => {
    // A dialog over the form (the period question of the informative save)
    // takes its own Escape.
    if (event.key !== "Escape" || !isClientFormOpen() || document.querySelector("dialog[open]")) return;
    closeClientForm();
  });
  els.clientRfc?.addEventListener("input", upperCaseRfc);
  els.clientPersonType?.addEventListener("change", () => {
    drawRegimeList(form.regimeCatalog, { stored: form.storedPeriodicities });
    applyResicoRule(form.scope);
    refreshObligations();
  });
  els.clientRegimeOptions?.addEventListener("change", () => {
    syncPeriodicitySelects();
    applyResicoRule(form.scope);
    refreshObligations();
  });
  els.clientObligationOptions?.addEventListener("change", () => applyResicoRule(form.scope));
  els.clientActive?.addEventListener("change", refreshSwitchLabels);
  els.clientResicoAnnual?.addEventListener("change", refreshSwitchLabels);
}
