// The save of the client form in informative scope: which month the removal
// of unticked direct informative declarations applies from, a confirmation,
// the update, and the view moved to that period.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { setUnavailable } from "../../focus.js";
import { activeBaseUrl, errorText, MONTH_NAMES, setResultLine } from "../../helpers.js";
import { OP } from "../../operations.js";
import { call } from "../../registry.js";
import { state } from "../../state.js";
import { askObligationPeriod } from "../../clients/client-detail-period-dialog.js";
import { closeClientForm } from "../../clients/client-form.js";
import { setInformativeDataMessage } from "./informativas-state.js";

const PERIOD_TITLE = "Desde qué mes aplicar el cambio";
const PERIOD_MESSAGE =
  "El ejercicio se toma del panel principal. Solo se quitarán declaraciones informativas desde el mes indicado; las obligaciones generales no se modificarán.";

export function confirmationText(year, month) {
  return (
    `Se quitarán las declaraciones informativas directas desmarcadas desde ${MONTH_NAMES[month - 1]} ${year}. ` +
    "Las informativas derivadas de IEPS o ISR se controlan desde Contribuyentes; los periodos anteriores y las obligaciones generales se conservarán. ¿Deseas continuar?"
  );
}

// Ticked boxes, the disabled (derived) ones included: the server keeps what
// is sent.
function tickedCodes() {
  return [...(els.clientForm?.querySelectorAll('input[name="obligationCodes"]:checked') ?? [])].map((box) => box.value);
}

// clientId: the client open in the client form; form: the claim of that
// form's session, so that the save closes or writes into that form alone.
export async function saveInformativeChange(clientId, form) {
  if (clientId === null || clientId === undefined) return;
  const id = Number(clientId);
  const codes = tickedCodes();
  const { year, month } = state.informativePeriod;
  const chosen = await askObligationPeriod(year, month, PERIOD_TITLE, PERIOD_MESSAGE);
  if (!chosen || !form.current) return;
  if (!window.confirm(confirmationText(chosen.year, chosen.month))) return;
  const button = els.saveClientButton;
  const formMessage = (text, tone) => {
    if (form.current) setResultLine(els.clientFormMessage, text, tone);
  };
  // Busy while the update runs, for this form alone: a form opened since
  // offers its own button.
  setUnavailable(button, true);
  formMessage("Actualizando declaraciones informativas…", "info");
  let reply;
  try {
    reply = await invoke("update_informative_obligations", {
      url: activeBaseUrl(),
      clientId: id,
      input: { year: chosen.year, month: chosen.month, obligationCodes: codes },
    });
  } catch (err) {
    formMessage(errorText(err), "error");
    return;
  } finally {
    if (form.current) setUnavailable(button, false);
  }
  // The view moves to the chosen month only while its form is still open: a
  // user who closed it has gone on, maybe to another month.
  if (form.current) {
    state.informativePeriod.year = chosen.year;
    // The list is reached by name, not imported: it draws the detail that
    // opens this save.
    call(OP.setInformativeMonth, chosen.month);
    closeClientForm();
  }
  // The load draws the edited client's detail again while that client is
  // selected and the new month lists it, and resets the detail when not.
  if (await call(OP.loadInformatives)) setInformativeDataMessage(reply?.message ?? "", "info");
}
