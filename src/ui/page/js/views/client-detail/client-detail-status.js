// The declaration status toggle of the client detail and of the informative
// detail. Its outcome goes to the result line of the detail that owns the
// button, looked up again after the reloads have redrawn it.
import { invoke } from "../../bridge.js";
import { activeBaseUrl, errorText, settleAll, writeLine } from "../../helpers.js";
import { call } from "../../registry.js";
import { state } from "../../state.js";
import { statusLabel } from "../contribuyentes/contribuyentes-badge.js";

export const CLIENT_DETAIL_MESSAGE_ID = "client-detail-action-message";

export async function setDeclarationStatus(clientId, declarationId, target, options = {}) {
  const { button = null, messageLineId = CLIENT_DETAIL_MESSAGE_ID } = options;
  if (!state.activeConnection || !Number.isInteger(declarationId)) return false;
  if (target !== "pendiente" && target !== "presentada") return false;
  if (button) button.disabled = true;
  try {
    await invoke("update_declaration_status", { url: activeBaseUrl(), declarationId, status: target });
  } catch (err) {
    writeLine(messageLineId, errorText(err), "error");
    return false;
  } finally {
    if (button) button.disabled = false;
  }
  const inInformatives = state.currentView === "informativas";
  const reloads = [() => call("loadClients"), () => call("loadDashboard")];
  if (inInformatives) reloads.push(() => call("loadInformatives"));
  await settleAll(reloads);
  if (inInformatives) await settleAll([() => call("loadInformativeDetail", clientId)]);
  writeLine(messageLineId, `Declaración marcada como ${statusLabel(target)}.`, "info");
  return true;
}
