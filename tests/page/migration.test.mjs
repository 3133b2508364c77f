// The migration card: the client data exported under a name stamped with the
// UTC time, and a JSON file imported after the user agrees.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { test } from "node:test";
import { askedSince, BASE_URL, lineText, openDataTab, registryCalls } from "./support/config-datos-fixture.mjs";

// A local zone far from UTC, so that a name built from local time would differ.
process.env.TZ = "America/Mexico_City";

const ALL_BYTES = Array.from({ length: 256 }, (_, i) => i);
const CONFIRMATION =
  "El respaldo se conciliará por RFC: conservará los datos existentes y completará los campos vacíos. Agregará regímenes, obligaciones y vencimientos reconocidos que falten; las nuevas fechas quedarán pendientes hasta que el escaneo encuentre sus PDF. No se importan enlaces ni archivos PDF. ¿Deseas continuar?";
const LISTS = ["loadClients", "loadDashboard", "loadInformatives"];

test("the export is saved as quelvar-contribuyentes-<UTC time>.json with every byte", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, {
    clock: new Date(Date.UTC(2026, 2, 5, 7, 0, 0)),
    pauseAt: new Date(Date.UTC(2026, 2, 5, 7, 8, 9)),
    setup: (b) => b.defer("download_backup"),
  });
  const content = [...Buffer.from('{"clientes":[{"rfc":"CNO010101AB1","nombre":"Comercial Ñandú"}]}'), ...ALL_BYTES];
  await page.click("#download-backup");
  const first = await bridge.waitForCall("download_backup");
  assert.deepEqual(first.args, { url: BASE_URL });
  assert.equal(await lineText(page, "backup-result"), "Generando respaldo…");
  assert.equal(await page.locator("#download-backup").isDisabled(), true);
  const [download] = await Promise.all([page.waitForEvent("download"), first.resolve(content)]);
  assert.equal(download.suggestedFilename(), "quelvar-contribuyentes-20260305070809.json");
  assert.deepEqual([...(await readFile(await download.path()))], content);
  await page.locator("#toast", { hasText: "Archivo de migración exportado." }).waitFor();
  assert.equal(await lineText(page, "backup-result"), "Archivo JSON exportado para migración.");
  assert.equal(await page.locator("#download-backup").isEnabled(), true);

  await page.click("#download-backup");
  (await bridge.waitForCall("download_backup", 2)).reject("El respaldo respondió con HTTP 401 Unauthorized");
  await page.locator("#backup-error", { hasText: "HTTP 401" }).waitFor();
  assert.equal(await lineText(page, "backup-result"), null);
  await page.locator("#download-backup:not([disabled]):not([aria-disabled='true'])").waitFor();
  assertClean();
});

test("an import asks first, sends the file's bytes, reports the backend's message and reloads", async (t) => {
  const { page, bridge, assertClean } = await openDataTab(t, { setup: (b) => b.defer("restore_backup") });
  const dialogs = [];
  let agree = false;
  page.on("dialog", (dialog) => {
    dialogs.push([dialog.type(), dialog.message()]);
    return agree ? dialog.accept() : dialog.dismiss();
  });
  const file = { name: "quelvar-contribuyentes-20260305070809.json", mimeType: "application/json", buffer: Buffer.from(ALL_BYTES) };

  await page.setInputFiles("#backup-file", file);
  await page.waitForFunction(() => document.getElementById("backup-file").value === "");
  assert.deepEqual(dialogs, [["confirm", CONFIRMATION]]);
  assert.equal(bridge.named("restore_backup").length, 0);
  assert.equal(await lineText(page, "backup-result"), null);

  agree = true;
  let since = (await registryCalls(page)).length;
  await page.setInputFiles("#backup-file", file);
  const first = await bridge.waitForCall("restore_backup");
  assert.deepEqual(first.args, { url: BASE_URL, content: ALL_BYTES });
  assert.equal(await page.inputValue("#backup-file"), "");
  assert.equal(await lineText(page, "backup-result"), "Validando y restaurando respaldo…");
  assert.equal(await page.locator("#select-backup").isDisabled(), true);
  first.resolve({ message: "Se conciliaron 5 contribuyentes; 2 nuevos." });
  await page.locator("#toast", { hasText: "Respaldo restaurado." }).waitFor();
  assert.equal(await lineText(page, "backup-result"), "Se conciliaron 5 contribuyentes; 2 nuevos.");
  assert.deepEqual(await askedSince(page, since, LISTS), LISTS);
  assert.equal(await page.locator("#select-backup").isEnabled(), true);

  // The same file again still starts an import; a reply without a message gets the page's own.
  await page.setInputFiles("#backup-file", file);
  (await bridge.waitForCall("restore_backup", 2)).resolve({ restored: 5, message: "" });
  await page.locator("#backup-result", { hasText: "Respaldo restaurado correctamente." }).waitFor();

  since = (await registryCalls(page)).length;
  await page.setInputFiles("#backup-file", file);
  (await bridge.waitForCall("restore_backup", 3)).reject("La restauración respondió con HTTP 400 Bad Request: el archivo no es un respaldo de Quelvar");
  await page.locator("#backup-error", { hasText: "HTTP 400" }).waitFor();
  assert.equal(await lineText(page, "backup-result"), null);
  await page.locator("#select-backup:not([disabled]):not([aria-disabled='true'])").waitFor();
  assert.deepEqual(await askedSince(page, since, LISTS), []);
  assert.equal(dialogs.length, 4);
  assertClean();
});
