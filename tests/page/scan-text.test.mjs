// Texts of the scan card and banner and the poll's change detection, checked
// on their own (they do not touch the document).
import assert from "node:assert/strict";
import { test } from "node:test";

process.env.TZ = "UTC";
const {
  bannerText,
  detectScanChange,
  durationText,
  loadedConfigurationLines,
  manualScanSummary,
  progressText,
  revisionOf,
  runtimeText,
  savedConfigurationWarning,
  startTimeText,
} = await import("../../src/ui/page/js/views/configuracion/scan-text.js");

test("duration text: minutes and seconds of a finite count ≥ 0, empty otherwise", () => {
  for (const [seconds, expected] of [
    [0, "0 s"],
    [59, "59 s"],
    [60, "1 min 0 s"],
    [75.3, "1 min 15.3 s"],
    [3725, "62 min 5 s"],
    [0.25, "0.25 s"],
    [-1, ""],
    [Number.NaN, ""],
    [Number.POSITIVE_INFINITY, ""],
    ["12", ""],
    [null, ""],
    [undefined, ""],
  ]) {
    assert.equal(durationText(seconds), expected, `durationText(${seconds})`);
  }
});

test("progress text: scope, clients, and the file in work with its method and time", () => {
  const file = { clientsScanned: 1, clientsTotal: 1, scanScope: "contribuyente", currentFile: "C:\\Decl\\ACME\\acuse.pdf" };
  for (const [status, expected] of [
    [{}, "Escaneo completo · Contribuyentes revisados: 0/0"],
    [{ scanScope: "toString", clientsScanned: null }, "Escaneo completo · Contribuyentes revisados: 0/0"],
    [
      { scanScope: "pendientes_inicio", phase: "indexando", clientsScanned: 3, clientsTotal: 10 },
      "Revisión incremental al iniciar el backend · indexando: Contribuyentes revisados: 3/10",
    ],
    [{ scanScope: "archivo", phase: "" }, "Análisis puntual de archivo · Contribuyentes revisados: 0/0"],
    [
      { ...file, currentFileMethod: "ocr", currentPage: 2, totalPages: 5, currentFileElapsedSeconds: 75 },
      "Escaneo puntual del contribuyente · Contribuyentes revisados: 1/1 · acuse.pdf · OCR · página 2/5 · tiempo: 1 min 15 s",
    ],
    [
      { ...file, currentFileMethod: "ocr", currentPage: 0, totalPages: 5 },
      "Escaneo puntual del contribuyente · Contribuyentes revisados: 1/1 · acuse.pdf · OCR · 5 páginas preparadas",
    ],
    [
      { ...file, currentFileMethod: "ocr", currentPage: 3 },
      "Escaneo puntual del contribuyente · Contribuyentes revisados: 1/1 · acuse.pdf · OCR · preparando páginas",
    ],
    [
      { ...file, currentFile: "/srv/decl/b.pdf", currentFileMethod: "texto", currentFileElapsedSeconds: 4 },
      "Escaneo puntual del contribuyente · Contribuyentes revisados: 1/1 · b.pdf · extracción de texto del PDF · tiempo: 4 s",
    ],
    [{ ...file, currentFileMethod: null, phase: "" }, "Escaneo puntual del contribuyente · Contribuyentes revisados: 1/1 · acuse.pdf · preparando PDF"],
    [{ ...file, currentFileMethod: "x", phase: "validando" }, "Escaneo puntual del contribuyente · Contribuyentes revisados: 1/1 · acuse.pdf · validando"],
  ]) {
    assert.equal(progressText(status), expected, JSON.stringify(status));
  }
});

test("runtime line by state; absent counters read 0", () => {
  const counters = { clientsMatched: 4, clientsTotal: 9, clientsScanned: 6, filesSeen: 120, filesLinked: 80, filesInvalid: 3, errors: 1 };
  for (const [status, expected] of [
    [{ ...counters, state: "running" }, "Escaneo completo · Contribuyentes revisados: 6/9."],
    [
      { ...counters, state: "completed" },
      "Último escaneo terminado. Clientes ubicados: 4/9; archivos revisados: 120; enlazados: 80; no válidos: 3; errores: 1.",
    ],
    [
      { state: "completed", clientsMatched: null },
      "Último escaneo terminado. Clientes ubicados: 0/0; archivos revisados: 0; enlazados: 0; no válidos: 0; errores: 0.",
    ],
    [{ ...counters, state: "cancelled" }, "Escaneo detenido. Clientes revisados: 6/9; archivos procesados antes de detenerlo: 120."],
    [{ state: "error", message: "Carpeta inaccesible" }, "Error del escaneo: Carpeta inaccesible"],
    [{ state: "error", message: "" }, "Error del escaneo: No se pudo completar el escaneo."],
    [{ state: "error" }, "Error del escaneo: No se pudo completar el escaneo."],
    [{ ...counters }, ""],
    [{ state: "queued" }, ""],
    [null, ""],
  ]) {
    assert.equal(runtimeText(status), expected, JSON.stringify(status));
  }
});

