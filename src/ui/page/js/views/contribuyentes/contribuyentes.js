// The Contribuyentes view: client tables, client form and client detail with
// its dialogs, plugged into the page core.
import "../../../styles/clients.css";
import { els } from "../../elements.js";
import { OP } from "../../operations.js";
import { onReady, onShellReset, provide } from "../../registry.js";
import { state } from "../../state.js";
import { attachTabKeys } from "../../tab-keys.js";
import { attachObligationPeriodDialog } from "../../clients/client-detail-period-dialog.js";
import { attachDeclarationFileDialog } from "../../clients/client-detail-file-dialog.js";
import { attachEmailComposeDialog } from "../../clients/client-detail-email-dialog.js";
import { installDetailWheel } from "../../clients/client-detail-wheel.js";
import { loadClientDetail, resetClientDetail } from "../../clients/client-detail.js";
import { attachFormHandlers } from "../../clients/client-form.js";
import { attachImportHandlers } from "./contribuyentes-import.js";
import { attachListHandlers, drawClientTables, loadClients, markClientMonth } from "./contribuyentes-list.js";
import { resetClientsView, setClientsMessage } from "../../clients/client-state.js";

// What the shell and the other views ask of this one by name.
provide(OP.loadClients, loadClients);
provide(OP.markClientMonth, markClientMonth);
provide(OP.loadClientDetail, loadClientDetail);
provide(OP.resetClientDetail, resetClientDetail);

onReady(() => {
  // A modal dialog inside a hidden section is not rendered, and these serve
  // other views too (the Informativas detail and its edit): they move to the
  // body, where they show over whichever view is current.
  for (const dialog of [els.obligationPeriodDialog, els.declarationFileDialog, els.emailComposeDialog]) {
    if (dialog) document.body.append(dialog);
  }
  installDetailWheel(els.clientDetail);
  attachListHandlers();
  attachTabKeys(els.clientMonthSelector);
  attachFormHandlers();
  attachObligationPeriodDialog();
  attachDeclarationFileDialog();
  attachEmailComposeDialog();
  attachImportHandlers();
  resetClientDetail();
  markClientMonth(state.clientPeriod.month);
  if (els.clientExerciseLabel) els.clientExerciseLabel.textContent = String(state.clientPeriod.year);
});

onShellReset(() => {
  resetClientsView();
  setClientsMessage("");
  drawClientTables();
  if (els.clientExerciseLabel) els.clientExerciseLabel.textContent = String(state.clientPeriod.year);
});
