// Test entry of the page for the Correo, Usuarios and Sistema tab tests: the
// Contribuyentes probe (window.__quelvarTest and its stand-ins), plus
// stand-ins for the tab bar and the Principal view's exercise state when
// those views are not in the page. A real view always wins over a stand-in.
import "./clients-probe.js";
import { invoke } from "../../../src/ui/page/js/bridge.js";
import { activeBaseUrl } from "../../../src/ui/page/js/helpers.js";
import { call, provide, provided } from "../../../src/ui/page/js/registry.js";
import { state } from "../../../src/ui/page/js/state.js";

const exercises = { list: [], options: [] };

function takeExerciseReply(reply) {
  const years = (Array.isArray(reply?.available) ? reply.available : []).filter(Number.isInteger);
  exercises.list = [...new Set(years)].sort((a, b) => a - b);
  exercises.options = Array.isArray(reply?.options) ? reply.options : [];
  call("drawExerciseOptions");
}

const STAND_INS = {
  exerciseList: () => [...exercises.list],
  exerciseOptions: () => [...exercises.options],
  takeExerciseReply,
  loadExercises: async () => takeExerciseReply(await invoke("get_exercises", { url: activeBaseUrl() })),
  selectConfigurationTab: (panelId) => {
    state.currentConfigurationTab = panelId;
    for (const panel of document.querySelectorAll("[data-configuration-panel]")) panel.hidden = panel.id !== panelId;
  },
};

for (const [name, fn] of Object.entries(STAND_INS)) {
  if (!provided(name)) provide(name, fn);
}
