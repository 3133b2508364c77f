// The database backup card: the stored configuration and the last copy's
// health, saving the form, a copy made at once, and the folder picker.
import assert from "node:assert/strict";
import { test } from "node:test";
import { backupConfiguration, BASE_URL, lineText, openDataTab, TODAY } from "./support/config-datos-fixture.mjs";

// The page's clock stands still here once signed in.
const PAUSED_AT = new Date(TODAY.getTime() + 60_000);
const NOW = Math.floor(PAUSED_AT.getTime() / 1000);

async function card(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const line = (id) => ($(id).hidden ? null : $(id).textContent);
    return {
      folder: $("database-backup-primary-folder").value,
      time: $("database-backup-daily-time").value,
      retention: $("database-backup-retention-days").value,
      automated: $("database-backup-automated-enabled").checked,
      health: [$("database-backup-health").textContent, $("database-backup-health").className],
      status: line("database-backup-status"),
      warning: line("database-backup-warning"),
      error: line("database-backup-error"),
    };
  });
}

async function reenter(page) {
  await page.click('[data-dashboard-view="principal"]');
  await page.click('[data-dashboard-view="configuracion"]');
}

test("the card loads each time the view opens and draws the stored configuration", async (t) => {
  let reply = backupConfiguration({
    primaryFolder: "\\\\NAS\\Copias",
    dailyTime: "06:15",
    retentionDays: 30,
    automatedEnabled: true,
    lastResult: "advertencia",
    lastSuccessAt: NOW - 172_800,
    warnings: ["Quedan 2 GB libres.", "La copia tardó 40 min."],
  });
  const { page, bridge, assertClean } = await openDataTab(t, {
    pauseAt: PAUSED_AT,
    view: null,
    setup: (b) => b.defer("get_database_backup_configuration"),
  });
  await page.click('[data-dashboard-view="configuracion"]');
  const first = await bridge.waitForCall("get_database_backup_configuration");
  assert.deepEqual(first.args, { url: BASE_URL });
  assert.equal(await lineText(page, "database-backup-status"), "Consultando la configuración de copias…");
  assert.equal(await page.locator("#database-backup-section").isVisible(), true);
  first.resolve(reply);
  await page.locator("#database-backup-status", { hasText: "revisa las advertencias" }).waitFor();
  assert.deepEqual(await card(page), {
    folder: "\\\\NAS\\Copias",
    time: "06:15",
    retention: "30",
    automated: true,
    health: ["Último respaldo: hace 2 días", "backup-health is-warning"],
    status: "La copia es válida; revisa las advertencias.",
    warning: "Quedan 2 GB libres. La copia tardó 40 min.",
    error: null,
  });

  bridge.on("get_database_backup_configuration", () => (typeof reply === "string" ? Promise.reject(reply) : reply));
  reply = { primaryFolder: "", dailyTime: "", retentionDays: 0, lastResult: "error", lastError: "", lastSuccessAt: null, warnings: null };
  await reenter(page);
  await page.locator("#database-backup-status", { hasText: "Falló el último intento." }).waitFor();
  assert.deepEqual(await card(page), {
    folder: "",
    time: "23:00",
    retention: "14",
    automated: true,
    health: ["Último respaldo: nunca", "backup-health is-danger"],
    status: "Falló el último intento. La copia válida anterior se conserva.",
    warning: null,
    error: "La última copia no pudo completarse.",
  });

  reply = backupConfiguration({ automatedEnabled: false, lastResult: "correcto", lastSuccessAt: NOW - 604_801 });
  await reenter(page);
  await page.locator("#database-backup-status", { hasText: "desactivados" }).waitFor();
  const disabled = await card(page);
  assert.deepEqual([disabled.automated, disabled.health, disabled.status], [
    false,
    ["Último respaldo: hace 7 días", "backup-health is-danger"],
    "Los respaldos automatizados están desactivados; puedes crear una copia con “Respaldar ahora”.",
  ]);

  reply = "La configuración del respaldo de la base de datos respondió con HTTP 403 Forbidden";
  await reenter(page);
  await page.locator("#database-backup-error", { hasText: "HTTP 403" }).waitFor();
  const failed = await card(page);
  assert.deepEqual([failed.status, failed.error, failed.folder], [null, reply, "D:\\Respaldos"]);
  assertClean();
});

