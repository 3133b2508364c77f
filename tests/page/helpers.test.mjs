// The shared helpers of the page core, run in Chromium from their sources.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { test } from "node:test";
import { openPage } from "./support/harness.mjs";

async function helpersPage(t, options = {}) {
  const opened = await openPage(t, { load: false, ...options });
  await opened.page.goto(`${opened.origin}/blank`);
  return opened;
}

test("escapeHtml, formatCents and the month names", async (t) => {
  const { page, assertClean } = await helpersPage(t);
  const escapes = [
    [`Tom & "Jerry" <b>'s</b>`, "Tom &amp; &quot;Jerry&quot; &lt;b&gt;&#039;s&lt;/b&gt;"],
    ["&amp; ya escapado", "&amp;amp; ya escapado"],
    [42, "42"],
    [0, "0"],
    [false, "false"],
    [null, ""],
    [undefined, ""],
  ];
  const money = [
    [123456, "$1,234.56"],
    [-5, "\u2212$0.05"],
    [0, "$0.00"],
    [7, "$0.07"],
    [100, "$1.00"],
    [100000000, "$1,000,000.00"],
    [-123456, "\u2212$1,234.56"],
    ["123456", "$1,234.56"],
    ["-9223372036854775808", "\u2212$92,233,720,368,547,758.08"],
    ["9223372036854775807", "$92,233,720,368,547,758.07"],
    [null, "Sin dato"],
    [undefined, "Sin dato"],
  ];
  const result = await page.evaluate(
    async ({ escapes, money }) => {
      const h = await import("/src/js/helpers.js");
      return {
        escapes: escapes.map(([value]) => h.escapeHtml(value)),
        money: money.map(([value]) => h.formatCents(value)),
        months: [...h.MONTH_NAMES],
      };
    },
    // undefined does not survive the trip into the page; it is the default anyway.
    { escapes: escapes.map(([v, e]) => [v ?? null, e]), money: money.map(([v, e]) => [v ?? null, e]) },
  );
  assert.deepEqual(result.escapes, escapes.map(([, expected]) => expected));
  assert.deepEqual(result.money, money.map(([, expected]) => expected));
  assert.deepEqual(result.months, [
    "Enero", "Febrero", "Marzo", "Abril", "Mayo", "Junio",
    "Julio", "Agosto", "Septiembre", "Octubre", "Noviembre", "Diciembre",
  ]);
  assertClean();
});

test("parseAmountCents accepts up to two decimals and refuses everything else", async (t) => {
  const { page, assertClean } = await helpersPage(t);
  const FORMAT = "Error: Captura un importe válido con hasta dos decimales.";
  const RANGE = "Error: El importe debe ser mayor que $0.00 y estar dentro del límite permitido.";
  const cases = [
    ["0,5", 50],
    ["1.99", 199],
    ["007", 700],
    ["5,5", 550],
    ["5,05", 505],
    ["7", 700],
    [" 12.3\t", 1230],
    ["90071992547409.91", 9007199254740991],
    ["1.999", FORMAT],
    ["1,234.50", FORMAT],
    ["-5", FORMAT],
    ["+5", FORMAT],
    ["$5", FORMAT],
    ["1 000", FORMAT],
    ["", FORMAT],
    ["   ", FORMAT],
    ["1.", FORMAT],
    [".5", FORMAT],
    ["1e3", FORMAT],
    ["١٢", FORMAT],
    ["0", RANGE],
    ["0.00", RANGE],
    ["0,0", RANGE],
    ["90071992547409.92", RANGE],
  ];
  const results = await page.evaluate(async (texts) => {
    const h = await import("/src/js/helpers.js");
    return texts.map((text) => {
      try {
        return h.parseAmountCents(text);
      } catch (err) {
        return h.errorText(err);
      }
    });
  }, cases.map(([text]) => text));
  assert.deepEqual(
    results.map((r, i) => [cases[i][0], r]),
    cases,
  );
  assertClean();
});

test("base URLs, the missing active connection and the text form of failures", async (t) => {
  const { page, assertClean } = await helpersPage(t);
  const result = await page.evaluate(async () => {
    const h = await import("/src/js/helpers.js");
    const { state } = await import("/src/js/state.js");
    const attempt = () => {
      try {
        return h.activeBaseUrl();
      } catch (err) {
        return h.errorText(err);
      }
    };
    const before = attempt();
    state.activeConnection = { host: "[::1]", connection: { serverName: "x", ipFallback: "[::1]", apiPort: 8766 } };
    return {
      base: h.serverBaseUrl({ host: "servidor.local", connection: { apiPort: 9000 } }),
      before,
      after: attempt(),
      texts: [h.errorText("Texto nativo"), h.errorText(new Error("propio"))],
      // A failure without text: a backend's empty "error", blanks, an empty page error, nothing at all.
      empty: ["", "  ", new Error(""), null, undefined].map((err) => h.errorText(err)),
    };
  });
  assert.deepEqual(result, {
    base: "http://servidor.local:9000",
    before: "Error: No hay una conexión activa con el backend.",
    after: "http://[::1]:8766",
    texts: ["Texto nativo", "Error: propio"],
    empty: Array(5).fill("La operación no se pudo completar y el servidor no indicó el motivo."),
  });
  assertClean();
});

test("a second toast within 3,600 ms replaces the first and gets the full time", async (t) => {
  const { page, context, assertClean } = await helpersPage(t, { clock: new Date(2026, 0, 2, 9, 0) });
  await page.evaluate(async () => {
    document.body.insertAdjacentHTML("beforeend", '<div id="toast"></div>');
    const { fillRegistry } = await import("/src/js/elements.js");
    fillRegistry();
    window.__h = await import("/src/js/helpers.js");
  });
  // From here on only the test moves time.
  await context.clock.pauseAt(new Date(2026, 0, 2, 9, 1));
  const toast = () =>
    page.evaluate(() => {
      const el = document.getElementById("toast");
      return [el.textContent, el.classList.contains("is-visible")];
    });
  await page.evaluate(() => window.__h.showToast("Primero"));
  assert.deepEqual(await toast(), ["Primero", true]);
  await context.clock.runFor(2000);
  await page.evaluate(() => window.__h.showToast("Segundo"));
  await context.clock.runFor(1600);
  // The first message's timer would have ended here.
  assert.deepEqual(await toast(), ["Segundo", true]);
  await context.clock.runFor(1999);
  assert.deepEqual(await toast(), ["Segundo", true]);
  await context.clock.runFor(1);
  assert.deepEqual(await toast(), ["Segundo", false]);
  await page.evaluate(() => window.__h.showToast(null));
  assert.deepEqual(await toast(), ["", true]);
  assertClean();
});

test("saveBytesAsFile starts a download of exactly the bytes under the given name", async (t) => {
  const { page, assertClean } = await helpersPage(t);
  const bytes = [0, 1, 2, 127, 128, 254, 255, 80, 75];
  const [download] = await Promise.all([
    page.waitForEvent("download"),
    page.evaluate(async (bytes) => {
      const h = await import("/src/js/helpers.js");
      h.saveBytesAsFile(bytes, "plantilla-contribuyentes.xlsx", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet");
    }, bytes),
  ]);
  assert.equal(download.suggestedFilename(), "plantilla-contribuyentes.xlsx");
  assert.deepEqual([...(await readFile(await download.path()))], bytes);
  assert.equal(await page.locator("a").count(), 0);
  assertClean();
});
