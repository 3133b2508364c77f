// The large office as routes of the fake backend program, for benchmarks of
// the real window: the same records as the page benchmarks' office, in the
// backend's own replies, so that the native side reads them as it reads the
// backend's. Also where each long list ends, so that a benchmark can wait
// for its last row.
import { clientsInNameOrder } from "../../src/ui/page/js/client-order.js";
import { contributorView } from "../../src/ui/page/js/views/iva-favor/iva-favor-model.js";
import { dashboardTaskEntries } from "../../src/ui/page/js/views/principal/principal-model.js";
import { routes as signInRoutes } from "../../tests/e2e/routes.mjs";
import {
  clientDetailReply,
  clientsReply,
  dashboardReply,
  exercisesReply,
  informativeReply,
  ivaFavorReply,
  pendingTasks,
  usersReply,
} from "./office.mjs";

export const OFFICE = { clients: 5000, tasks: 5000, archived: 50, users: 500, obligations: 2000, entries: 5000, iva: { contributors: 1000, filings: 5000 } };

const json = (method, path, body) => ({ method, path, replies: [{ status: 200, json: body }] });
const period = (year, month) => `year=${year}&month=${month}`;

// The months next to `month` within its year: the Principal view moves
// between them.
export function nearMonths(month) {
  return month === 1 ? [1, 2] : [month - 1, month];
}

// The office for the period year/month (the page's current one). detailIds:
// the clients whose detail answers (each with all the obligations).
export function officeRoutes(port, { year, month, detailIds = [] }) {
  const clients = clientsReply({ year, month, count: OFFICE.clients });
  const open = pendingTasks({ count: OFFICE.tasks, year });
  const archived = pendingTasks({ count: OFFICE.archived, year, archived: true, firstId: 100_000 });
  return [
    ...signInRoutes(port, { setupRequired: false }),
    json("GET", "/api/clientes", clients),
    ...detailIds.map((id) =>
      json("GET", `/api/clientes/${id}?${period(year, month)}`, clientDetailReply({ clientId: id, year, month, obligations: OFFICE.obligations })),
    ),
    json("GET", "/api/pendientes?archived=false", open),
    json("GET", "/api/pendientes?archived=true", archived),
    json("GET", "/api/declaraciones-informativas", informativeReply({ year, month, count: OFFICE.clients })),
    json("GET", "/api/usuarios", usersReply({ count: OFFICE.users, clients: OFFICE.clients })),
    json("GET", "/api/iva-saldos", ivaFavorReply({ ...OFFICE.iva, year })),
    ...nearMonths(month).map((m) =>
      json("GET", `/api/dashboard?${period(year, m)}`, dashboardReply({ year, month: m, entries: OFFICE.entries, clients: OFFICE.clients })),
    ),
    json("GET", "/api/configuracion/ejercicios", exercisesReply(year)),
    json("GET", "/api/escaneo/estado", {
      state: "completed", scanScope: "", scanClientId: null, workingPath: null, startedAt: null, finishedAt: null,
      clientsTotal: 0, clientsScanned: 0, clientsMatched: 0, currentClient: null, filesSeen: 0, filesReused: 0,
      filesProcessed: 0, filesLinked: 0, filesInvalid: 0, filesDuplicate: 0, filesMissing: 0, errors: 0,
      cancelled: false, cancelRequested: false, message: null,
    }),
    ...settingsRoutes(),
  ];
}

// Configuración's scan, backup and mail settings, as an office without them set.
export function settingsRoutes() {
  return [
    json("GET", "/api/configuracion/escaneo", {
      protocolVersion: 1,
      dataStatus: "ready",
      configuration: { configured: false, active: false, localPath: null, sharedPath: null, sharedResource: false, markers: [], warning: null },
    }),
    json("GET", "/api/configuracion/respaldo-base", {
      primaryFolder: "/srv/respaldos", dailyTime: "22:30", retentionDays: 30, automatedEnabled: true, lastAttemptAt: null,
      lastResult: null, lastError: null, lastSuccessAt: null, lastSuccessPath: null, primaryWarning: null, warnings: [],
    }),
    json("GET", "/api/configuracion/correo", {
      provider: "otro", email: "despacho@ejemplo.com", signature: "Despacho Contable", messageTemplate: "",
      smtpHost: "mail.ejemplo.com", smtpPort: 465, smtpSecurity: "ssl", smtpConfigured: false, smtpVerified: false,
      signatureImageConfigured: false, signatureImageName: null, signatureImageMime: null, signatureImageData: null,
    }),
  ];
}

// Where each long list of that office ends: a selector of its last row (or
// of an element inside it) as the page draws it.
export function lastRows({ year, month }) {
  const clients = clientsReply({ year, month, count: OFFICE.clients });
  const open = pendingTasks({ count: OFFICE.tasks, year });
  const completed = open.filter((task) => task.status === "completada");
  const informative = informativeReply({ year, month, count: OFFICE.clients });
  const dashboard = dashboardReply({ year, month, entries: OFFICE.entries, clients: OFFICE.clients });
  const iva = contributorView(ivaFavorReply({ ...OFFICE.iva, year }), null, "", false).shown;
  return {
    pendingTasks: `#pending-active-list [data-pending-task-row="${(completed.at(-1) ?? open.at(-1)).id}"]`,
    dashboardTasks: `#dashboard-task-list [data-pending-task-id="${dashboardTaskEntries(dashboard, open).at(-1).id}"]`,
    informative: `tr[data-informative-client-id="${(informative.inactive.at(-1) ?? informative.active.at(-1)).id}"]`,
    activeClients: `#active-clients-body tr[data-client-id="${clients.active.at(-1).id}"]`,
    obligations: `#client-detail [data-obligation-index="${OFFICE.obligations - 1}"]`,
    clientBoxes: `#user-client-options [data-managed-client-id="${clientsInNameOrder(clients).at(-1).id}"]`,
    ivaContributors: `#iva-contributor-list [data-iva-client-id="${iva.at(-1).id}"]`,
  };
}
