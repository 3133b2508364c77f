// The two folder pickers of the data tab. The desktop dialog is modal and
// holds the native side while it is open; a second request meanwhile would
// stack another dialog, so only one picker may be open at a time.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";

const BROWSE_BUTTONS = ["browseScanFolder", "browseDatabaseBackupFolder"];
let pickerOpen = false;

export function folderPickerOpen() {
  return pickerOpen;
}

// command: "pick_working_folder" or "pick_backup_folder". Answers the chosen
// path, null when nothing was chosen, or undefined when another picker is
// still open; rejects with the failure.
export async function pickFolder(command) {
  if (pickerOpen) return undefined;
  pickerOpen = true;
  const buttons = BROWSE_BUTTONS.map((key) => els[key]).filter(Boolean);
  const wasDisabled = buttons.map((button) => button.disabled);
  for (const button of buttons) button.disabled = true;
  try {
    const path = await invoke(command);
    return typeof path === "string" && path !== "" ? path : null;
  } finally {
    pickerOpen = false;
    buttons.forEach((button, i) => {
      button.disabled = wasDisabled[i];
    });
  }
}
