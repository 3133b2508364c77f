// "Generar obligaciones" and "Actualizar obligaciones" of the client detail:
// ask the starting month, confirm, run, then move the page to that period.
import { invoke } from "../bridge.js";
import { busy } from "../focus.js";
import { activeBaseUrl, errorText, MONTH_NAMES, settleAll, writeLine } from "../helpers.js";
import { CLIENT_DATA_RELOADS, OP } from "../operations.js";
import { call, reload } from "../registry.js";
import { state } from "../state.js";
import { clientChoiceClaim } from "./client-state.js";
import { askObligationPeriod } from "./client-detail-period-dialog.js";
import { CLIENT_DETAIL_MESSAGE_ID } from "./client-detail-render.js";

const ACTIONS = {
  generate: {
    command: "generate_obligations",
    title: "Desde qué mes generar obligaciones",
    message:
      "Se eliminarán todos los vencimientos existentes del ejercicio seleccionado y se volverán a generar desde este mes hasta diciembre. Los meses anteriores quedarán sin obligaciones.",
    confirm: (from, year) =>
      `Generar obligaciones desde ${from} eliminará todos los vencimientos existentes del ejercicio ${year}, incluidos los anteriores a ${from} y los que estaban presentados. Después calculará de nuevo las obligaciones desde ${from} hasta diciembre; no habrá vencimientos anteriores al mes seleccionado. Los PDF originales se conservan, pero sus vínculos se quitan. Esta acción no inicia escaneo; si después necesitas volver a enlazarlos, inicia uno por separado. ¿Deseas continuar?`,
    progress: "Generando obligaciones y calculando vencimientos…",
    outcome: (message) => `${message} Esta acción no inició ningún escaneo.`,
  },
  update: {
    command: "update_obligations",
    title: "Periodo para actualizar obligaciones",
    message:
      "El ejercicio se toma del panel principal. Se sincronizarán obligaciones y vencimientos desde el mes indicado; las presentadas y los meses anteriores se conservarán.",
    confirm: (from) =>
      `Actualizar obligaciones revisará los vencimientos desde ${from}, conservará las declaraciones presentadas y ajustará únicamente lo necesario. ¿Deseas continuar?`,
    progress: "Actualizando obligaciones y calculando vencimientos…",
    outcome: (message) => message,
  },
};

function actionButtons() {
  return ["generate-obligations-button", "update-obligations-button"].map((id) => document.getElementById(id)).filter(Boolean);
}

// kind: "generate" or "update".
export async function runObligationAction(kind, clientId) {
  const action = ACTIONS[kind];
  if (!action || !state.activeConnection) return;
  const chosen = await askObligationPeriod(state.clientPeriod.year, state.clientPeriod.month, action.title, action.message);
  if (!chosen) return;
  const from = `${MONTH_NAMES[chosen.month - 1]} ${chosen.year}`;
  if (!window.confirm(action.confirm(from, chosen.year))) return;
  // The outcome belongs to this client's detail: once the user has chosen
  // another client the page stays where the user took it, and this client is
  // not selected again. Its own reloads may leave the client out of the list
  // (a failure, another month): the detail is drawn again all the same.
  const mine = clientChoiceClaim();
  writeLine(CLIENT_DETAIL_MESSAGE_ID, action.progress, "info");
  // The buttons of the detail drawn now stay busy until the run ends; the
  // detail drawn anew meanwhile (a poll's reload) offers them again.
  await busy(actionButtons(), async () => {
    try {
      const reply = await invoke(action.command, { url: activeBaseUrl(), clientId, year: chosen.year, month: chosen.month });
      const outcome = action.outcome(reply?.message ?? "");
      if (mine.current) {
        state.clientPeriod.year = chosen.year;
        state.clientPeriod.month = chosen.month;
        call(OP.markClientMonth, chosen.month);
      }
      call(OP.resetDashboardAgenda);
      await reload(...CLIENT_DATA_RELOADS);
      if (!mine.current) return;
      await settleAll([() => call(OP.loadClientDetail, clientId)]);
      if (mine.current) writeLine(CLIENT_DETAIL_MESSAGE_ID, outcome, "info");
    } catch (err) {
      if (mine.current) writeLine(CLIENT_DETAIL_MESSAGE_ID, errorText(err), "error");
    }
  });
}
