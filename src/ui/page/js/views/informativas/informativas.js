// The Informativas view: clients with informative declarations due in one
// month of the exercise, their informative detail, and the informative edit
// saved on behalf of the client form.
import "../../../styles/informativas.css";
import { els } from "../../elements.js";
import { onReady, onShellReset, provide } from "../../registry.js";
import { state } from "../../state.js";
import { loadInformativeDetail, resetInformativeDetail } from "./informativas-detail.js";
import { attachListHandlers, loadInformatives, setInformativeMonth } from "./informativas-list.js";
import { saveInformativeChange } from "./informativas-save.js";
import { resetInformativesView } from "./informativas-state.js";

provide("loadInformatives", loadInformatives);
provide("setInformativeMonth", setInformativeMonth);
provide("resetInformativeDetail", resetInformativeDetail);
provide("loadInformativeDetail", loadInformativeDetail);
provide("saveInformativeChange", saveInformativeChange);

onReady(() => {
  attachListHandlers();
  setInformativeMonth(state.informativePeriod.month);
  resetInformativeDetail();
});

onShellReset(() => {
  resetInformativesView();
  if (els.informativeExerciseLabel) els.informativeExerciseLabel.textContent = String(state.informativePeriod.year);
});