test("saving sends the form as it stands and draws what the backend stored", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, {
    pauseAt: PAUSED_AT,
    setup: (b) => b.defer("save_database_backup_configuration"),
  });
  await page.locator("#database-backup-status", { hasText: "Copia automática diaria" }).waitFor();
  await page.fill("#database-backup-primary-folder", "  \\\\NAS\\Copias  ");
  await page.fill("#database-backup-daily-time", "06:15");
  await page.fill("#database-backup-retention-days", "");
  await page.uncheck("#database-backup-automated-enabled");
  await page.click("#save-database-backup-configuration");
  const first = await bridge.waitForCall("save_database_backup_configuration");
  // The page leaves the range and the time to the backend; an empty retention goes as 0.
  assert.deepEqual(first.args, {
    url: BASE_URL,
    input: { primaryFolder: "\\\\NAS\\Copias", dailyTime: "06:15", retentionDays: 0, automatedEnabled: false },
  });
  assert.equal(await page.locator("#save-database-backup-configuration").isDisabled(), true);
  assert.equal(await lineText(page, "database-backup-status"), "Guardando la configuración…");
  first.reject("Los días de conservación deben estar entre 3 y 90.");
  await page.locator("#database-backup-error", { hasText: "entre 3 y 90" }).waitFor();
  assert.equal(await lineText(page, "database-backup-status"), null);
  await page.locator("#save-database-backup-configuration:not([disabled]):not([aria-disabled='true'])").waitFor();

  await page.fill("#database-backup-retention-days", "21");
  await page.click("#save-database-backup-configuration");
  const second = await bridge.waitForCall("save_database_backup_configuration", 2);
  assert.equal(second.args.input.retentionDays, 21);
  assert.equal(await lineText(page, "database-backup-error"), null);
  second.resolve(backupConfiguration({ primaryFolder: "\\\\NAS\\Copias", dailyTime: "06:15", retentionDays: 21, automatedEnabled: false }));
  await page.locator("#toast", { hasText: "Configuración de copias guardada." }).waitFor();
  const saved = await card(page);
  assert.deepEqual([saved.folder, saved.time, saved.retention, saved.automated, saved.status], [
    "\\\\NAS\\Copias",
    "06:15",
    "21",
    false,
    "Los respaldos automatizados están desactivados; puedes crear una copia con “Respaldar ahora”.",
  ]);
  assert.equal(await page.locator("#save-database-backup-configuration").isEnabled(), true);
  assertClean();
});

test("a copy made at once shows the backend's message; a failed one shows the stored outcome", async (t) => {
  let stored = backupConfiguration();
  const { page, bridge, assertClean } = await openDataTab(t, {
    pauseAt: PAUSED_AT,
    setup: (b) => {
      b.on("get_database_backup_configuration", () => stored);
      b.defer("run_database_backup");
    },
  });
  await page.locator("#database-backup-status", { hasText: "Copia automática diaria" }).waitFor();
  await page.click("#run-database-backup");
  const first = await bridge.waitForCall("run_database_backup");
  assert.deepEqual(first.args, { url: BASE_URL });
  assert.equal(await page.locator("#run-database-backup").isDisabled(), true);
  assert.equal(await lineText(page, "database-backup-status"), "Creando y revisando la copia…");
  first.resolve({
    configuration: backupConfiguration({ lastResult: "correcto", lastSuccessAt: NOW - 30 }),
    message: "Copia creada y verificada: quelvar-20260310.db",
  });
  await page.locator("#toast", { hasText: "Respaldo de base de datos terminado." }).waitFor();
  const done = await card(page);
  assert.deepEqual([done.status, done.health, done.error], [
    "Copia creada y verificada: quelvar-20260310.db",
    ["Último respaldo: hace menos de un minuto", "backup-health"],
    null,
  ]);
  assert.equal(await page.locator("#run-database-backup").isEnabled(), true);

  const loads = bridge.named("get_database_backup_configuration").length;
  stored = backupConfiguration({ lastResult: "error", lastError: "No hay espacio en \\\\NAS\\Copias", lastSuccessAt: NOW - 30 });
  await page.click("#run-database-backup");
  (await bridge.waitForCall("run_database_backup", 2)).reject("El respaldo de la base de datos respondió con HTTP 500 Internal Server Error");
  await bridge.waitForCall("get_database_backup_configuration", loads + 1);
  await page.locator("#database-backup-error", { hasText: "No hay espacio" }).waitFor();
  assert.equal(await lineText(page, "database-backup-status"), "Falló el último intento. La copia válida anterior se conserva.");
  await page.locator("#run-database-backup:not([disabled]):not([aria-disabled='true'])").waitFor();
  assertClean();
});

