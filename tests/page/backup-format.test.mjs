// Texts of the database backup card: the last copy's age and health, and the
// lines that follow the stored configuration.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  backupErrorText,
  backupHealth,
  backupStatusText,
  backupWarningText,
  relativeTime,
} from "../../src/ui/page/js/views/configuracion/backup-format.js";

test("relative time of a past instant, singular and plural; a future one counts as 0 s", () => {
  for (const [seconds, expected] of [
    [-30, "hace menos de un minuto"],
    [0, "hace menos de un minuto"],
    [59, "hace menos de un minuto"],
    [59.9, "hace menos de un minuto"],
    [60, "hace 1 minuto"],
    [119, "hace 1 minuto"],
    [120, "hace 2 minutos"],
    [3599, "hace 59 minutos"],
    [3600, "hace 1 hora"],
    [7200, "hace 2 horas"],
    [86_399, "hace 23 horas"],
    [86_400, "hace 1 día"],
    [172_800, "hace 2 días"],
    [604_801, "hace 7 días"],
  ]) {
    assert.equal(relativeTime(seconds), expected, `relativeTime(${seconds})`);
  }
});

test("health badge: warning from two days of age through seven, danger beyond and when never copied", () => {
  const now = 1_800_000_000;
  for (const [lastSuccessAt, expected] of [
    [now - 30, { text: "Último respaldo: hace menos de un minuto", tone: "" }],
    [now + 500, { text: "Último respaldo: hace menos de un minuto", tone: "" }],
    [now - 172_799, { text: "Último respaldo: hace 1 día", tone: "" }],
    [now - 172_800, { text: "Último respaldo: hace 2 días", tone: "is-warning" }],
    [now - 604_800, { text: "Último respaldo: hace 7 días", tone: "is-warning" }],
    [now - 604_801, { text: "Último respaldo: hace 7 días", tone: "is-danger" }],
    [String(now - 3600), { text: "Último respaldo: hace 1 hora", tone: "" }],
    [null, { text: "Último respaldo: nunca", tone: "is-danger" }],
    [undefined, { text: "Último respaldo: nunca", tone: "is-danger" }],
    [0, { text: "Último respaldo: nunca", tone: "is-danger" }],
    [-5, { text: "Último respaldo: nunca", tone: "is-danger" }],
    ["ayer", { text: "Último respaldo: nunca", tone: "is-danger" }],
  ]) {
    assert.deepEqual(backupHealth(lastSuccessAt, now), expected, `lastSuccessAt ${lastSuccessAt}`);
  }
});

test("status, error and warning lines of a configuration", () => {
  for (const [configuration, status, error] of [
    [{ automatedEnabled: false, lastResult: "error", lastError: "Disco lleno" }, "Los respaldos automatizados están desactivados; puedes crear una copia con “Respaldar ahora”.", "Disco lleno"],
    [{ lastResult: "correcto" }, "La última copia se guardó y se revisó correctamente.", ""],
    [{ automatedEnabled: true, lastResult: "advertencia" }, "La copia es válida; revisa las advertencias.", ""],
    [{ lastResult: "error", lastError: "" }, "Falló el último intento. La copia válida anterior se conserva.", "La última copia no pudo completarse."],
    [{ lastResult: "error", lastError: null }, "Falló el último intento. La copia válida anterior se conserva.", "La última copia no pudo completarse."],
    [{ lastResult: null, lastError: "viejo" }, "Copia automática diaria a la hora configurada.", ""],
    [undefined, "Copia automática diaria a la hora configurada.", ""],
  ]) {
    assert.equal(backupStatusText(configuration), status, JSON.stringify(configuration));
    assert.equal(backupErrorText(configuration), error, JSON.stringify(configuration));
  }
  assert.equal(backupWarningText({ warnings: ["Carpeta casi llena.", "Copia lenta."] }), "Carpeta casi llena. Copia lenta.");
  assert.equal(backupWarningText({ warnings: "no es lista" }), "");
  assert.equal(backupWarningText({}), "");
});
