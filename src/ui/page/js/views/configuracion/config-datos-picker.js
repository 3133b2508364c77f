// The two folder pickers of the data tab. The desktop dialog is modal and
// holds the native side while it is open; a second request meanwhile would
// stack another dialog, so only one picker may be open at a time.
import { invoke } from "../../bridge.js";
import { els } from "../../elements.js";
import { busy } from "../../focus.js";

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
  try {
    return await busy(
      BROWSE_BUTTONS.map((key) => els[key]),
      async () => {
        const path = await invoke(command);
        return typeof path === "string" && path !== "" ? path : null;
      },
    );
  } finally {
    pickerOpen = false;
  }
}
