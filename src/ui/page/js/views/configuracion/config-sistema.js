// The "Ejercicios y Sistema" tab: the enabled exercises, enabling one more
// contiguous exercise (administrators), and the client's version, which the
// shell writes when it opens. The exercise list and options belong to the
// Principal view's exercise selector (its operations exerciseList,
// exerciseOptions and takeExerciseReply); this tab draws and extends them.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy, setUnavailable } from "../../focus.js";
import { activeBaseUrl, errorText, escapeHtml, setResultLine } from "../../helpers.js";
import { OP } from "../../operations.js";
import { call, onReady, provide } from "../../registry.js";
import { fillFields } from "../../replies.js";
import { state } from "../../state.js";
import { enabledYearsText, enableQuestion, exerciseOptionText } from "./config-sistema-text.js";

function listOf(operation) {
  const value = call(operation);
  return Array.isArray(value) ? value : [];
}

// A year the user chose stays chosen while new options still offer it;
// once they do not, the first option is chosen until the user chooses again.
let choice = fillFields();

export function drawExerciseOptions() {
  const options = listOf(OP.exerciseOptions);
  if (els.exerciseEnabledYears) els.exerciseEnabledYears.textContent = enabledYearsText(listOf(OP.exerciseList));
  const none = options.length === 0;
  const select = els.exerciseToEnable;
  if (select) {
    const chosen = choice.changed(select) ? select.value : null;
    select.innerHTML = none
      ? `<option value="">No hay ejercicios contiguos disponibles</option>`
      : options.map((option) => `<option value="${escapeHtml(option?.year)}">${escapeHtml(exerciseOptionText(option))}</option>`).join("");
    setUnavailable(select, none);
    if (chosen !== null && [...select.options].some((option) => option.value === chosen)) select.value = chosen;
    else choice = fillFields();
  }
  setUnavailable(els.enableExerciseButton, none);
}

async function enableExercise() {
  const options = listOf(OP.exerciseOptions);
  if (!state.activeConnection || !options.length) return;
  const year = Number(els.exerciseToEnable?.value);
  const option = options.find((entry) => Number(entry?.year) === year);
  if (!option) return;
  if (!window.confirm(enableQuestion(option))) return;
  const message = els.exerciseConfigurationMessage;
  setResultLine(message, "Habilitando ejercicio…", "info");
  await busy(els.enableExerciseButton, async () => {
    try {
      const reply = await invoke("enable_exercise", { url: activeBaseUrl(), year });
      // The views are not reloaded and the current exercise stays as it is.
      call(OP.takeExerciseReply, reply);
      setResultLine(message, reply?.message ?? "", "info");
    } catch (err) {
      setResultLine(message, errorText(err), "error");
    }
  });
  setUnavailable(els.enableExerciseButton, listOf(OP.exerciseOptions).length === 0);
}

provide(OP.drawExerciseOptions, drawExerciseOptions);

onReady(() => {
  els.enableExerciseButton?.addEventListener("click", enableExercise);
  drawExerciseOptions();
});
