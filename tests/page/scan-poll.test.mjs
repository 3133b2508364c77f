// The page-wide scan-status poll: its timing, what a status draws, the
// reloads after a scan changed the data, and the client scan of the client
// detail with its outcome.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clientRow, clientsReply, detailReply, identity } from "./support/clients-fixture.mjs";
import {
  askedSince,
  BASE_URL,
  callOperation,
  lineText,
  openDataTab,
  registryCalls,
  scanConfiguration,
  scanStatus,
} from "./support/config-datos-fixture.mjs";

// Chromium takes its zone from here: start times read in UTC.
process.env.TZ = "UTC";

const RELOADS = ["loadClients", "loadDashboard", "loadInformatives", "loadClientDetail", "loadIvaFavor"];

// Moves the clock one poll period and waits for that tick's answer to be drawn.
async function tick(opened, expected = 1) {
  const { bridge, context, page } = opened;
  const before = bridge.named("get_scan_status").length;
  await context.clock.runFor(2000);
  if (expected) await bridge.waitForCall("get_scan_status", before + expected);
  // The answer travels back and is drawn.
  await bridge.quiet(page);
}

async function scanView(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      banner: [!$("dashboard-scan-status").hidden, $("dashboard-scan-status").classList.contains("is-running"), $("dashboard-scan-status").getAttribute("aria-busy")],
      label: $("dashboard-scan-status-label").textContent,
      stop: [!$("stop-scan").hidden, $("stop-scan").disabled],
      runDisabled: $("run-manual-scan").disabled,
      runtime: $("scan-runtime-status").hidden ? null : $("scan-runtime-status").textContent,
    };
  });
}

test("one tick at the shell's opening, then one every 2,000 ms, never two at once", async (t) => {
  const opened = await openDataTab(t, { view: null });
  const { bridge, page, context } = opened;
  await bridge.waitForCall("get_scan_status");
  assert.deepEqual(bridge.named("get_scan_status")[0].args, { url: BASE_URL });
  await bridge.quiet(page);
  assert.equal(bridge.named("get_scan_status").length, 1);
  await context.clock.runFor(1999);
  await bridge.quiet(page);
  assert.equal(bridge.named("get_scan_status").length, 1);
  await tick(opened);
  assert.equal(bridge.named("get_scan_status").length, 2);

  // A tick that waits for its answer: the timer's ticks and one asked for meanwhile do nothing.
  bridge.defer("get_scan_status");
  await tick(opened);
  await context.clock.runFor(6000);
  await page.evaluate(() => void window.__dataTab.call("pollScanStatus"));
  await bridge.quiet(page);
  assert.equal(bridge.named("get_scan_status").length, 3);
  bridge.named("get_scan_status")[2].resolve(scanStatus());
  bridge.answer("get_scan_status", scanStatus());
  await tick(opened);
  assert.equal(bridge.named("get_scan_status").length, 4);

  // Starting again replaces the timer instead of adding one.
  await callOperation(page, "startScanPoll");
  await bridge.waitForCall("get_scan_status", 5);
  await tick(opened);
  await context.clock.runFor(100);
  await bridge.quiet(page);
  assert.equal(bridge.named("get_scan_status").length, 6);
  opened.assertClean();
});

