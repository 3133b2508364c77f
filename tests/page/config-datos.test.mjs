// The Configuración tab bar and the working-folder card of the "Datos" tab:
// loading, choosing and saving the folder, the manual scan and its stop.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  askedSince,
  BASE_URL,
  callOperation,
  lineText,
  openDataTab,
  registryCalls,
  scanConfiguration,
  scanStatus,
  USER,
} from "./support/config-datos-fixture.mjs";

async function tabs(page) {
  return page.evaluate(() => ({
    tabs: [...document.querySelectorAll("[data-configuration-tab]")].map((b) => [
      b.dataset.configurationTab,
      b.classList.contains("is-active"),
      b.getAttribute("aria-selected"),
    ]),
    shown: [...document.querySelectorAll("[data-configuration-panel]")].filter((p) => !p.hidden).map((p) => p.id),
    current: window.__dataTab.state.currentConfigurationTab,
  }));
}

async function warning(page) {
  return page.locator("#scan-configuration-warning").evaluate((line) => ({
    text: line.hidden ? null : line.textContent,
    success: line.classList.contains("is-success"),
  }));
}

test("tabs switch the shown panel and load nothing; an unknown panel id changes nothing", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t);
  const before = bridge.calls.length;
  await page.click('[data-configuration-tab="diseno-panel"]');
  assert.deepEqual(await tabs(page), {
    tabs: [
      ["datos-panel", false, "false"],
      ["correo-panel", false, "false"],
      ["diseno-panel", true, "true"],
      ["usuarios-panel", false, "false"],
      ["sistema-panel", false, "false"],
    ],
    shown: ["diseno-panel"],
    current: "diseno-panel",
  });
  await callOperation(page, "selectConfigurationTab", "no-existe");
  await callOperation(page, "selectConfigurationTab", "toast");
  assert.deepEqual((await tabs(page)).shown, ["diseno-panel"]);
  assert.equal((await tabs(page)).current, "diseno-panel");
  await page.click('[data-configuration-tab="datos-panel"]');
  assert.deepEqual((await tabs(page)).shown, ["datos-panel"]);
  assert.deepEqual(bridge.calls.slice(before), []);

  // The tab stays chosen when the view is left and entered again, which loads again.
  await page.click('[data-configuration-tab="sistema-panel"]');
  await page.click('[data-dashboard-view="principal"]');
  const loads = bridge.named("get_scan_configuration").length;
  await page.click('[data-dashboard-view="configuracion"]');
  await bridge.waitForCall("get_scan_configuration", loads + 1);
  assert.deepEqual((await tabs(page)).shown, ["sistema-panel"]);
  assertClean();
});

test("the stored folder is shown each time the view opens; a failed load names its error", async (t) => {
  let reply = scanConfiguration({
    configured: true,
    localPath: "E:\\Declaraciones",
    sharedPath: "\\\\SERVIDOR\\Declaraciones",
    sharedResource: true,
    markers: ["ACUSE", "DECLARACION"],
  });
  const { page, bridge, assertClean } = await openDataTab(t, {
    setup: (b) => b.on("get_scan_configuration", () => (typeof reply === "string" ? Promise.reject(reply) : reply)),
  });
  await page.locator("#scan-configuration-status", { hasText: "Carpeta configurada." }).waitFor();
  assert.deepEqual(bridge.named("get_scan_configuration").at(-1).args, { url: BASE_URL });
  assert.deepEqual(
    [await page.inputValue("#scan-local-path"), await page.inputValue("#scan-shared-path")],
    ["E:\\Declaraciones", "\\\\SERVIDOR\\Declaraciones"],
  );
  assert.equal(await lineText(page, "scan-configuration-status"), "Carpeta configurada. Marcadores activos: ACUSE, DECLARACION.");
  assert.deepEqual(await warning(page), { text: "Recurso compartido detectado: \\\\SERVIDOR\\Declaraciones.", success: true });
  // An administrator may change the folder.
  assert.deepEqual(
    await page.evaluate(() => ["scan-local-path", "browse-scan-folder", "save-scan-configuration"].map((id) => document.getElementById(id).disabled)),
    [false, false, false],
  );
  assert.equal(await page.locator("#scan-admin-only-note").isHidden(), true);

  reply = "La configuración de escaneo respondió con HTTP 500 Internal Server Error";
  await page.click('[data-dashboard-view="principal"]');
  await page.click('[data-dashboard-view="configuracion"]');
  await page.locator("#scan-configuration-warning", { hasText: "HTTP 500" }).waitFor();
  assert.equal(await lineText(page, "scan-configuration-status"), null);
  assert.deepEqual(await warning(page), { text: reply, success: false });
  // The fields keep what they showed.
  assert.equal(await page.inputValue("#scan-local-path"), "E:\\Declaraciones");

  reply = scanConfiguration({ configured: false, localPath: null, warning: "" });
  await page.click('[data-dashboard-view="principal"]');
  await page.click('[data-dashboard-view="configuracion"]');
  await page.locator("#scan-configuration-status", { hasText: "No se ha configurado una carpeta de trabajo." }).waitFor();
  assert.equal(await page.inputValue("#scan-local-path"), "");
  assert.deepEqual(await warning(page), { text: null, success: false });
  assertClean();
});

