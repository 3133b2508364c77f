// The notices of a form's own constraint checks (a required field left
// empty, a malformed e-mail address, an RFC of the wrong form) in the
// program's Spanish words: the engine's notices speak the system's language
// and the engine's phrasing. Each field that fails a check gets its notice
// as the check runs and keeps it in step with what is typed.

function withTitle(text, field) {
  const title = field.title?.trim();
  return title ? `${text} ${title}` : text;
}

function missingNotice(field) {
  if (field.type === "checkbox") return "Marca esta casilla para continuar.";
  if (field.type === "radio" || field.tagName === "SELECT") return "Selecciona una de las opciones.";
  if (field.type === "file") return "Selecciona un archivo.";
  return "Completa este campo.";
}

function typeNotice(field) {
  if (field.type === "email") return "Captura un correo electrónico válido, por ejemplo nombre@dominio.com.";
  if (field.type === "url") return "Captura una dirección web completa, por ejemplo https://www.dominio.com.";
  return "Captura un valor válido.";
}

function badInputNotice(field) {
  if (field.type === "number") return "Captura un número.";
  if (["date", "time", "datetime-local", "month", "week"].includes(field.type)) return "Captura una fecha completa y válida.";
  return "Captura un valor válido.";
}

// The notice for what is wrong with the field now, or "" when nothing is.
function validityNotice(field) {
  const state = field.validity;
  const length = String(field.value ?? "").length;
  if (state.valueMissing) return missingNotice(field);
  if (state.badInput) return badInputNotice(field);
  if (state.typeMismatch) return typeNotice(field);
  if (state.tooShort) return withTitle(`Captura al menos ${field.minLength} caracteres (ahora hay ${length}).`, field);
  if (state.tooLong) return withTitle(`Captura como máximo ${field.maxLength} caracteres (ahora hay ${length}).`, field);
  if (state.patternMismatch) return withTitle("El formato no es el solicitado.", field);
  if (state.rangeUnderflow) return `El valor debe ser igual o mayor que ${field.min}.`;
  if (state.rangeOverflow) return `El valor debe ser igual o menor que ${field.max}.`;
  if (state.stepMismatch) return "Captura un valor válido.";
  return state.valid ? "" : "Revisa el valor de este campo.";
}

// Sets the field's notice from its state now: none once nothing is wrong.
function refresh(field) {
  if (typeof field?.setCustomValidity !== "function") return;
  if (field.validity.customError) field.setCustomValidity("");
  const notice = validityNotice(field);
  if (notice) field.setCustomValidity(notice);
}

export function attachValidityNotices(root = document) {
  // "invalid" does not bubble: taken on its way down. Typing keeps the
  // notice of a field being corrected in step with it.
  for (const type of ["invalid", "input", "change"]) root.addEventListener(type, (event) => refresh(event.target), true);
  // A reset comes before the fields take their first values: their notices
  // go, and the next check sets those that still apply.
  root.addEventListener(
    "reset",
    (event) => {
      for (const field of event.target.elements ?? []) if (field.validity?.customError) field.setCustomValidity("");
    },
    true,
  );
  // A submit button's click (Enter in a field clicks it too) comes before
  // the check it starts: fields the page has filled in since are judged as
  // they stand.
  root.addEventListener(
    "click",
    (event) => {
      const button = event.target.closest?.("button, input[type='submit']");
      if (button?.type === "submit" && button.form) for (const field of button.form.elements) refresh(field);
    },
    true,
  );
}