test("a running scan shows the banner, its progress and the stop; a status without state shows nothing", async (t) => {
  const opened = await openDataTab(t);
  const { bridge, page } = opened;
  // 2026-03-10 12:00 UTC.
  bridge.answer(
    "get_scan_status",
    scanStatus({ state: "running", scanScope: "pendientes_inicio", phase: "indexando", startedAt: "1773144000", clientsTotal: 12, clientsScanned: 5 }),
  );
  await tick(opened);
  const running = await scanView(page);
  assert.deepEqual(running.banner, [true, true, "true"]);
  assert.match(running.label, /^Revisión incremental al iniciar el backend · indexando: Contribuyentes revisados: 5\/12\. Inició a las 12:00\s?p\.\s?m\.\.$/);
  assert.deepEqual([running.stop, running.runDisabled], [[true, false], true]);
  assert.equal(running.runtime, "Revisión incremental al iniciar el backend · indexando: Contribuyentes revisados: 5/12.");

  for (const startedAt of ["0", "", null, "ayer"]) {
    bridge.answer("get_scan_status", scanStatus({ state: "running", startedAt, clientsTotal: 2, clientsScanned: 1 }));
    await tick(opened);
    assert.equal((await scanView(page)).label, "Escaneo completo · Contribuyentes revisados: 1/2.", `startedAt ${startedAt}`);
  }

  bridge.answer("get_scan_status", { clientsTotal: 3 });
  await tick(opened);
  assert.deepEqual(await scanView(page), {
    banner: [false, false, "false"],
    label: "Escaneo completo · Contribuyentes revisados: 1/2.",
    stop: [false, false],
    runDisabled: false,
    runtime: null,
  });

  // A failed query hides the banner and says why; the next tick draws again.
  bridge.answer("get_scan_status", scanStatus({ state: "running" }));
  await tick(opened);
  bridge.fail("get_scan_status", "El estado del escaneo respondió con HTTP 502 Bad Gateway");
  await tick(opened);
  assert.deepEqual((await scanView(page)).banner, [false, false, "false"]);
  assert.equal(
    await lineText(page, "scan-runtime-status"),
    "No se pudo consultar el estado del escaneo: El estado del escaneo respondió con HTTP 502 Bad Gateway",
  );
  bridge.answer("get_scan_status", scanStatus({ state: "error", message: "Sin acceso a la carpeta" }));
  await tick(opened);
  assert.equal(await lineText(page, "scan-runtime-status"), "Error del escaneo: Sin acceso a la carpeta");
  opened.assertClean();
});

test("the backend's working path fills empty fields and the warning line while the view is shown", async (t) => {
  const opened = await openDataTab(t, { setup: (b) => b.answer("get_scan_configuration", scanConfiguration()) });
  const { bridge, page } = opened;
  await page.locator("#scan-configuration-status", { hasText: "No se ha configurado" }).waitFor();
  const fields = () => page.evaluate(() => ["scan-local-path", "scan-shared-path"].map((id) => document.getElementById(id).value));
  const warning = () =>
    page.locator("#scan-configuration-warning").evaluate((line) => [line.hidden ? null : line.textContent, line.classList.contains("is-success")]);

  bridge.answer("get_scan_status", scanStatus({ workingPath: "E:\\Declaraciones" }));
  await tick(opened);
  assert.deepEqual(await fields(), ["E:\\Declaraciones", ""]);
  assert.deepEqual(await warning(), ["La carpeta de trabajo está guardada en el backend.", true]);

  // A path already in the field stays; a shared path fills the empty shared field.
  bridge.answer("get_scan_status", scanStatus({ state: "running", workingPath: "\\\\SRV\\Decl" }));
  await tick(opened);
  assert.deepEqual(await fields(), ["E:\\Declaraciones", "\\\\SRV\\Decl"]);
  assert.deepEqual(await warning(), ["Recurso compartido detectado: \\\\SRV\\Decl.", true]);

  // A scan in error leaves the warning line alone.
  await page.evaluate(() => {
    const line = document.getElementById("scan-configuration-warning");
    line.textContent = "mensaje de una acción";
    line.classList.remove("is-success");
  });
  bridge.answer("get_scan_status", scanStatus({ state: "error", workingPath: "\\\\OTRO\\Decl" }));
  await tick(opened);
  assert.deepEqual(await warning(), ["mensaje de una acción", false]);

  // On another view nothing of the card is touched.
  await page.fill("#scan-local-path", "");
  await page.click('[data-dashboard-view="principal"]');
  bridge.answer("get_scan_status", scanStatus({ workingPath: "\\\\OTRO\\Decl" }));
  await tick(opened);
  assert.deepEqual(await fields(), ["", "\\\\SRV\\Decl"]);
  assert.deepEqual(await warning(), ["mensaje de una acción", false]);
  opened.assertClean();
});

