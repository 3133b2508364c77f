// A large office as the native replies describe it: thousands of clients,
// tasks, calendar entries, users, obligations and IVA filings. Every builder
// takes a `tag` that goes into some of the texts, so that each round of a
// benchmark answers different data and no view can skip its redraw.
import { clientsReply as envelope } from "../../tests/page/support/clients-fixture.mjs";

const STATUSES = ["presentada", "pendiente", "sin_generar", "sin_obligaciones"];
const EMAILS = ["enviado", "no_enviado", "sin_correo"];
const MONTH_NAMES = [
  "Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio",
  "Julio", "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre",
];

const two = (n) => String(n).padStart(2, "0");
const isoDate = (year, month, day) => `${year}-${two(month)}-${two(day)}`;
const daysIn = (year, month) => new Date(year, month, 0).getDate();

export function clientName(i, tag = "") {
  return `Contribuyente ${i + 1} <S.A. de C.V.> & Asociados${tag ? ` ${tag}` : ""}`;
}

function rfc(i) {
  return `ABC${String(100000 + i).slice(-6)}X${i % 10}Z`;
}

// ClientRecord of the client list.
export function clientRecord(i, tag = "") {
  const total = 1 + (i % 6);
  const generated = i % 3 === 0 ? total : Math.floor(total / 2);
  return {
    id: i + 1,
    client_name: clientName(i, tag),
    rfc: i % 17 === 0 ? null : rfc(i),
    active: i % 5 !== 0,
    declaration_status: STATUSES[i % STATUSES.length],
    declaration_total: total,
    declaration_generated: generated,
    declaration_presented: Math.min(generated, i % 4),
    email_status: EMAILS[i % EMAILS.length],
  };
}

// The envelope the client and informative lists share: the month's rows
// split into active and inactive.
function monthReply(year, month, rows) {
  return envelope({ year, month, active: rows.filter((r) => r.active), inactive: rows.filter((r) => !r.active) });
}

// ClientsResponse for `count` clients.
export function clientsReply({ year, month, count, tag = "" }) {
  const rows = Array.from({ length: count }, (_, i) => clientRecord(i, tag));
  return monthReply(year, month, rows);
}

// PendingTask list: a mix of open and completed tasks, most with a client and
// a date for the agenda (the date is what each row formats).
export function pendingTasks({ count, year, archived = false, tag = "", firstId = 1 }) {
  return Array.from({ length: count }, (_, i) => {
    const withClient = i % 4 !== 3;
    const completed = archived || i % 3 === 2;
    return {
      id: firstId + i,
      description: `Solicitar documentación del periodo ${1 + (i % 12)} (${i + 1})${tag ? ` ${tag}` : ""}`,
      scheduledDate: i % 5 === 4 ? null : isoDate(year, 1 + (i % 12), 1 + (i % 28)),
      clientId: withClient ? 1 + (i % 5000) : null,
      clientName: withClient ? clientName(i % 5000) : null,
      status: completed ? "completada" : "pendiente",
      completedAt: completed ? `${year}-01-15T10:00:00Z` : null,
      archived,
      createdAt: `${year}-01-02T09:30:00Z`,
    };
  });
}

// DashboardResponse of one month with `entries` calendar entries spread over
// its days: obligations (pending or presented), FIEL expirations and the
// office's own pending items.
export function dashboardReply({ year, month, entries, clients = 5000, tag = "" }) {
  const days = daysIn(year, month);
  const calendar = Array.from({ length: entries }, (_, i) => {
    const client = i % clients;
    const kind = i % 50 === 0 ? "fiel" : i % 25 === 1 ? "pendiente" : "obligacion";
    return {
      date: isoDate(year, month, 1 + (i % days)),
      client_id: String(client + 1),
      client_name: clientName(client, tag),
      kind,
      description: kind === "fiel" ? "Vencimiento de FIEL" : `Declaración mensual ${1 + (i % 7)}`,
      status: kind === "fiel" ? "vigente" : i % 3 === 0 ? "presentada" : "pendiente",
      client_status: "activo",
    };
  });
  const pendingClients = new Set(calendar.filter((e) => e.kind === "obligacion" && e.status === "pendiente").map((e) => e.client_id));
  return {
    protocol_version: 1,
    data_status: "ready",
    year,
    month,
    month_name: MONTH_NAMES[month - 1] ?? `Mes ${month}`,
    metrics: { presented: clients - pendingClients.size, pending: pendingClients.size, fiel_expiring: Math.floor(entries / 50) },
    calendar,
    pending: [],
  };
}

