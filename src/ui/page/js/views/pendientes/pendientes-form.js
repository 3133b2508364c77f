// The form that registers a task, with an optional client and date.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy } from "../../focus.js";
import { activeBaseUrl, errorText } from "../../helpers.js";
import { OP } from "../../operations.js";
import { reload } from "../../registry.js";
import { fillFields } from "../../replies.js";
import { loadPendingTasks, setFormMessage } from "./pendientes-load.js";
import { closeSuggestions, forgetChosenClient, resolveClientField } from "./pendientes-suggestions.js";

function refuse(text, field) {
  setFormMessage(text, "error");
  field?.focus();
}

// Empties what still holds what was sent: text typed while the task was
// being saved is the next task's, and stays.
function clearSentFields(fields) {
  fields.value(els.pendingTaskDescription, "");
  fields.value(els.pendingTaskDate, "");
  if (fields.changed(els.pendingTaskClient)) {
    resolveClientField();
    return;
  }
  if (els.pendingTaskClient) els.pendingTaskClient.value = "";
  forgetChosenClient();
  resolveClientField();
  closeSuggestions();
}

export async function saveTask(event) {
  event?.preventDefault();
  setFormMessage("");
  const description = (els.pendingTaskDescription?.value ?? "").trim();
  const clientText = (els.pendingTaskClient?.value ?? "").trim();
  if (!description) {
    refuse("Escribe la descripción del pendiente.", els.pendingTaskDescription);
    return false;
  }
  const clientId = resolveClientField();
  if (clientText && !clientId) {
    refuse("Selecciona un contribuyente de las sugerencias.", els.pendingTaskClient);
    return false;
  }
  const fields = fillFields();
  const sent = await busy(els.pendingTaskSubmit, async () => {
    try {
      await invoke("create_pending_task", {
        url: activeBaseUrl(),
        input: {
          description,
          scheduledDate: els.pendingTaskDate?.value || null,
          clientId: clientId ? Number(clientId) : null,
        },
      });
      return true;
    } catch (err) {
      setFormMessage(errorText(err), "error");
      return false;
    }
  });
  if (!sent) return false;
  clearSentFields(fields);
  setFormMessage("Pendiente registrado correctamente.", "success");
  await reload(loadPendingTasks, OP.loadDashboard);
  return true;
}

export function attachFormHandlers() {
  els.pendingTaskForm?.addEventListener("submit", saveTask);
}