test("any finished scan that changed the data reloads the lists, the dashboard and the IVA view shown", async (t) => {
  const opened = await openDataTab(t, {
    view: "contribuyentes",
    setup: (b) => {
      b.answer("get_clients", clientsReply({ active: [clientRow(7, "Comercial Norte")] }));
      b.answer("get_client_detail", detailReply());
    },
  });
  const { bridge, page } = opened;
  await page.click('tr[data-client-id="7"]');
  await page.locator("#client-detail h2").waitFor();
  const done = { state: "completed", scanScope: "pendientes_inicio", startedAt: "100", finishedAt: "200", filesSeen: 4, filesProcessed: 4 };

  // The first finished scan seen only sets the mark; the same one again is no change.
  let since = (await registryCalls(page)).length;
  bridge.answer("get_scan_status", scanStatus(done));
  await tick(opened);
  await tick(opened);
  assert.deepEqual(await askedSince(page, since, RELOADS), []);

  // A new one at start-up reloads lists, dashboard, the open detail, and the IVA view shown.
  await page.click('[data-dashboard-view="iva-favor"]');
  since = (await registryCalls(page)).length;
  bridge.answer("get_scan_status", scanStatus({ ...done, finishedAt: "300" }));
  await tick(opened);
  assert.deepEqual(await askedSince(page, since, RELOADS), [
    "loadClientDetail:7",
    "loadClients",
    "loadDashboard",
    "loadInformatives",
    "loadIvaFavor",
  ]);

  // Any other scope leaves the lists stale too; the IVA view reloads only while it is shown.
  for (const scanScope of ["", "contribuyente", "archivo"]) {
    since = (await registryCalls(page)).length;
    bridge.answer("get_scan_status", scanStatus({ ...done, scanScope, finishedAt: `4${scanScope.length}` }));
    await tick(opened);
    assert.deepEqual(await askedSince(page, since, RELOADS), ["loadClients", "loadDashboard", "loadInformatives", "loadIvaFavor"], scanScope);
  }
  await page.click('[data-dashboard-view="principal"]');
  since = (await registryCalls(page)).length;
  bridge.answer("get_scan_status", scanStatus({ ...done, scanScope: "", finishedAt: "500" }));
  await tick(opened);
  assert.deepEqual(await askedSince(page, since, RELOADS), ["loadClients", "loadDashboard", "loadInformatives"]);

  // With revisions the revision decides, running or not.
  since = (await registryCalls(page)).length;
  bridge.answer("get_scan_status", scanStatus({ ...done, state: "running", scanRevision: 8 }));
  await tick(opened);
  bridge.answer("get_scan_status", scanStatus({ ...done, state: "running", scanRevision: 8, finishedAt: "600" }));
  await tick(opened);
  bridge.answer("get_scan_status", scanStatus({ ...done, state: "running", scanRevision: "9" }));
  await tick(opened);
  assert.deepEqual(await askedSince(page, since, RELOADS), ["loadClientDetail:7", "loadClients", "loadDashboard", "loadInformatives"]);
  opened.assertClean();
});

async function openClientDetail(t) {
  const opened = await openDataTab(t, {
    view: "contribuyentes",
    setup: (b) => {
      b.answer("get_clients", clientsReply({ active: [clientRow(7, "Comercial Norte")] }));
      b.answer("get_client_detail", detailReply({ client: identity({ id: 7 }) }));
    },
  });
  await opened.page.click('tr[data-client-id="7"]');
  await opened.page.locator("#scan-client-button").waitFor();
  return opened;
}

function detailLine(page) {
  return page.locator("#client-detail-action-message").evaluate((line) => [line.textContent, line.dataset.state]);
}