test("saving the folder: trimmed path, checks, outcome and the button back", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, { setup: (b) => b.defer("update_scan_configuration") });
  await page.locator("#scan-configuration-status", { hasText: "No se ha configurado" }).waitFor();

  await page.fill("#scan-local-path", "   ");
  await page.click("#save-scan-configuration");
  assert.deepEqual(await warning(page), { text: "Error: Selecciona o captura la carpeta de trabajo.", success: false });
  assert.equal(await page.locator("#save-scan-configuration").isEnabled(), true);
  assert.equal(bridge.named("update_scan_configuration").length, 0);

  let saves = 0;
  for (const [configuration, expected] of [
    [
      { configured: true, sharedResource: true, sharedPath: "\\\\SRV\\Decl", localPath: "\\\\SRV\\Decl" },
      { text: "Recurso compartido detectado: \\\\SRV\\Decl.", success: true },
    ],
    [{ configured: true, sharedResource: false, localPath: "E:\\Decl" }, { text: "Aviso: la carpeta no aparece como recurso compartido de red.", success: false }],
  ]) {
    await page.fill("#scan-local-path", `  ${configuration.localPath} `);
    await page.click("#save-scan-configuration");
    const call = await bridge.waitForCall("update_scan_configuration", ++saves);
    assert.deepEqual(call.args, { url: BASE_URL, input: { localPath: configuration.localPath } });
    assert.equal(await page.locator("#save-scan-configuration").isDisabled(), true);
    assert.deepEqual(await warning(page), { text: null, success: false });
    call.resolve(scanConfiguration(configuration));
    await page.locator("#save-scan-configuration:not([disabled]):not([aria-disabled='true'])").waitFor();
    assert.equal(await lineText(page, "scan-configuration-status"), "Carpeta de trabajo guardada y verificada.");
    assert.deepEqual(await warning(page), expected);
    assert.equal(await page.locator("#toast").textContent(), "Configuración de escaneo guardada.");
  }

  await page.click("#save-scan-configuration");
  (await bridge.waitForCall("update_scan_configuration", 3)).reject("La carpeta E:\\Decl no existe en el servidor.");
  await page.locator("#scan-configuration-warning", { hasText: "no existe" }).waitFor();
  assert.deepEqual(await warning(page), { text: "La carpeta E:\\Decl no existe en el servidor.", success: false });
  await page.locator("#save-scan-configuration:not([disabled]):not([aria-disabled='true'])").waitFor();
  assertClean();
});

test("a user who is not an administrator cannot choose or save the folder, whatever the buttons' state", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, {
    user: USER,
    setup: (b) => b.answer("get_scan_configuration", scanConfiguration({ configured: true, localPath: "E:\\Decl", markers: ["ACUSE"] })),
  });
  await page.locator("#scan-configuration-status", { hasText: "Carpeta configurada. Marcadores activos: ACUSE." }).waitFor();
  assert.deepEqual(
    await page.evaluate(() => ["scan-local-path", "browse-scan-folder", "save-scan-configuration"].map((id) => document.getElementById(id).disabled)),
    [true, true, true],
  );
  assert.equal(await page.locator("#scan-admin-only-note").isVisible(), true);
  for (const id of ["client-import-section", "database-backup-section", "migration-json-section"]) {
    assert.equal(await page.locator(`#${id}`).isHidden(), true, id);
  }
  // Even with the buttons enabled behind the page's back.
  await page.evaluate(() => {
    for (const id of ["browse-scan-folder", "save-scan-configuration"]) document.getElementById(id).disabled = false;
  });
  await page.click("#browse-scan-folder");
  await page.click("#save-scan-configuration");
  assert.deepEqual(await warning(page), { text: "Solo un usuario administrador puede cambiar la carpeta de trabajo.", success: false });
  assert.equal(await page.locator("#save-scan-configuration").isEnabled(), true);
  assert.deepEqual(bridge.names().filter((name) => name.startsWith("pick_") || name === "update_scan_configuration"), []);
  assert.equal(bridge.named("get_database_backup_configuration").length, 0);
  assertClean();
});

