// The client detail aside of the Contribuyentes view: loading, drawing and
// wiring one client's month.
import { els } from "../elements.js";
import { drawRegion, fillRegion, focusOpened } from "../focus.js";
import { errorText } from "../helpers.js";
import { OP } from "../operations.js";
import { call, reload } from "../registry.js";
import { newest, unchanged } from "../replies.js";
import { sightOnDraw } from "../sight.js";
import { state } from "../state.js";
import { fillRows, lazyRows } from "../progressive.js";
import { markTaskRows, taskRow, wireTaskRows } from "../tasks.js";
import { openClientEditForm } from "./client-form.js";
import { selectClient, selectionClaim, setClientsMessage, showClient } from "./client-state.js";
import { runObligationAction } from "./client-detail-actions.js";
import { wireCredentialButtons } from "./client-detail-credentials.js";
import { openEmailCompose } from "./client-detail-email-dialog.js";
import { fillObligationList, obligationListReading, wireObligationList } from "./client-detail-obligations.js";
import {
  CLIENT_DETAIL_MESSAGE_ID,
  detailMarkup,
  EMPTY_DETAIL_MARKUP,
  EMPTY_GENERAL_OBLIGATIONS,
  generalObligations,
  NO_CLIENT_TASKS,
} from "./client-detail-render.js";
import { requestClientDetail } from "./client-detail-request.js";

// Only the newest detail request draws, and none for a period the user has
// left since: a slow answer must not replace the client now selected.
const detailLoad = newest();
// A picked client shows its name and identity; beside the tables the aside
// scrolls by itself, and each new client starts at its top.
const sight = sightOnDraw(
  () => [[els.clientDetail?.querySelector(".client-detail-heading"), els.clientDetail?.querySelector(".client-identity")]],
  { box: () => els.clientDetail },
);

export function resetClientDetail() {
  detailLoad.drop();
  sight.drop();
  selectClient(null);
  markSelected(null);
  fillRegion(els.clientDetail, EMPTY_DETAIL_MARKUP);
  drawnClientId = null;
  sight.drawn(null);
}

// The status toggles of this detail report here while it shows their client.
const DETAIL_OWNER = { messageLineId: CLIENT_DETAIL_MESSAGE_ID, claim: selectionClaim, reloads: [] };

// Touches only the rows marked before and the client's own: the tables may
// hold thousands of rows. Rows drawn later are marked from the same id.
function markSelected(clientId) {
  showClient(clientId);
  for (const element of document.querySelectorAll("[data-client-id].is-selected")) {
    if (Number(element.dataset.clientId) !== clientId) mark(element, false);
  }
  if (clientId === null) return;
  for (const element of document.querySelectorAll(`[data-client-id="${clientId}"]`)) mark(element, true);
}

// A row that states aria-selected keeps it in step with the mark.
function mark(element, selected) {
  element.classList.toggle("is-selected", selected);
  if (element.hasAttribute("aria-selected")) element.setAttribute("aria-selected", String(selected));
}

function byId(id) {
  return document.getElementById(id);
}

// The client's tasks, a list of one Tab stop as the page's other task lists.
function fillTasks(container, detail) {
  if (!container) return;
  const tasks = Array.isArray(detail?.pending_tasks) ? detail.pending_tasks : [];
  const rows = tasks.length ? lazyRows(tasks, (task) => taskRow(task, false), (task) => `task ${task?.id}`) : [NO_CLIENT_TASKS];
  fillRows(container, rows, markTaskRows);
}

// The client whose detail the aside shows, or null.
let drawnClientId = null;

// id: the client asked for. Drawn anew, the detail gives the focus back to
// where it was (a reload after a scan, a status changed).
function drawClientDetail(id, detail) {
  const aside = els.clientDetail;
  if (!aside) return;
  drawRegion(aside, undefined, () => {
    // What was read in another client's obligations has no place in these.
    const reading = id === drawnClientId ? obligationListReading(byId("client-detail-obligations")) : null;
    drawnClientId = id;
    aside.innerHTML = detailMarkup(detail);
    // Brought into sight before its obligations are drawn, so that their long
    // list draws once, what shows there.
    sight.drawn(id);
    const client = detail?.client ?? {};
    const clientId = Number(client.id);
    const obligations = generalObligations(detail);
    wireCredentialButtons(aside, client, CLIENT_DETAIL_MESSAGE_ID);
    byId("edit-client-button")?.addEventListener("click", () => openClientEditForm(clientId));
    byId("send-email-button")?.addEventListener("click", () => openEmailCompose(client, obligations));
    byId("scan-client-button")?.addEventListener("click", () => call(OP.runClientScan, clientId));
    byId("generate-obligations-button")?.addEventListener("click", () => runObligationAction("generate", clientId));
    byId("update-obligations-button")?.addEventListener("click", () => runObligationAction("update", clientId));
    const list = byId("client-detail-obligations");
    fillObligationList(list, obligations, EMPTY_GENERAL_OBLIGATIONS, reading);
    wireObligationList(list, { client, obligations, owner: DETAIL_OWNER });
    const selection = selectionClaim();
    fillTasks(byId("client-detail-tasks"), detail);
    wireTaskRows(byId("client-detail-tasks"), () =>
      reload(() => (selection.current ? loadClientDetail(clientId) : false), OP.loadDashboard, OP.loadClients),
    );
  });
  // A detail opened from another view holds the focus on its box until it
  // is drawn: its heading takes it then, the client's name.
  if (document.activeElement === aside) focusOpened(aside.querySelector("h2"));
}

// Makes the client the selected one and draws its detail for the client
// period; answers whether it drew. reveal: the user picked the client, and
// its detail comes into sight once drawn.
export async function loadClientDetail(clientId, { reveal = false } = {}) {
  if (!state.activeConnection) return false;
  const id = Number(clientId);
  selectClient(id);
  if (reveal) sight.want(id);
  const claim = detailLoad.begin(unchanged(() => state.clientPeriod));
  let detail;
  try {
    detail = await requestClientDetail(id, state.clientPeriod);
  } catch (err) {
    if (claim.current) {
      sight.drop();
      setClientsMessage(errorText(err), "error");
    }
    return false;
  }
  if (!claim.current) return false;
  markSelected(id);
  drawClientDetail(id, detail);
  return true;
}