export function exercisesReply(year) {
  return { protocol_version: 1, data_status: "ready", current_year: year, available: [year - 1, year], options: [] };
}

// InformativeClientsResponse: every client with one to three informative
// obligations of the month.
export function informativeReply({ year, month, count, tag = "" }) {
  const rows = Array.from({ length: count }, (_, i) => ({
    id: i + 1,
    client_name: clientName(i, tag),
    rfc: i % 17 === 0 ? null : rfc(i),
    active: i % 5 !== 0,
    status: i % 3 === 0 ? "presentada" : "pendiente",
    obligations: Array.from({ length: 1 + (i % 3) }, (_, k) => ({
      id: i * 3 + k + 1,
      code: ["DIOT", "DIM_ANUAL", "ISR_RETENCIONES"][k],
      name: ["DIOT", "Declaración informativa múltiple", "Retenciones de ISR"][k],
      periodicity: k === 1 ? "anual" : "mensual",
      generated: true,
      status: i % 3 === 0 ? "presentada" : "pendiente",
      period: `${year}-${two(month)}`,
      due_date: isoDate(year, month, 17),
    })),
  }));
  return monthReply(year, month, rows);
}

// UserSummary list: every tenth user an administrator, the others seeing
// between none and 900 of the office's clients.
export function usersReply({ count, clients = 5000, tag = "" }) {
  return Array.from({ length: count }, (_, i) => {
    const admin = i % 10 === 0;
    const seen = admin ? 0 : (i % 10) * 100;
    return {
      id: i + 1,
      username: `usuario${i + 1}${tag ? `-${tag}` : ""}`,
      role: admin ? "administrador" : "usuario",
      active: true,
      clientIds: Array.from({ length: seen }, (_, k) => 1 + ((i * 37 + k * 5) % clients)),
    };
  });
}

function declarationFile(id, obligationCode, kind, year, month) {
  const presented = kind === "acuse";
  return {
    id,
    obligation_code: obligationCode,
    file_name: `${obligationCode}-${year}${two(month)}-${kind}-${id}.pdf`,
    declaration_type: id % 7 === 0 ? "complementaria" : "normal",
    document_type: kind,
    presentation_date: presented ? isoDate(year, month, 15) : null,
    operation_number: presented ? String(2026000000 + id) : null,
    // Amounts come as the backend writes them, as text.
    amount_due: "1,523.45",
    actualization: "0.00",
    surcharges: "0.00",
    amount_to_pay: "1,523.45",
    credit_balance: id % 5 === 0 ? "12.00" : null,
    path: `C:\\Declaraciones\\${obligationCode}-${year}${two(month)}-${kind}-${id}.pdf`,
    status: "enlazada",
  };
}