test("Examinar puts the chosen folder in the field, saves nothing, and never opens a second picker", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, {
    setup: (b) => {
      b.defer("pick_working_folder");
      b.answer("pick_backup_folder", "D:\\Otra");
    },
  });
  await page.fill("#scan-local-path", "E:\\Antes");
  await page.click("#browse-scan-folder");
  const first = await bridge.waitForCall("pick_working_folder");
  assert.equal(first.hasArgs, false);
  // While the dialog is open both Examinar buttons are off (the one with the
  // focus keeps it: aria-disabled), and a click that gets through anyway
  // opens nothing.
  assert.deepEqual(
    await page.evaluate(() =>
      ["browse-scan-folder", "browse-database-backup-folder"].map((id) => {
        const button = document.getElementById(id);
        return button.disabled || button.getAttribute("aria-disabled") === "true";
      }),
    ),
    [true, true],
  );
  await page.evaluate(() => {
    for (const id of ["browse-scan-folder", "browse-database-backup-folder"]) {
      const button = document.getElementById(id);
      button.disabled = false;
      button.click();
    }
  });
  first.resolve("\\\\SERVIDOR\\Declaraciones 2026");
  await page.waitForFunction(() => document.getElementById("scan-local-path").value.includes("2026"));
  assert.equal(await page.inputValue("#scan-local-path"), "\\\\SERVIDOR\\Declaraciones 2026");
  assert.deepEqual([bridge.named("pick_working_folder").length, bridge.named("pick_backup_folder").length], [1, 0]);
  assert.deepEqual(
    await page.evaluate(() => ["browse-scan-folder", "browse-database-backup-folder"].map((id) => document.getElementById(id).disabled)),
    [false, false],
  );

  // Cancelled: nothing changes. Failed: the warning line says why.
  await page.click("#browse-scan-folder");
  (await bridge.waitForCall("pick_working_folder", 2)).resolve(null);
  await page.locator("#browse-scan-folder:not([disabled]):not([aria-disabled='true'])").waitFor();
  assert.equal(await page.inputValue("#scan-local-path"), "\\\\SERVIDOR\\Declaraciones 2026");
  await page.click("#browse-scan-folder");
  (await bridge.waitForCall("pick_working_folder", 3)).reject("command pick_working_folder failed");
  await page.locator("#scan-configuration-warning", { hasText: "pick_working_folder" }).waitFor();
  assert.deepEqual(await warning(page), { text: "command pick_working_folder failed", success: false });
  assert.equal(bridge.named("update_scan_configuration").length, 0);
  assertClean();
});

