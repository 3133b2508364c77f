// Texts of the database backup card, free of the document.
const TWO_DAYS = 172_800;
const SEVEN_DAYS = 604_800;

function plural(count, word) {
  return `hace ${count} ${word}${count === 1 ? "" : "s"}`;
}

// How long ago, for a number of seconds (a future instant counts as 0).
export function relativeTime(secondsAgo) {
  const s = Math.floor(Math.max(0, Number(secondsAgo) || 0));
  if (s < 60) return "hace menos de un minuto";
  const minutes = Math.floor(s / 60);
  if (minutes < 60) return plural(minutes, "minuto");
  const hours = Math.floor(s / 3600);
  if (hours < 24) return plural(hours, "hora");
  return plural(Math.floor(s / 86_400), "día");
}

// The health badge for `lastSuccessAt` (Unix seconds) seen at `now` (Unix
// seconds): its text and the class it carries ("", "is-warning", "is-danger").
export function backupHealth(lastSuccessAt, now) {
  const last = lastSuccessAt === null || lastSuccessAt === undefined ? NaN : Number(lastSuccessAt);
  if (!Number.isFinite(last) || last <= 0) return { text: "Último respaldo: nunca", tone: "is-danger" };
  const age = Math.max(0, now - last);
  const tone = age > SEVEN_DAYS ? "is-danger" : age >= TWO_DAYS ? "is-warning" : "";
  return { text: `Último respaldo: ${relativeTime(age)}`, tone };
}

export function backupStatusText(configuration) {
  const c = configuration ?? {};
  if (c.automatedEnabled === false) {
    return "Los respaldos automatizados están desactivados; puedes crear una copia con “Respaldar ahora”.";
  }
  switch (c.lastResult) {
    case "correcto":
      return "La última copia se guardó y se revisó correctamente.";
    case "advertencia":
      return "La copia es válida; revisa las advertencias.";
    case "error":
      return "Falló el último intento. La copia válida anterior se conserva.";
    default:
      return "Copia automática diaria a la hora configurada.";
  }
}

export function backupErrorText(configuration) {
  const c = configuration ?? {};
  if (c.lastResult !== "error") return "";
  return typeof c.lastError === "string" && c.lastError ? c.lastError : "La última copia no pudo completarse.";
}

export function backupWarningText(configuration) {
  return Array.isArray(configuration?.warnings) ? configuration.warnings.join(" ") : "";
}
