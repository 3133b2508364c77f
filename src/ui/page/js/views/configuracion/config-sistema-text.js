// Texts of the exercise controls of the "Ejercicios y Sistema" tab.
export function exerciseOptionText(option) {
  return option?.kind === "siguiente" ? `${option.year} — siguiente` : `${option?.year} — anterior inmediato`;
}

export function enabledYearsText(years) {
  return years.length ? `Ejercicios disponibles: ${years.join(", ")}.` : "Ejercicios disponibles: —";
}

export function enableQuestion(option) {
  const rescan = option?.requires_rescan === true ? " Puede requerir revisar nuevamente los archivos del ejercicio anterior." : "";
  return `¿Deseas habilitar el ejercicio ${option?.year}?${rescan}`;
}