test("manual scan going on in the backend: background text, a tick at once, the button back", async (t) => {
  const { page, bridge, context, assertClean } = await openDataTab(t, { setup: (b) => b.defer("run_scan") });
  await page.click("#run-manual-scan");
  const call = await bridge.waitForCall("run_scan");
  assert.deepEqual(call.args, { url: BASE_URL });
  assert.equal(await lineText(page, "manual-scan-result"), "Escaneando la carpeta de trabajo…");
  assert.equal(await page.locator("#run-manual-scan").isDisabled(), true);
  // A tick drawn while the request is held does not hand the button back.
  const ticks = bridge.named("get_scan_status").length;
  await context.clock.runFor(2000);
  await bridge.waitForCall("get_scan_status", ticks + 1);
  await bridge.quiet(page);
  assert.equal(await page.locator("#run-manual-scan").isDisabled(), true);

  bridge.answer("get_scan_status", scanStatus({ state: "running", clientsTotal: 4, clientsScanned: 1 }));
  call.resolve({ protocolVersion: 1, dataStatus: "ready", result: null });
  await page.locator("#manual-scan-result", { hasText: "Escaneo iniciado." }).waitFor();
  assert.equal(
    await lineText(page, "manual-scan-result"),
    "Escaneo iniciado. El resultado aparecerá cuando termine; puedes continuar usando los módulos.",
  );
  await page.locator("#toast", { hasText: "Escaneo manual iniciado." }).waitFor();
  assert.equal(bridge.named("get_scan_status").length, ticks + 2);
  // The tick at once says a scan runs: the button stays off and the banner shows.
  assert.equal(await page.locator("#run-manual-scan").isDisabled(), true);
  assert.equal(await page.locator("#dashboard-scan-status").isVisible(), true);

  bridge.answer("get_scan_status", scanStatus({ state: "completed", finishedAt: "1773144000" }));
  await context.clock.runFor(2000);
  await page.locator("#run-manual-scan:not([disabled]):not([aria-disabled='true'])").waitFor();
  assertClean();
});

test("manual scan with its result: counters, warnings, reloads; a failure empties the result", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, { setup: (b) => b.defer("run_scan") });
  const result = { filesSeen: 10, filesReused: 4, filesProcessed: 6, filesLinked: 5, filesInvalid: 1, filesMissing: 2, warnings: [] };

  await page.evaluate(() => {
    const line = document.getElementById("scan-configuration-warning");
    line.textContent = "aviso anterior";
    line.hidden = false;
  });
  let since = (await registryCalls(page)).length;
  await page.click("#run-manual-scan");
  (await bridge.waitForCall("run_scan")).resolve({ protocolVersion: 1, dataStatus: "ready", result });
  await page.locator("#toast", { hasText: "Escaneo manual terminado." }).waitFor();
  assert.equal(
    await lineText(page, "manual-scan-result"),
    "Archivos: 10. Reutilizados: 4. Procesados: 6. Enlazados: 5. No válidos: 1. No localizados: 2.",
  );
  assert.equal((await warning(page)).text, "aviso anterior");
  assert.deepEqual(await askedSince(page, since, ["loadDashboard", "loadClients", "loadInformatives"]), [
    "loadClients",
    "loadDashboard",
    "loadInformatives",
  ]);
  assert.equal(await page.locator("#run-manual-scan").isEnabled(), true);

  await page.click("#run-manual-scan");
  (await bridge.waitForCall("run_scan", 2)).resolve({
    protocolVersion: 1,
    dataStatus: "ready",
    result: { ...result, warnings: ["Carpeta ACME sin PDF.", "Archivo dañado: x.pdf"] },
  });
  await page.locator("#scan-configuration-warning", { hasText: "Carpeta ACME" }).waitFor();
  assert.deepEqual(await warning(page), { text: "Carpeta ACME sin PDF. Archivo dañado: x.pdf", success: false });

  since = (await registryCalls(page)).length;
  await page.click("#run-manual-scan");
  (await bridge.waitForCall("run_scan", 3)).reject("El escaneo respondió con HTTP 409 Conflict: ya hay un escaneo en curso");
  await page.locator("#scan-configuration-warning", { hasText: "HTTP 409" }).waitFor();
  assert.equal(await lineText(page, "manual-scan-result"), null);
  assert.equal(await page.locator("#run-manual-scan").isEnabled(), true);
  assert.deepEqual(await askedSince(page, since, ["loadDashboard", "loadClients", "loadInformatives"]), []);
  assertClean();
});

