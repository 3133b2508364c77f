// The client template and the bulk import of the data tab: bytes cross
// untouched both ways, and the summary names what the backend did not know.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { test } from "node:test";
import { BASE_URL, assertStandInCalls, openClients, standInCalls } from "./support/clients-fixture.mjs";

// The card's controls, for a document that does not hold them yet.
const IMPORT_CARD = `
  <p class="help">Registra contribuyentes nuevos mediante la plantilla Excel. Los RFC existentes se omiten sin cambios y puedes seleccionar hasta ocho obligaciones del catálogo.</p>
  <div class="button-row">
    <button id="download-client-template" type="button" class="secondary-action">Descargar plantilla Excel</button>
    <button id="select-client-import" type="button" class="secondary-action">Seleccionar Excel</button>
    <button id="import-clients" type="button" class="button-primary" disabled>Cargar contribuyentes</button>
  </div>
  <input id="client-import-file" type="file" accept=".xlsx,application/vnd.openxmlformats-officedocument.spreadsheetml.sheet" hidden>
  <p id="client-import-file-name" class="help">Ningún archivo seleccionado.</p>
  <p id="client-import-result" class="result" data-state="info" role="status" hidden></p>
  <p id="client-import-error" class="result" data-state="error" role="alert" hidden></p>`;

function withImportCard(html) {
  if (html.includes('id="download-client-template"')) return html;
  const open = html.indexOf('id="client-import-section"');
  const close = html.indexOf("</section>", open);
  assert.ok(open > 0 && close > open, "the document holds the import card");
  return html.slice(0, close) + IMPORT_CARD + html.slice(close);
}

const ALL_BYTES = Array.from({ length: 256 }, (_, i) => i);

test("the template is saved with its name and every byte", async (t) => {
  const template = [0x50, 0x4b, 0x03, 0x04, 0x00, 0xff, 0x80, 0xc3, 0xb1, 0x0d, 0x0a, 0x1a, ...ALL_BYTES];
  const { page, bridge, assertClean } = await openClients(t, {
    view: "configuracion",
    patchDocument: withImportCard,
    setup: (b) => b.answer("download_client_template", template),
  });
  const [download] = await Promise.all([page.waitForEvent("download"), page.click("#download-client-template")]);
  assert.deepEqual(bridge.named("download_client_template").map((c) => c.args), [{ url: BASE_URL }]);
  assert.equal(download.suggestedFilename(), "plantilla-contribuyentes.xlsx");
  assert.deepEqual([...(await readFile(await download.path()))], template);
  await page.locator("#toast", { hasText: "Plantilla Excel descargada." }).waitFor();

  bridge.fail("download_client_template", "La plantilla Excel respondió con HTTP 404 Not Found");
  await page.click("#download-client-template");
  await page.locator("#client-import-error", { hasText: "La plantilla Excel respondió con HTTP 404 Not Found" }).waitFor();
  assertClean();
});