// ClientDetail with `obligations` general obligations of the month, each with
// its declaration and its acknowledgement file.
export function clientDetailReply({ clientId, year, month, obligations, tag = "" }) {
  const codes = ["IVA_MENSUAL", "ISR_PROPIO_MENSUAL", "IMSS_SIPARE_MENSUAL", "ISN_ESTATAL_MENSUAL", "RETENCIONES_ISR_SALARIOS"];
  const list = Array.from({ length: obligations }, (_, i) => {
    const code = codes[i % codes.length];
    const periodMonth = 1 + (i % 12);
    return {
      id: 100 + i,
      code,
      name: `Obligación ${code.toLowerCase().replaceAll("_", " ")} ${i + 1}${tag ? ` ${tag}` : ""}`,
      short_name: code.split("_")[0],
      periodicity: i % 9 === 0 ? "trimestral" : "mensual",
      informative: false,
      generated: true,
      status: i % 3 === 0 ? "presentada" : "pendiente",
      period: `${year}-${two(periodMonth)}`,
      due_date: isoDate(year, periodMonth, 17),
      files: [
        declarationFile(10_000 + i * 2, code, "declaracion", year, periodMonth),
        declarationFile(10_001 + i * 2, code, "acuse", year, periodMonth),
      ],
    };
  });
  const index = clientId - 1;
  return {
    client: {
      id: clientId,
      client_name: clientName(index, tag),
      rfc: rfc(index),
      curp: null,
      email: `contacto${clientId}@ejemplo.com`,
      person_type: "moral",
      ciec: "ciec-de-prueba",
      fiel: "fiel-de-prueba",
      fiel_date: null,
      calcular_anual_resico: false,
      active: true,
      regimes: [{ code: "601", name: "General de Ley", periodicity: "mensual" }],
    },
    obligations: list,
    informative_obligations: [],
    informative_obligation_codes: [],
    assigned_obligations: [],
    pending_tasks: pendingTasks({ count: 5, year, tag }).map((t) => ({ ...t, clientId, clientName: clientName(index, tag) })),
    year,
    month,
  };
}

// IvaFavorResponse: `contributors` contributors with `perContributor` filings
// each (every fourth period also with a complementary filing), one balance per
// filing with a movement or two against it.
export function ivaFavorReply({ contributors, filings, year, tag = "" }) {
  const perContributor = Math.max(1, Math.round(filings / contributors));
  const people = Array.from({ length: contributors }, (_, i) => ({
    id: i + 1,
    name: clientName(i, tag),
    rfc: i % 17 === 0 ? null : rfc(i),
    active: i % 9 !== 0,
    reviewed: i % 10 !== 9,
    currentBalanceCents: i % 8 === 0 ? 0 : 1500000 + i * 1371,
  }));
  const declarations = [];
  const balances = [];
  let id = 1;
  for (const person of people) {
    let month = 1;
    for (let k = 0; k < perContributor && declarations.length < filings; k++) {
      const complementary = k > 0 && k % 4 === 0;
      if (!complementary) month = 1 + (k % 12);
      const filing = {
        id,
        clientId: person.id,
        exercise: year - (k >= 12 ? 1 : 0),
        month,
        period: `${MONTH_NAMES[month - 1]} ${year}`,
        declarationType: complementary ? "Complementaria" : "Normal",
        presentationDate: isoDate(year, month, 10 + (k % 15)),
        operationNumber: String(3000000 + id),
        periodicity: "mensual",
        sourceBalance: "0",
        previousPeriodCredit: "0",
        fileName: `acuse-iva-${id}.pdf`,
        selected: !complementary,
        selectedManually: false,
      };
      declarations.push(filing);
      const declared = 250000 + ((id * 7919) % 900000);
      const movements = Array.from({ length: 1 + (id % 2) }, (_, m) => ({
        filingId: id + 1,
        exercise: filing.exercise,
        month: Math.min(12, month + m + 1),
        movementType: m === 1 && id % 6 === 0 ? "manual" : "acreditamiento",
        date: m === 1 && id % 6 === 0 ? isoDate(year, Math.min(12, month + 1), 5) : null,
        concept: m === 1 && id % 6 === 0 ? "Ajuste manual" : null,
        amountCents: 50000,
        appliedCents: 50000,
        unappliedCents: 0,
        remainingCents: declared - 50000 * (m + 1),
      }));
      balances.push({
        clientId: person.id,
        filingId: id,
        exercise: filing.exercise,
        month,
        declaredCents: declared,
        remainingCents: id % 5 === 0 ? 0 : declared - 50000 * movements.length,
        movements,
      });
      id++;
    }
  }
  return { contributors: people, declarations, balances };
}