test("stop: shown only while a scan runs, off once the stop is requested, back on a failure", async (t) => {
  const { page, bridge, context, assertClean } = await openDataTab(t, {
    setup: (b) => {
      b.answer("get_scan_status", scanStatus({ state: "running", clientsTotal: 3, clientsScanned: 1 }));
      b.defer("stop_scan");
    },
  });
  await page.locator("#stop-scan").waitFor({ state: "visible" });
  assert.equal(await page.locator("#stop-scan").isEnabled(), true);

  await page.click("#stop-scan");
  const first = await bridge.waitForCall("stop_scan");
  assert.deepEqual(first.args, { url: BASE_URL });
  assert.equal(await page.locator("#stop-scan").isDisabled(), true);
  // A tick while the request is out leaves it off.
  const ticks = bridge.named("get_scan_status").length;
  await context.clock.runFor(2000);
  await bridge.waitForCall("get_scan_status", ticks + 1);
  await bridge.quiet(page);
  assert.equal(await page.locator("#stop-scan").isDisabled(), true);
  first.reject("La detención del escaneo respondió con HTTP 503 Service Unavailable");
  await page.locator("#scan-configuration-warning", { hasText: "HTTP 503" }).waitFor();
  await page.locator("#stop-scan:not([disabled]):not([aria-disabled='true'])").waitFor();

  await page.click("#stop-scan");
  (await bridge.waitForCall("stop_scan", 2)).resolve({ protocolVersion: 1, dataStatus: "ready", message: "ok" });
  await page.locator("#toast", { hasText: "Se solicitó detener el escaneo." }).waitFor();
  assert.equal(
    await lineText(page, "scan-runtime-status"),
    "Solicitud enviada. Se terminará el PDF que esté en proceso y se detendrá el escaneo.",
  );
  assert.equal(await page.locator("#stop-scan").isDisabled(), true);

  // The backend marks the stop: still running, the button visible but off.
  bridge.answer("get_scan_status", scanStatus({ state: "running", cancelRequested: true }));
  await context.clock.runFor(2000);
  await bridge.waitForCall("get_scan_status", ticks + 2);
  await bridge.quiet(page);
  assert.deepEqual([await page.locator("#stop-scan").isVisible(), await page.locator("#stop-scan").isDisabled()], [true, true]);

  bridge.answer("get_scan_status", scanStatus({ state: "cancelled", clientsTotal: 3, clientsScanned: 2, filesSeen: 7 }));
  await context.clock.runFor(2000);
  await page.locator("#stop-scan").waitFor({ state: "hidden" });
  assert.equal(
    await lineText(page, "scan-runtime-status"),
    "Escaneo detenido. Clientes revisados: 2/3; archivos procesados antes de detenerlo: 7.",
  );
  assertClean();
});

test("a folder picked or typed while the stored configuration is on its way stays, against the load and the status poll", async (t) => {
  let held;
  const opened = await openDataTab(t, {
    view: null,
    setup: (b) => {
      held = b.hold("get_scan_configuration");
      b.answer("pick_working_folder", "E:\\Elegida");
      b.answer("update_scan_configuration", scanConfiguration({ configured: true, localPath: "F:\\Tecleada" }));
    },
  });
  const { page, bridge, context, assertClean } = opened;
  const stored = scanConfiguration({ configured: true, localPath: "E:\\Guardada", sharedPath: "\\\\SRV\\Guardada", markers: ["ACUSE"] });
  const fields = () => page.evaluate(() => ["scan-local-path", "scan-shared-path"].map((id) => document.getElementById(id).value));

  for (const [name, change, kept] of [
    [
      "Examinar",
      async () => {
        await page.click("#browse-scan-folder");
        await page.waitForFunction(() => document.getElementById("scan-local-path").value === "E:\\Elegida");
      },
      "E:\\Elegida",
    ],
    ["typed", () => page.fill("#scan-local-path", "F:\\Tecleada"), "F:\\Tecleada"],
  ]) {
    await page.click('[data-dashboard-view="principal"]');
    await page.click('[data-dashboard-view="configuracion"]');
    const load = await held.next();
    await change();
    load.answer(stored);
    await page.locator("#scan-configuration-status", { hasText: "Carpeta configurada. Marcadores activos: ACUSE." }).waitFor();
    assert.deepEqual(await fields(), [kept, "\\\\SRV\\Guardada"], name);
  }
  await page.click("#save-scan-configuration");
  assert.deepEqual((await bridge.waitForCall("update_scan_configuration")).args.input, { localPath: "F:\\Tecleada" });

  // A field the user emptied is not filled again by the backend's working path.
  await page.fill("#scan-local-path", "");
  bridge.answer("get_scan_status", scanStatus({ workingPath: "E:\\Guardada" }));
  const ticks = bridge.named("get_scan_status").length;
  await context.clock.runFor(2000);
  await bridge.waitForCall("get_scan_status", ticks + 1);
  await bridge.quiet(page);
  assert.deepEqual(await fields(), ["", "\\\\SRV\\Guardada"]);
  assertClean();
});