test("Examinar puts the chosen folder in the field; cancelling changes nothing; a failure is shown", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, { setup: (b) => b.defer("pick_backup_folder") });
  await page.locator("#database-backup-status", { hasText: "Copia automática diaria" }).waitFor();
  await page.click("#browse-database-backup-folder");
  const first = await bridge.waitForCall("pick_backup_folder");
  assert.equal(first.hasArgs, false);
  first.resolve("\\\\NAS\\Copias Quelvar");
  await page.waitForFunction(() => document.getElementById("database-backup-primary-folder").value === "\\\\NAS\\Copias Quelvar");
  await page.locator("#browse-database-backup-folder:not([disabled]):not([aria-disabled='true'])").waitFor();
  await page.click("#browse-database-backup-folder");
  (await bridge.waitForCall("pick_backup_folder", 2)).resolve(null);
  await page.locator("#browse-database-backup-folder:not([disabled]):not([aria-disabled='true'])").waitFor();
  assert.equal(await page.inputValue("#database-backup-primary-folder"), "\\\\NAS\\Copias Quelvar");
  await page.click("#browse-database-backup-folder");
  (await bridge.waitForCall("pick_backup_folder", 3)).reject("command pick_backup_folder failed");
  await page.locator("#database-backup-error", { hasText: "pick_backup_folder" }).waitFor();
  assert.equal(bridge.named("save_database_backup_configuration").length, 0);
  assertClean();
});

test("a failed copy keeps its own error when the stored outcome records no failure", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, {
    pauseAt: PAUSED_AT,
    setup: (b) => {
      b.answer("get_database_backup_configuration", backupConfiguration({ lastResult: "correcto", lastSuccessAt: NOW - 3600 }));
      b.fail("run_database_backup", "El respaldo de la base de datos respondió con HTTP 500 Internal Server Error");
    },
  });
  await page.locator("#database-backup-status", { hasText: "se revisó correctamente" }).waitFor();
  const loads = bridge.named("get_database_backup_configuration").length;
  await page.click("#run-database-backup");
  await bridge.waitForCall("get_database_backup_configuration", loads + 1);
  await page.locator("#run-database-backup:not([disabled]):not([aria-disabled='true'])").waitFor();
  const seen = await card(page);
  assert.deepEqual([seen.error, seen.health], [
    "El respaldo de la base de datos respondió con HTTP 500 Internal Server Error",
    ["Último respaldo: hace 1 hora", "backup-health"],
  ]);
  assertClean();
});

test("retention days are a whole number 0-65535, checked in the page before anything is sent", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, { pauseAt: PAUSED_AT });
  await page.locator("#database-backup-status", { hasText: "Copia automática diaria" }).waitFor();
  const refused = "Error: Los días de conservación deben ser un número entero entre 0 y 65535.";
  for (const typed of ["14.5", "-3", "70000", "1e3"]) {
    await page.fill("#database-backup-retention-days", typed);
    await page.click("#save-database-backup-configuration");
    await page.locator("#database-backup-error", { hasText: refused }).waitFor();
    assert.equal(await lineText(page, "database-backup-status"), null, typed);
    assert.equal(await page.locator("#save-database-backup-configuration").isEnabled(), true, typed);
  }
  assert.equal(bridge.named("save_database_backup_configuration").length, 0);

  bridge.answer("save_database_backup_configuration", backupConfiguration());
  let saves = 0;
  for (const [typed, sent] of [["0", 0], ["65535", 65535], ["30", 30]]) {
    await page.fill("#database-backup-retention-days", typed);
    await page.click("#save-database-backup-configuration");
    const call = await bridge.waitForCall("save_database_backup_configuration", ++saves);
    assert.equal(call.args.input.retentionDays, sent, typed);
    await page.locator("#save-database-backup-configuration:not([disabled]):not([aria-disabled='true'])").waitFor();
  }
  assertClean();
});