test("the import sends the file's bytes unchanged and reports the summary", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    view: "configuracion",
    patchDocument: withImportCard,
    setup(b) {
      b.defer("import_clients");
    },
  });
  const file = { name: "clientes año.xlsx", mimeType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", buffer: Buffer.from(ALL_BYTES) };
  await page.setInputFiles("#client-import-file", file);
  assert.equal(await page.locator("#client-import-file-name").textContent(), "clientes año.xlsx");
  assert.equal(await page.locator("#import-clients").isDisabled(), false);

  await page.click("#import-clients");
  const first = await bridge.waitForCall("import_clients");
  assert.deepEqual(first.args, { url: BASE_URL, fileName: "clientes año.xlsx", content: ALL_BYTES });
  assert.equal(await page.locator("#client-import-result").textContent(), "Validando y registrando contribuyentes…");
  assert.equal(await page.locator("#import-clients").isDisabled(), true);
  const lists = bridge.named("get_clients").length;
  const calls = (await standInCalls(page)).length;
  first.resolve({
    fileName: "clientes año.xlsx",
    rowsReviewed: 10,
    created: 7,
    skippedExisting: 1,
    duplicatesInFile: 1,
    errors: [{ fila: 4 }, "RFC inválido", null],
    regimesUnrecognized: ["999"],
    obligationsUnrecognized: ["X_1", "Y_2"],
    message: "Importación terminada.",
  });
  await page.locator("#toast", { hasText: "Carga masiva terminada." }).waitFor();
  assert.equal(
    await page.locator("#client-import-result").textContent(),
    "Revisados: 10. Creados: 7. Existentes omitidos: 1. Duplicados: 1. Errores: 3. Importación terminada. Regímenes no reconocidos: 999. Obligaciones no reconocidas: X_1, Y_2.",
  );
  assert.equal(bridge.named("get_clients").length, lists + 1);
  await assertStandInCalls(page, calls, [["loadDashboard"], ["loadInformatives"]]);
  assert.deepEqual(
    // Off: disabled, or aria-disabled where it keeps the focus.
    await page.evaluate(() => {
      const button = document.getElementById("import-clients");
      return [
        button.disabled || button.getAttribute("aria-disabled") === "true",
        document.getElementById("client-import-file-name").textContent,
        document.getElementById("client-import-file").files.length,
      ];
    }),
    [true, "Ningún archivo seleccionado.", 0],
  );

  await page.setInputFiles("#client-import-file", { ...file, name: "otra.xlsx", buffer: Buffer.from([0xfe, 0x01]) });
  await page.click("#import-clients");
  const second = await bridge.waitForCall("import_clients", 2);
  assert.deepEqual(second.args.content, [0xfe, 0x01]);
  second.resolve({ fileName: "otra.xlsx", rowsReviewed: 1, created: 1, skippedExisting: 0, duplicatesInFile: 0, errors: [], regimesUnrecognized: [], obligationsUnrecognized: [], message: "Listo." });
  await page.locator("#client-import-result", { hasText: "Errores: 0. Listo." }).waitFor();
  assert.equal(await page.locator("#client-import-result").textContent(), "Revisados: 1. Creados: 1. Existentes omitidos: 0. Duplicados: 0. Errores: 0. Listo.");

  await page.setInputFiles("#client-import-file", { ...file, name: "mala.xlsx" });
  await page.click("#import-clients");
  (await bridge.waitForCall("import_clients", 3)).reject("La carga masiva respondió con HTTP 400 Bad Request");
  await page.locator("#client-import-error", { hasText: "HTTP 400 Bad Request" }).waitFor();
  assert.equal(await page.locator("#client-import-result").isHidden(), true);
  assert.equal(await page.locator("#import-clients").isDisabled(), true);
  assertClean();
});

test("a template download or a file chosen during an import leaves the import its lines and its button", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    view: "configuracion",
    patchDocument: withImportCard,
    setup: (b) => b.answer("download_client_template", [0x50, 0x4b]),
  });
  const imports = bridge.hold("import_clients");
  const file = (name) => ({ name, mimeType: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet", buffer: Buffer.from([1, 2, 3]) });
  const lines = () =>
    page.evaluate(() =>
      ["client-import-result", "client-import-error"].map((id) => {
        const line = document.getElementById(id);
        return line.hidden ? null : line.textContent;
      }),
    );
  const summary = { fileName: "a.xlsx", rowsReviewed: 2, created: 2, skippedExisting: 0, duplicatesInFile: 0, errors: [], regimesUnrecognized: [], message: "Listo." };
  const cases = [
    // [how the import ends, the lines it leaves]
    [(held) => held.answer(summary), ["Revisados: 2. Creados: 2. Existentes omitidos: 0. Duplicados: 0. Errores: 0. Listo.", null]],
    [(held) => held.fail("La carga masiva respondió con HTTP 400 Bad Request"), [null, "La carga masiva respondió con HTTP 400 Bad Request"]],
  ];
  for (const [end, shown] of cases) {
    await page.setInputFiles("#client-import-file", file("a.xlsx"));
    await page.click("#import-clients");
    const held = await imports.next();
    await Promise.all([page.waitForEvent("download"), page.click("#download-client-template")]);
    await page.setInputFiles("#client-import-file", file("siguiente.xlsx"));
    assert.equal(await page.locator("#import-clients").isDisabled(), true, "no second import while one runs");
    assert.deepEqual(await lines(page), ["Validando y registrando contribuyentes…", null]);
    end(held);
    await page.waitForFunction((result) => {
      const line = document.getElementById(result[0] ? "client-import-result" : "client-import-error");
      return line.textContent === (result[0] ?? result[1]);
    }, shown);
    assert.deepEqual(await lines(page), shown);
    // The file chosen meanwhile is the next one to load.
    assert.equal(await page.locator("#client-import-file-name").textContent(), "siguiente.xlsx");
    assert.equal(await page.locator("#import-clients").isDisabled(), false);
  }
  assert.deepEqual(bridge.named("import_clients").map((call) => call.args.fileName), ["a.xlsx", "a.xlsx"]);
  assertClean();
});