test("a client scan starts after a status check, keeps its button off, and reports its own end", async (t) => {
  const opened = await openClientDetail(t);
  const { bridge, page } = opened;
  const counters = { filesSeen: 12, filesLinked: 9, filesInvalid: 1, errors: 0 };
  const own = { scanScope: "contribuyente", scanClientId: 7 };
  let revision = 10;
  let runs = 0;
  for (const [label, ending, expected, reloads] of [
    [
      "completed",
      { ...own, ...counters, state: "completed" },
      ["Escaneo puntual terminado: 12 PDF revisados, 9 enlazados, 1 no válidos y 0 errores. No se modificó la vigilancia de carpetas.", "info"],
      ["loadClientDetail:7", "loadClients", "loadDashboard", "loadInformatives"],
    ],
    [
      "cancelled",
      { ...own, state: "cancelled", filesSeen: 3, filesLinked: null },
      ["Escaneo puntual detenido: 3 PDF revisados antes de detenerse. No se conciliaron archivos faltantes ni se modificó la vigilancia de carpetas.", "info"],
      ["loadClientDetail:7", "loadClients", "loadDashboard", "loadInformatives"],
    ],
    // Whatever became of the client's scan, the data may have changed: the views reload first.
    [
      "error",
      { ...own, state: "error", message: "" },
      ["No se pudo terminar el escaneo puntual: error desconocido", "error"],
      ["loadClients", "loadDashboard", "loadInformatives"],
    ],
    [
      "another client's scan",
      { scanScope: "contribuyente", scanClientId: 8, state: "completed" },
      ["Otro escaneo terminó antes que el puntual; no se actualizó este contribuyente. Vuelve a intentarlo.", "info"],
      ["loadClients", "loadDashboard", "loadInformatives"],
    ],
  ]) {
    bridge.answer("get_scan_status", scanStatus({ state: "completed", scanRevision: revision }));
    bridge.defer("run_client_scan");
    await page.locator("#scan-client-button:not([disabled]):not([aria-disabled='true'])").waitFor();
    await page.click("#scan-client-button");
    const call = await bridge.waitForCall("run_client_scan", ++runs);
    assert.deepEqual(call.args, { url: BASE_URL, clientId: 7 }, label);
    assert.deepEqual(await detailLine(page), ["Iniciando escaneo de los PDF de este contribuyente…", "info"]);
    // A tick drawn while the start is out does not hand the button back.
    await tick(opened);
    assert.equal(await page.locator("#scan-client-button").isDisabled(), true, label);
    call.resolve({ protocolVersion: 1, dataStatus: "ready", result: null });
    await page.locator("#client-detail-action-message", { hasText: "Escaneo iniciado." }).waitFor();
    assert.deepEqual(await detailLine(page), [
      "Escaneo iniciado. Solo se procesará la carpeta de este contribuyente; no se cambiará la vigilancia de carpetas.",
      "info",
    ]);
    await page.locator("#toast", { hasText: "Escaneo puntual iniciado." }).waitFor();
    await page.locator("#scan-client-button:not([disabled]):not([aria-disabled='true'])").waitFor();

    // Running past the baseline is not the end yet; the button is off meanwhile.
    bridge.answer("get_scan_status", scanStatus({ ...own, state: "running", scanRevision: revision + 1 }));
    await tick(opened);
    assert.equal(await page.locator("#scan-client-button").isDisabled(), true, label);
    assert.equal((await detailLine(page))[0].startsWith("Escaneo iniciado."), true, label);

    const since = (await registryCalls(page)).length;
    revision += 2;
    bridge.answer("get_scan_status", scanStatus({ ...ending, scanRevision: revision }));
    await tick(opened);
    await page.locator("#client-detail-action-message", { hasText: expected[0] }).waitFor();
    assert.deepEqual(await detailLine(page), expected, label);
    assert.deepEqual(await askedSince(page, since, RELOADS), reloads, label);
    // Reported once: later ticks leave the line alone.
    await page.evaluate(() => {
      document.getElementById("client-detail-action-message").textContent = "marca";
    });
    await tick(opened);
    assert.equal((await detailLine(page))[0], "marca", label);
  }
  opened.assertClean();
});

test("a client scan refused before or at its start reports why and waits for no end", async (t) => {
  const opened = await openClientDetail(t);
  const { bridge, page } = opened;
  bridge.answer("get_scan_status", scanStatus({ state: "running", scanRevision: 3 }));
  await tick(opened);
  // The button is off while a scan runs; the action refuses anyway when called.
  assert.equal(await page.locator("#scan-client-button").isDisabled(), true);
  await callOperation(page, "runClientScan", 7);
  assert.deepEqual(await detailLine(page), ["Error: Ya hay un escaneo en curso; espera a que termine antes de iniciar otro.", "error"]);
  assert.equal(bridge.named("run_client_scan").length, 0);

  bridge.answer("get_scan_status", scanStatus({ state: "completed", scanRevision: 3 }));
  bridge.fail("run_client_scan", "El escaneo del contribuyente respondió con HTTP 404 Not Found");
  await tick(opened);
  await page.click("#scan-client-button");
  await page.locator("#client-detail-action-message", { hasText: "HTTP 404" }).waitFor();
  assert.deepEqual(await detailLine(page), ["El escaneo del contribuyente respondió con HTTP 404 Not Found", "error"]);
  await page.locator("#scan-client-button:not([disabled]):not([aria-disabled='true'])").waitFor();
  // The failed start is forgotten: a later scan's end reports no outcome
  // here; it reloads the views, and the detail comes back with its own note.
  const detailsBefore = bridge.named("get_client_detail").length;
  bridge.answer("get_scan_status", scanStatus({ state: "completed", scanScope: "contribuyente", scanClientId: 7, scanRevision: 4 }));
  await tick(opened);
  await bridge.waitForCall("get_client_detail", detailsBefore + 1);
  await page.locator("#client-detail-action-message", { hasText: "escaneo puntual solo procesa" }).waitFor();
  assert.deepEqual(await detailLine(page), ["El escaneo puntual solo procesa esta carpeta y no modifica las carpetas vigiladas.", "info"]);

  // Without a client detail on screen the action does nothing.
  await page.click('[data-dashboard-view="principal"]');
  await page.evaluate(() => document.getElementById("client-detail").replaceChildren());
  const calls = bridge.calls.length;
  await callOperation(page, "runClientScan", 7);
  assert.deepEqual(bridge.calls.slice(calls), []);
  opened.assertClean();
});

