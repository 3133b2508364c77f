// Copying a text to the system clipboard. The hidden text area and the copy
// command stand in where the web view offers no clipboard interface.

function copyWithTextArea(text) {
  const area = document.createElement("textarea");
  area.value = text;
  area.readOnly = true;
  area.setAttribute("aria-hidden", "true");
  area.style.position = "fixed";
  area.style.opacity = "0";
  area.style.left = "-9999px";
  document.body.append(area);
  try {
    area.select();
    return document.execCommand("copy") === true;
  } catch {
    return false;
  } finally {
    area.remove();
  }
}

// Answers whether the text was copied.
export async function copyText(text) {
  if (navigator.clipboard?.writeText) {
    try {
      await navigator.clipboard.writeText(text);
      return true;
    } catch {
      // A web view may offer the interface yet refuse it; the copy command
      // still works there.
    }
  }
  return copyWithTextArea(text);
}

// Rejects with the web view's own reason when it refuses the copy.
export async function copyTextOrFail(text) {
  if (navigator.clipboard?.writeText) {
    await navigator.clipboard.writeText(text);
    return;
  }
  if (!copyWithTextArea(text)) throw new Error("copy-failed");
}
