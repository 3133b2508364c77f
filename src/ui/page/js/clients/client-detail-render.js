// Markup of the client detail aside. Every value from the backend is escaped.
import { escapeHtml } from "../helpers.js";
import { credentialButtonsMarkup } from "./client-detail-credentials.js";
import { fielExpirationText, valueOrPlaceholder } from "./client-detail-format.js";

export const CLIENT_DETAIL_MESSAGE_ID = "client-detail-action-message";

export const EMPTY_DETAIL_MARKUP =
  `<div class="client-detail-empty"><span class="client-detail-empty-icon" aria-hidden="true">◎</span>` +
  `<strong>Selecciona un contribuyente</strong>` +
  `<p>La lista permanecerá visible mientras consultas su información mensual.</p></div>`;

export const SCAN_NOTE = "El escaneo puntual solo procesa esta carpeta y no modifica las carpetas vigiladas.";

export function generalObligations(detail) {
  return (Array.isArray(detail?.obligations) ? detail.obligations : []).filter((obligation) => obligation?.informative === false);
}

function regimeNames(client) {
  const names = (Array.isArray(client?.regimes) ? client.regimes : []).map((regime) => regime?.name).filter(Boolean);
  return names.length ? escapeHtml(names.join(", ")) : "Sin registrar";
}

export function identityMarkup(client) {
  const item = (term, value) => `<div><dt>${term}</dt><dd>${value}</dd></div>`;
  return (
    `<dl class="client-identity">` +
    item("RFC", valueOrPlaceholder(client?.rfc, "—")) +
    item("CURP", valueOrPlaceholder(client?.curp, "—")) +
    item("Correo", valueOrPlaceholder(client?.email)) +
    item("Régimen fiscal", regimeNames(client)) +
    `</dl>`
  );
}

export const NO_CLIENT_TASKS = `<p class="client-detail-note">No hay pendientes relacionados con este contribuyente.</p>`;

function footerMarkup(client) {
  const scanAttributes = client?.active
    ? `title="Reprocesa los PDF de este contribuyente sin recorrer las demás carpetas ni cambiar la vigilancia de carpetas."`
    : `disabled data-inactive-client title="Los contribuyentes inactivos no participan en el escaneo."`;
  return (
    `<footer class="client-detail-actions">` +
    `<button id="scan-client-button" type="button" class="secondary-action" ${scanAttributes}>Escanear contribuyente</button>` +
    `<button id="generate-obligations-button" type="button" class="button-secondary">Generar obligaciones</button>` +
    `<button id="update-obligations-button" type="button" class="button-primary">Actualizar obligaciones</button>` +
    `</footer>`
  );
}

export const EMPTY_GENERAL_OBLIGATIONS =
  `<div class="client-detail-note"><strong>Sin obligaciones generales</strong>` +
  `<p>Este periodo todavía no tiene obligaciones generadas.</p></div>`;

// The heading both details open with: name, state, credentials and FIEL;
// each detail adds its own edit button and closes the header.
export function headingMarkup(client) {
  return (
    `<header class="client-detail-heading">` +
    `<div class="client-detail-title"><h2>${escapeHtml(client.client_name)}</h2>` +
    (client.active ? `<span class="client-state is-active">Activo</span>` : `<span class="client-state is-suspended">Inactivo</span>`) +
    `</div>` +
    credentialButtonsMarkup(client) +
    `<p class="client-fiel-line"><span>FIEL vence</span> <strong>${escapeHtml(fielExpirationText(client))}</strong></p>`
  );
}

// The obligation list is drawn into `client-detail-obligations` and the
// tasks into `client-detail-tasks` afterwards.
export function detailMarkup(detail) {
  const client = detail?.client ?? {};
  return (
    headingMarkup(client) +
    `<button id="edit-client-button" type="button" class="icon-button" aria-label="Editar contribuyente" title="Editar datos">✎</button>` +
    `</header>` +
    identityMarkup(client) +
    `<section class="client-detail-section"><h3>Obligaciones generales</h3>` +
    `<div id="client-detail-obligations"></div></section>` +
    `<section class="client-detail-section"><h3>Pendientes del contribuyente</h3>` +
    `<div id="client-detail-tasks" class="client-detail-tasks"></div></section>` +
    `<section class="client-email-card"><div><p class="eyebrow">Documentación del periodo</p>` +
    `<h3>Enviar correo al contribuyente</h3><p>Abre el formulario con sus datos, obligaciones y PDF enlazados.</p></div>` +
    `<button id="send-email-button" type="button" class="button-secondary">Enviar correo</button></section>` +
    footerMarkup(client) +
    `<p id="${CLIENT_DETAIL_MESSAGE_ID}" class="result" data-state="info" role="status">${SCAN_NOTE}</p>`
  );
}
