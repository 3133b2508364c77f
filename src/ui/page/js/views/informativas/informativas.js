// The Informativas view: clients with informative declarations due in one
// month of the exercise, their informative detail, and the informative edit
// saved on behalf of the client form.
import "../../../styles/informativas.css";
import { els } from "../../elements.js";
import { OP } from "../../operations.js";
import { onReady, onShellReset, provide } from "../../registry.js";
import { state } from "../../state.js";
import { attachTabKeys } from "../../tab-keys.js";
import { resetInformativeDetail } from "./informativas-detail.js";
import { attachListHandlers, loadInformatives, setInformativeMonth } from "./informativas-list.js";
import { resetInformativesView } from "./informativas-state.js";

// What the shell and the other views ask of this one by name.
provide(OP.loadInformatives, loadInformatives);
provide(OP.setInformativeMonth, setInformativeMonth);
provide(OP.resetInformativeDetail, resetInformativeDetail);

onReady(() => {
  attachListHandlers();
  attachTabKeys(els.informativeMonthSelector);
  setInformativeMonth(state.informativePeriod.month);
  resetInformativeDetail();
});

onShellReset(() => {
  resetInformativesView();
  if (els.informativeExerciseLabel) els.informativeExerciseLabel.textContent = String(state.informativePeriod.year);
});