test("start time: only a finite count of seconds above 0 gives one", () => {
  // 2026-03-08T16:05:00Z, with the zone set to UTC above.
  assert.match(startTimeText(1772985900), /^04:05\s?p\.\s?m\.$/);
  assert.match(startTimeText("1772985900"), /^04:05/);
  for (const value of [0, "0", "", null, undefined, "abc", -5, 1e20, "2026-03-08T16:05:00Z"]) {
    assert.equal(startTimeText(value), "", `startTimeText(${value})`);
  }
  assert.equal(bannerText({ state: "running", startedAt: "0", clientsScanned: 2, clientsTotal: 5 }), "Escaneo completo · Contribuyentes revisados: 2/5.");
  assert.match(
    bannerText({ state: "running", startedAt: "1772985900", clientsScanned: 2, clientsTotal: 5 }),
    /^Escaneo completo · Contribuyentes revisados: 2\/5\. Inició a las 04:05.*\.$/,
  );
});

test("manual scan summary names every counter", () => {
  assert.equal(
    manualScanSummary({ filesSeen: 10, filesReused: 4, filesProcessed: 6, filesLinked: 5, filesInvalid: 1, filesMissing: 2, warnings: [] }),
    "Archivos: 10. Reutilizados: 4. Procesados: 6. Enlazados: 5. No válidos: 1. No localizados: 2.",
  );
});

test("scan configuration lines after a load and after a save", () => {
  for (const [configuration, expected] of [
    [{ configured: false }, { status: "No se ha configurado una carpeta de trabajo.", warning: "", success: false }],
    [
      { configured: true, markers: ["ACUSE", "DECLARACION"], sharedResource: false },
      { status: "Carpeta configurada. Marcadores activos: ACUSE, DECLARACION.", warning: "", success: false },
    ],
    [{ configured: true, markers: [] }, { status: "Carpeta configurada.", warning: "", success: false }],
    [
      { configured: true, markers: null, sharedResource: true, sharedPath: "\\\\SRV\\Decl" },
      { status: "Carpeta configurada.", warning: "Recurso compartido detectado: \\\\SRV\\Decl.", success: true },
    ],
    [
      { configured: true, sharedResource: true, sharedPath: "" },
      { status: "Carpeta configurada.", warning: "Recurso compartido detectado: ruta de red registrada.", success: true },
    ],
    [
      { configured: true, sharedResource: true, warning: "Sin permiso de escritura" },
      { status: "Carpeta configurada.", warning: "Sin permiso de escritura", success: true },
    ],
    [{ configured: false, sharedResource: true }, { status: "No se ha configurado una carpeta de trabajo.", warning: "", success: false }],
  ]) {
    assert.deepEqual(loadedConfigurationLines(configuration), expected, JSON.stringify(configuration));
  }
  for (const [configuration, expected] of [
    [{ sharedResource: false }, { warning: "Aviso: la carpeta no aparece como recurso compartido de red.", success: false }],
    [{ sharedResource: true, sharedPath: "\\\\SRV\\Decl" }, { warning: "Recurso compartido detectado: \\\\SRV\\Decl.", success: true }],
    [{ sharedResource: true, sharedPath: null }, { warning: "Recurso compartido detectado: ruta de red registrada.", success: true }],
    [{ sharedResource: false, warning: "La carpeta no existe" }, { warning: "La carpeta no existe", success: false }],
    [undefined, { warning: "Aviso: la carpeta no aparece como recurso compartido de red.", success: false }],
  ]) {
    assert.deepEqual(savedConfigurationWarning(configuration), expected, JSON.stringify(configuration));
  }
});

// Feeds statuses to the detection one after another, as ticks would.
function changes(statuses) {
  let memory = { lastRevision: null, lastChangeKey: null };
  return statuses.map((status) => {
    const outcome = detectScanChange(status, memory);
    memory = { lastRevision: outcome.lastRevision, lastChangeKey: outcome.lastChangeKey };
    return outcome.changed;
  });
}

test("change detection by the finished scan's key: the first key only sets the mark", () => {
  const done = { state: "completed", startedAt: "100", finishedAt: "200", filesSeen: 5, filesProcessed: 5 };
  assert.deepEqual(
    changes([
      { state: "idle" },
      done,
      done,
      // While running the mark stays: the same finished scan after it is no change.
      { state: "running", startedAt: "300", finishedAt: "200" },
      done,
      { ...done, finishedAt: "400" },
      { ...done, finishedAt: "400", filesProcessed: 6 },
      { state: "cancelled", finishedAt: "" },
      { ...done, finishedAt: "400", filesProcessed: 6, startedAt: null },
    ]),
    [false, false, false, false, false, true, true, false, true],
  );
});

test("change detection by revision, with big integers; a revision that is not digits falls back", () => {
  assert.deepEqual(changes([{ state: "completed", scanRevision: 0 }, { state: "running", scanRevision: 1 }, { scanRevision: 1 }]), [false, true, false]);
  assert.deepEqual(changes([{ state: "completed", scanRevision: "5" }]), [true]);
  assert.deepEqual(changes([{ state: "running", scanRevision: 5 }, { state: "completed", scanRevision: 5 }]), [false, false]);
  assert.deepEqual(changes([{ scanRevision: "18446744073709551615" }, { scanRevision: "18446744073709551616" }]), [true, true]);
  assert.deepEqual(changes([{ scanRevision: "18446744073709551616" }, { scanRevision: "18446744073709551615" }]), [true, false]);
  const done = { state: "completed", finishedAt: "200" };
  assert.deepEqual(changes([{ ...done, scanRevision: "-1" }, { ...done, scanRevision: "7a", finishedAt: "300" }]), [false, true]);
  for (const [value, expected] of [[12, 12n], ["007", 7n], [" 7", null], ["1e3", null], [1e21, null], [true, null], [null, null]]) {
    assert.equal(revisionOf(value), expected, `revisionOf(${value})`);
  }
});