test("what the user types or picks while the stored configuration is on its way stays; a save's answer keeps it too", async (t) => {
  let held;
  const { page, bridge, assertClean } = await openDataTab(t, {
    pauseAt: PAUSED_AT,
    view: null,
    setup: (b) => {
      held = b.hold("get_database_backup_configuration");
      b.answer("pick_backup_folder", "\\\\NAS\\Elegida");
      b.defer("save_database_backup_configuration");
    },
  });
  const stored = backupConfiguration({ primaryFolder: "D:\\Guardada", dailyTime: "22:30", retentionDays: 30, automatedEnabled: true });
  await page.click('[data-dashboard-view="configuracion"]');
  const load = await held.next();
  await page.click("#browse-database-backup-folder");
  await page.waitForFunction(() => document.getElementById("database-backup-primary-folder").value === "\\\\NAS\\Elegida");
  await page.fill("#database-backup-retention-days", "45");
  load.answer(stored);
  await page.locator("#database-backup-status", { hasText: "Copia automática diaria" }).waitFor();
  let seen = await card(page);
  assert.deepEqual([seen.folder, seen.time, seen.retention, seen.automated], ["\\\\NAS\\Elegida", "22:30", "45", true]);

  await page.click("#save-database-backup-configuration");
  const save = await bridge.waitForCall("save_database_backup_configuration");
  assert.deepEqual(save.args.input, { primaryFolder: "\\\\NAS\\Elegida", dailyTime: "22:30", retentionDays: 45, automatedEnabled: true });
  await page.uncheck("#database-backup-automated-enabled");
  save.resolve(backupConfiguration({ primaryFolder: "\\\\NAS\\Elegida", dailyTime: "22:30", retentionDays: 45, automatedEnabled: true }));
  await page.locator("#toast", { hasText: "Configuración de copias guardada." }).waitFor();
  seen = await card(page);
  assert.deepEqual([seen.folder, seen.retention, seen.automated], ["\\\\NAS\\Elegida", "45", false]);
  assertClean();
});

test("a copy that ends after a later load still shows its outcome and the time of the last copy", async (t) => {
  let held;
  const { page, bridge, assertClean } = await openDataTab(t, {
    pauseAt: PAUSED_AT,
    setup: (b) => {
      held = b.hold("get_database_backup_configuration");
      b.defer("run_database_backup");
    },
  });
  (await held.next()).answer(backupConfiguration());
  await page.locator("#database-backup-status", { hasText: "Copia automática diaria" }).waitFor();
  await page.click("#run-database-backup");
  const run = await bridge.waitForCall("run_database_backup");
  // The user leaves and comes back while the copy runs; that load answers first.
  await reenter(page);
  (await held.next()).answer(backupConfiguration());
  await page.locator("#database-backup-status", { hasText: "Copia automática diaria" }).waitFor();
  assert.deepEqual((await card(page)).health, ["Último respaldo: nunca", "backup-health is-danger"]);
  // A load begun before the copy ends answers after it: the copy's outcome stays.
  await reenter(page);
  const late = await held.next();
  run.resolve({
    configuration: backupConfiguration({ lastResult: "correcto", lastSuccessAt: NOW - 30 }),
    message: "Copia creada y verificada: quelvar-20260310.db",
  });
  await page.locator("#toast", { hasText: "Respaldo de base de datos terminado." }).waitFor();
  late.answer(backupConfiguration());
  await bridge.quiet(page);
  const done = await card(page);
  assert.deepEqual([done.status, done.health, done.error], [
    "Copia creada y verificada: quelvar-20260310.db",
    ["Último respaldo: hace menos de un minuto", "backup-health"],
    null,
  ]);
  assertClean();
});
