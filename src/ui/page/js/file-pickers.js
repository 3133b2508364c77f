// File choosers of the page's own. The web view's file control shows its
// button and its "no file" text in the system's language, not the page's, so
// the document keeps each file input hidden and offers instead
//   a button with data-opens-file="input id", which opens the chooser, and
//   optionally a line with data-file-name="input id", which names the chosen
//   file or says that there is none.
// The views keep listening to the input's own change event.
const NO_FILE_CHOSEN = "Ningún archivo seleccionado.";

const inputValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value");

// A view forgets a chosen file by emptying the input's value, which fires no
// event: the name lines follow the value itself.
function followValue(input, refresh) {
  Object.defineProperty(input, "value", {
    configurable: true,
    get() {
      return inputValue.get.call(this);
    },
    set(value) {
      inputValue.set.call(this, value);
      refresh();
    },
  });
}

export function attachFilePickers() {
  for (const button of document.querySelectorAll("[data-opens-file]")) {
    const input = document.getElementById(button.dataset.opensFile);
    if (input) button.addEventListener("click", () => input.click());
  }
  const lines = new Map();
  for (const line of document.querySelectorAll("[data-file-name]")) {
    const input = document.getElementById(line.dataset.fileName);
    if (input) lines.set(input, [...(lines.get(input) ?? []), line]);
  }
  for (const [input, named] of lines) {
    const refresh = () => {
      const name = input.files?.[0]?.name || NO_FILE_CHOSEN;
      for (const line of named) line.textContent = name;
    };
    input.addEventListener("change", refresh);
    followValue(input, refresh);
    refresh();
  }
}
