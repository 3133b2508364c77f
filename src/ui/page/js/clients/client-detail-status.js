// The declaration status toggle of the client detail and of the informative
// detail. The detail that owns the button says where its outcome goes and
// what else reloads; the outcome is written only while that detail still
// shows the toggled client, looked up again after the reloads redrew it.
import { invoke } from "../bridge.js";
import { setUnavailable } from "../focus.js";
import { activeBaseUrl, errorText, writeLine } from "../helpers.js";
import { OP } from "../operations.js";
import { reload } from "../registry.js";
import { state } from "../state.js";
import { statusLabel } from "./status-badge.js";

// The declarations whose status change waits for its answer: their toggle
// stays disabled in every row drawn meanwhile (a long list draws rows as
// they come into sight, a redraw of the detail draws them anew).
const waiting = new Set();

export function isDeclarationWaiting(declarationId) {
  return waiting.has(Number(declarationId));
}

// Shows on the toggles inside `rows` whether their change waits: rows set
// aside by a long list come back as they were left.
export function markDeclarationRows(rows) {
  for (const row of rows) {
    for (const toggle of row.querySelectorAll?.("[data-declaration-id]") ?? []) setUnavailable(toggle, isDeclarationWaiting(toggle.dataset.declarationId));
  }
}

// owner: { messageLineId, claim() (holds while the detail shows the client),
// reloads (operations run beside the client list and the dashboard, see
// reload()) }.
export async function setDeclarationStatus(declarationId, target, { button = null, owner }) {
  if (!state.activeConnection || !Number.isInteger(declarationId)) return false;
  if (target !== "pendiente" && target !== "presentada") return false;
  const mine = owner.claim();
  waiting.add(declarationId);
  setUnavailable(button, true);
  try {
    await invoke("update_declaration_status", { url: activeBaseUrl(), declarationId, status: target });
  } catch (err) {
    if (mine.current) writeLine(owner.messageLineId, errorText(err), "error");
    return false;
  } finally {
    waiting.delete(declarationId);
    setUnavailable([button, ...document.querySelectorAll(`[data-declaration-id="${declarationId}"]`)], false);
  }
  await reload(OP.loadClients, OP.loadDashboard, ...owner.reloads);
  if (mine.current) writeLine(owner.messageLineId, `Declaración marcada como ${statusLabel(target)}.`, "info");
  return true;
}