test("a second client scan refused while the first runs leaves the first awaited: its end is still reported", async (t) => {
  const opened = await openClientDetail(t);
  const { bridge, page } = opened;
  const own = { scanScope: "contribuyente", scanClientId: 7 };
  bridge.answer("get_scan_status", scanStatus({ state: "completed", scanRevision: 10 }));
  bridge.answer("run_client_scan", { protocolVersion: 1, dataStatus: "ready", result: null });
  await page.locator("#scan-client-button:not([disabled]):not([aria-disabled='true'])").waitFor();
  await page.click("#scan-client-button");
  await page.locator("#toast", { hasText: "Escaneo puntual iniciado." }).waitFor();

  // Pressed again before a tick has turned the button off: the scan now runs, so the page refuses.
  bridge.answer("get_scan_status", scanStatus({ ...own, state: "running", scanRevision: 10 }));
  await callOperation(page, "runClientScan", 7);
  assert.deepEqual(await detailLine(page), ["Error: Ya hay un escaneo en curso; espera a que termine antes de iniciar otro.", "error"]);
  assert.equal(bridge.named("run_client_scan").length, 1);

  const since = (await registryCalls(page)).length;
  bridge.answer("get_scan_status", scanStatus({ ...own, state: "completed", filesSeen: 3, filesLinked: 2, scanRevision: 11 }));
  await tick(opened);
  await page.locator("#client-detail-action-message", { hasText: "Escaneo puntual terminado" }).waitFor();
  assert.deepEqual(await detailLine(page), [
    "Escaneo puntual terminado: 3 PDF revisados, 2 enlazados, 0 no válidos y 0 errores. No se modificó la vigilancia de carpetas.",
    "info",
  ]);
  assert.deepEqual(await askedSince(page, since, RELOADS), ["loadClientDetail:7", "loadClients", "loadDashboard", "loadInformatives"]);
  opened.assertClean();
});

test("a start answered only when the run has ended keeps the outcome a tick already drew", async (t) => {
  const opened = await openClientDetail(t);
  const { bridge, page } = opened;
  bridge.answer("get_scan_status", scanStatus({ state: "completed", scanRevision: 20 }));
  const held = bridge.hold("run_client_scan");
  await page.locator("#scan-client-button:not([disabled]):not([aria-disabled='true'])").waitFor();
  await page.click("#scan-client-button");
  const start = await held.next();

  // The backend holds the start until the run ends; meanwhile a tick sees the end.
  const outcome =
    "Escaneo puntual terminado: 5 PDF revisados, 4 enlazados, 1 no válidos y 0 errores. No se modificó la vigilancia de carpetas.";
  bridge.answer(
    "get_scan_status",
    scanStatus({ scanScope: "contribuyente", scanClientId: 7, state: "completed", filesSeen: 5, filesLinked: 4, filesInvalid: 1, scanRevision: 21 }),
  );
  await tick(opened);
  await page.locator("#client-detail-action-message", { hasText: "Escaneo puntual terminado" }).waitFor();

  const ticks = bridge.named("get_scan_status").length;
  start.answer({ protocolVersion: 1, dataStatus: "ready", result: null });
  await bridge.waitForCall("get_scan_status", ticks + 1);
  await bridge.quiet(page);
  assert.deepEqual(await detailLine(page), [outcome, "info"]);
  assert.notEqual(await page.locator("#toast").textContent(), "Escaneo puntual iniciado.");
  opened.assertClean();
});

