// The Pendientes view: the office's tasks, with the form that registers
// them and the open and archived lists.
import "../../../styles/pending.css";
import { OP } from "../../operations.js";
import { onReady, onShellReset, provide } from "../../registry.js";
import { attachFormHandlers } from "./pendientes-form.js";
import { attachListHandlers, drawOpenList, drawPendingLists } from "./pendientes-lists.js";
import { openTasks, watchOpenTasks } from "../../open-tasks.js";
import { loadPendingTasks } from "./pendientes-load.js";
import { resetTasksView } from "./pendientes-state.js";
import { attachSuggestionHandlers } from "./pendientes-suggestions.js";

provide(OP.loadPendingTasks, loadPendingTasks);

// The dashboard fetches the open tasks too; when its fetch is the newer one
// this view's own answer is dropped, and the list shown here must follow.
watchOpenTasks(() => drawOpenList(openTasks()));

onReady(() => {
  attachSuggestionHandlers();
  attachFormHandlers();
  attachListHandlers();
  drawPendingLists(openTasks());
});

// The lists are drawn again at the next entry into the view.
onShellReset(() => {
  resetTasksView();
});