test("the working-folder note takes the warning line only while it is empty or holds the note", async (t) => {
  const opened = await openDataTab(t, {
    setup: (b) => {
      b.answer("get_scan_status", scanStatus({ workingPath: "E:\\Declaraciones" }));
      b.fail("update_scan_configuration", "La carpeta E:\\Otra no existe en el servidor.");
    },
  });
  const { bridge, page } = opened;
  const warning = () =>
    page.locator("#scan-configuration-warning").evaluate((line) => [line.hidden ? null : line.textContent, line.classList.contains("is-success")]);
  await page.locator("#scan-configuration-status", { hasText: "No se ha configurado" }).waitFor();
  await tick(opened);
  const note = ["La carpeta de trabajo está guardada en el backend.", true];
  assert.deepEqual(await warning(), note);
  // The note follows the backend's path while it holds the line.
  bridge.answer("get_scan_status", scanStatus({ workingPath: "\\\\SRV\\Decl" }));
  await tick(opened);
  assert.deepEqual(await warning(), ["Recurso compartido detectado: \\\\SRV\\Decl.", true]);

  // An action's message, or a scan's warnings, outlive the ticks.
  await page.fill("#scan-local-path", "E:\\Otra");
  await page.click("#save-scan-configuration");
  await page.locator("#scan-configuration-warning", { hasText: "no existe" }).waitFor();
  await tick(opened);
  await tick(opened);
  assert.deepEqual(await warning(), ["La carpeta E:\\Otra no existe en el servidor.", false]);
  bridge.answer("run_scan", { protocolVersion: 1, dataStatus: "ready", result: { filesSeen: 1, warnings: ["Carpeta ACME sin PDF."] } });
  await page.click("#run-manual-scan");
  await page.locator("#scan-configuration-warning", { hasText: "Carpeta ACME" }).waitFor();
  await tick(opened);
  assert.deepEqual(await warning(), ["Carpeta ACME sin PDF.", false]);

  // Once the view opens again and its load leaves the line empty, the note comes back.
  await page.click('[data-dashboard-view="principal"]');
  await page.click('[data-dashboard-view="configuracion"]');
  await page.locator("#scan-configuration-warning").waitFor({ state: "hidden" });
  await tick(opened);
  assert.deepEqual(await warning(), ["Recurso compartido detectado: \\\\SRV\\Decl.", true]);
  opened.assertClean();
});

test("a manual scan going on in the backend shows its outcome when it ends, and the views reload", async (t) => {
  const opened = await openDataTab(t, { setup: (b) => b.answer("run_scan", { protocolVersion: 1, dataStatus: "ready", result: null }) });
  const { bridge, page } = opened;
  const RELOADED = ["loadClients", "loadDashboard", "loadInformatives"];
  // A new office: no scan has finished before, so there is no earlier end to compare with.
  await page.click("#run-manual-scan");
  await page.locator("#manual-scan-result", { hasText: "El resultado aparecerá cuando termine" }).waitFor();
  const since = (await registryCalls(page)).length;
  bridge.answer("get_scan_status", scanStatus({ state: "running", clientsTotal: 4, clientsScanned: 1 }));
  await tick(opened);
  assert.match(await lineText(page, "manual-scan-result"), /El resultado aparecerá cuando termine/);
  const counters = { clientsMatched: 3, clientsTotal: 4, filesSeen: 9, filesLinked: 7, filesInvalid: 1, errors: 0 };
  bridge.answer("get_scan_status", scanStatus({ state: "completed", startedAt: "100", finishedAt: "200", ...counters }));
  await tick(opened);
  const outcome =
    "Último escaneo terminado. Clientes ubicados: 3/4; archivos revisados: 9; enlazados: 7; no válidos: 1; errores: 0.";
  await page.locator("#manual-scan-result", { hasText: "Último escaneo terminado." }).waitFor();
  assert.equal(await lineText(page, "manual-scan-result"), outcome);
  assert.deepEqual(await askedSince(page, since, RELOADED), RELOADED);

  // A scan that ends in error says so there too; a later scan leaves the line to its own run.
  await page.click("#run-manual-scan");
  await page.locator("#manual-scan-result", { hasText: "El resultado aparecerá cuando termine" }).waitFor();
  bridge.answer("get_scan_status", scanStatus({ state: "error", startedAt: "300", finishedAt: "310", message: "Sin acceso a la carpeta" }));
  await tick(opened);
  await page.locator("#manual-scan-result", { hasText: "Error del escaneo" }).waitFor();
  assert.equal(await lineText(page, "manual-scan-result"), "Error del escaneo: Sin acceso a la carpeta");
  bridge.answer("get_scan_status", scanStatus({ state: "completed", startedAt: "400", finishedAt: "410", ...counters }));
  await tick(opened);
  assert.equal(await lineText(page, "manual-scan-result"), "Error del escaneo: Sin acceso a la carpeta");
  opened.assertClean();
});
