// The IVA balances view in the page: contributors and their balances, the
// detail of one balance, the choice of the valid declaration, manual
// decreases, failed loads and replies that arrive out of order.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BASE_URL, callOperation, openClients } from "./support/clients-fixture.mjs";
import { WINDOW_PROBE } from "../../bench/support/window-probe.mjs";
import { frames, readByScrolling, revealRow } from "./support/long-list.mjs";

function contributor(id, name, fields = {}) {
  return { id, name, rfc: null, active: true, reviewed: true, currentBalanceCents: 0, ...fields };
}

function filing(id, clientId, exercise, month, fields = {}) {
  return {
    id, clientId, exercise, month, period: `${exercise}-${month}`, declarationType: "normal", presentationDate: null,
    operationNumber: null, periodicity: null, selected: false, selectedManually: false, sourceBalance: null,
    previousPeriodCredit: null, fileName: null, ...fields,
  };
}

function balance(clientId, filingId, exercise, month, declaredCents, remainingCents, movements = []) {
  return { clientId, filingId, exercise, month, declaredCents, remainingCents, movements };
}

function movement(fields) {
  return {
    movementType: "acreditamiento", date: null, concept: null, exercise: 2026, month: 2, amountCents: 0, appliedCents: 0,
    unappliedCents: 0, remainingCents: 0, filingId: null, ...fields,
  };
}

const NORTE = 'Comercial <img src=x onerror="window.__owned=1">Norte';

function ivaReply({ remaining = 123456 } = {}) {
  return {
    contributors: [
      contributor(1, "Sin Revisar SA", { rfc: "SRE010101AAA", reviewed: false }),
      contributor(2, NORTE, { rfc: "CNO010101AB1", currentBalanceCents: remaining }),
      contributor(3, "Distribuidora Sur", { active: false, currentBalanceCents: 5000 }),
      contributor(4, "Cero Saldo", { rfc: "CSA010101XYZ" }),
    ],
    declarations: [
      filing(10, 2, 2026, 1, { selected: true, presentationDate: "2026-02-15", operationNumber: "111", periodicity: "mensual" }),
      filing(11, 2, 2026, 2, { presentationDate: "2026-03-17" }),
      filing(12, 2, 2026, 2, { declarationType: "Complementaria", presentationDate: "2026-03-20", operationNumber: "10", selected: true, selectedManually: true }),
      filing(13, 2, 2026, 2, { declarationType: "complementaria", presentationDate: "2026-03-20", operationNumber: "9" }),
      filing(14, 2, 2025, 13),
      filing(15, 2, 2025, 11, { presentationDate: "2025-12-17" }),
      filing(16, 2, 2025, 11, { declarationType: "complementaria" }),
      filing(30, 3, 2026, 1),
    ],
    balances: [
      balance(2, 10, 2026, 1, 200000, remaining, [
        movement({ exercise: 2026, month: 2, amountCents: 50000, appliedCents: 50000, remainingCents: 150000 }),
        movement({
          movementType: "manual", date: "2026-03-05", concept: "Ajuste <b>x</b>", amountCents: 30000, appliedCents: 26544,
          unappliedCents: 3456, remainingCents: 123456,
        }),
      ]),
      balance(2, 14, 2025, 13, 1000, 0),
      balance(2, 99, 2025, 10, 500, 700),
      balance(3, 30, 2026, 1, 5000, 5000, [movement({ movementType: "manual", remainingCents: 5000 })]),
    ],
  };
}

function openIva(t, { reply = ivaReply(), setup } = {}) {
  return openClients(t, {
    view: "iva-favor",
    setup(b) {
      b.answer("get_iva_favor", reply);
      setup?.(b);
    },
  });
}

function contributorOptions(page) {
  return page.locator("#iva-contributor-list .iva-contributor-option").evaluateAll((options) =>
    options.map((o) => [
      o.dataset.ivaClientId,
      o.querySelector("strong").textContent,
      o.querySelector("small").textContent,
      o.querySelector(".iva-balance").textContent,
      o.querySelector(".iva-balance").classList.contains("is-zero"),
      o.getAttribute("aria-selected"),
    ]),
  );
}

function periodOptions(page) {
  return page.locator("#iva-period-list .iva-period-option").evaluateAll((options) =>
    options.map((o) => [
      o.dataset.ivaSourcePeriod,
      o.querySelector("strong").textContent,
      o.querySelector("small").textContent,
      o.querySelector(".iva-balance").textContent,
      o.querySelector(".iva-balance").classList.contains("is-zero"),
      o.getAttribute("aria-pressed"),
    ]),
  );
}

function workspace(page) {
  return page.evaluate(() => ({
    count: document.getElementById("iva-contributor-count").textContent,
    contributor: document.getElementById("iva-selected-contributor").textContent,
    total: document.getElementById("iva-total-remaining").textContent,
    content: !document.getElementById("iva-period-content").hidden,
    noAnalysis: document.getElementById("iva-no-analysis").hidden ? null : document.getElementById("iva-no-analysis-message").textContent,
  }));
}

function detail(page) {
  return page.locator("#iva-period-detail").evaluate((d) => ({
    heading: [...d.querySelectorAll(".iva-detail-heading p, .iva-detail-heading h3, .iva-declared")].map((e) => e.textContent),
    facts: [...d.querySelectorAll(".iva-facts div")].map((e) => [e.querySelector("dt").textContent, e.querySelector("dd").textContent]),
    history: [...d.querySelectorAll("tbody tr")].map((r) => [r.className, ...[...r.cells].map((c) => c.textContent)]),
    form: d.querySelector("#iva-manual-movement-form")?.dataset.ivaFilingId ?? null,
    notes: [...d.querySelectorAll(".iva-note, .iva-detail-empty")].map((e) => e.textContent),
  }));
}

function selectionRows(page) {
  return page.evaluate(() => ({
    chip: document.getElementById("iva-selection-count").textContent,
    status: document.getElementById("iva-selection-status").textContent,
    rows: [...document.querySelectorAll(".iva-declaration-selection-row")].map((row) => {
      const list = row.querySelector("select");
      return [
        row.querySelector("strong").textContent,
        row.querySelector("small").textContent,
        list.dataset.ivaFilingPeriod,
        list.getAttribute("aria-label"),
        list.disabled,
        list.value,
        [...list.options].map((o) => `${o.value}=${o.textContent}`),
      ];
    }),
    empty: document.querySelector("#iva-declaration-selections .iva-selection-empty")?.textContent ?? null,
  }));
}

async function waitForOptions(page) {
  await page.locator("#iva-contributor-list .iva-contributor-option").first().waitFor();
}

test("the first load selects the first contributor shown; list, total and periods read as the server sent them", async (t) => {
  const { page, bridge, assertClean } = await openIva(t);
  await waitForOptions(page);
  assert.deepEqual(bridge.named("get_iva_favor").map((c) => c.args), [{ url: BASE_URL }]);
  assert.deepEqual(await contributorOptions(page), [
    ["2", NORTE, "CNO010101AB1", "$1,234.56", false, "true"],
    ["3", "Distribuidora Sur", "RFC sin registrar · Inactivo", "$50.00", false, "false"],
  ]);
  assert.equal(await page.locator("#iva-contributor-list img").count(), 0);
  assert.equal(await page.evaluate(() => window.__owned), undefined);
  assert.deepEqual(await workspace(page), {
    count: "2 de 4",
    contributor: 'COMERCIAL <IMG SRC=X ONERROR="WINDOW.__OWNED=1">NORTE',
    total: "$1,234.56",
    content: true,
    noAnalysis: null,
  });
  assert.equal(await page.locator("#iva-show-all-label").textContent(), "Mostrar todos");
  assert.deepEqual(await periodOptions(page), [
    ["2026-01", "Enero 2026", "Saldo declarado $2,000.00", "$1,234.56", false, "true"],
    ["2025-10", "Octubre 2025", "Saldo declarado $5.00", "$7.00", false, "false"],
  ]);

  assert.deepEqual(await detail(page), {
    heading: ["SALDO ORIGINADO EN", "Enero 2026", "Saldo declarado$2,000.00"],
    facts: [
      ["Periodicidad", "mensual"],
      ["Tipo de declaración", "Normal"],
      ["Fecha de presentación", "2026-02-15"],
      ["Número de operación", "111"],
    ],
    history: [
      ["iva-history-row", "Febrero 2026", "$500.00", "$1,500.00"],
      [
        "iva-history-row iva-history-row--manual",
        "5 mar 2026Ajuste <b>x</b>Pendiente de aplicar $34.56; el saldo disponible cambió después del registro.",
        "$265.44",
        "$1,234.56",
      ],
    ],
    form: "10",
    notes: ["Se descontará del remanente de este periodo. No modifica declaraciones ni archivos PDF."],
  });
  assert.equal(await page.locator("#iva-manual-movement-form input[name=date]").inputValue(), "2026-03-10", "today, local");

  // A balance whose declaration the reply does not carry.
  await page.click('[data-iva-source-period="2025-10"]');
  assert.deepEqual((await detail(page)).notes, [
    "Declaración de origen no disponibleActualiza el escaneo para volver a consultar los datos del servidor.",
  ]);
  assert.equal(await page.locator('[data-iva-source-period="2025-10"]').getAttribute("aria-pressed"), "true");

  // Used-up periods: the switch clears the chosen period; a balance at zero
  // takes no further decrease; a month outside 1-12 reads as such.
  await page.check("#iva-include-used");
  assert.deepEqual((await periodOptions(page)).map((p) => [p[0], p[1], p[3], p[4], p[5]]), [
    ["2026-01", "Enero 2026", "$1,234.56", false, "true"],
    ["2025-13", "Mes 13 2025", "$0.00", true, "false"],
    ["2025-10", "Octubre 2025", "$7.00", false, "false"],
  ]);
  await page.click('[data-iva-source-period="2025-13"]');
  assert.deepEqual(await detail(page), {
    heading: ["SALDO ORIGINADO EN", "Mes 13 2025", "Saldo declarado$10.00"],
    facts: [
      ["Periodicidad", "Sin dato en el acuse"],
      ["Tipo de declaración", "Normal"],
      ["Fecha de presentación", "Sin fecha identificada en el acuse"],
      ["Número de operación", "Sin número identificado"],
    ],
    history: [["iva-history-empty", "Este saldo aún no tiene disminuciones registradas."]],
    form: null,
    notes: ["Este saldo ya no tiene remanente para registrar otra disminución."],
  });

  // Another contributor: a manual movement without date or concept, nothing pending.
  await page.click('[data-iva-client-id="3"]');
  assert.equal((await workspace(page)).contributor, "DISTRIBUIDORA SUR");
  assert.deepEqual((await detail(page)).history, [["iva-history-row iva-history-row--manual", "Sin fechaMovimiento manual", "$0.00", "$50.00"]]);
  assertClean();
});

test("switches and search choose what the list shows; an empty list empties the workspace", async (t) => {
  const { page, assertClean } = await openIva(t);
  await waitForOptions(page);

  await page.check("#iva-show-all-contributors");
  assert.equal(await page.locator("#iva-show-all-label").textContent(), "Con saldos a favor");
  assert.deepEqual((await contributorOptions(page)).map((o) => [o[0], o[3], o[4], o[5]]), [
    ["1", "Sin revisar", true, "false"],
    ["2", "$1,234.56", false, "true"],
    ["3", "$50.00", false, "false"],
    ["4", "$0.00", true, "false"],
  ]);
  assert.equal((await workspace(page)).count, "4 de 4");

  await page.click('[data-iva-client-id="1"]');
  assert.deepEqual(await workspace(page), { count: "4 de 4", contributor: "SIN REVISAR SA", total: "Sin revisar", content: true, noAnalysis: null });
  assert.equal(
    await page.locator("#iva-period-list").textContent(),
    "El escaneo aún no identificó importes de IVA en los acuses de este contribuyente.",
  );
  assert.deepEqual((await detail(page)).notes, ["Sin periodos con saldo a favorActiva “Incluir agotados” para revisar saldos que ya fueron utilizados."]);
  assert.deepEqual(await selectionRows(page), {
    chip: "Sin versiones duplicadas",
    status: "",
    rows: [],
    empty: "No hay periodos con declaración normal y complementaria (o varias versiones) para elegir.",
  });
  await page.click('[data-iva-client-id="4"]');
  assert.equal(
    await page.locator("#iva-period-list").textContent(),
    "Este contribuyente no tiene saldos de IVA a favor originados en los acuses revisados.",
  );

  // Part of an RFC in lower case.
  await page.fill("#iva-contributor-search", "  cno0101 ");
  assert.deepEqual((await contributorOptions(page)).map((o) => [o[0], o[5]]), [["2", "true"]]);

  await page.fill("#iva-contributor-search", "nadie");
  assert.equal(await page.locator("#iva-contributor-list").textContent(), "No hay contribuyentes que coincidan con la búsqueda.");
  assert.deepEqual(await workspace(page), {
    count: "0 de 4",
    contributor: "SELECCIONA UN CONTRIBUYENTE",
    total: "—",
    content: false,
    noAnalysis: "Selecciona un contribuyente de la lista para consultar sus declaraciones de IVA.",
  });
  assert.equal(await page.locator("#iva-period-list").innerHTML(), "");
  assert.equal(await page.locator("#iva-period-detail").innerHTML(), "");

  await page.uncheck("#iva-show-all-contributors");
  assert.equal(
    await page.locator("#iva-contributor-list").textContent(),
    "No hay contribuyentes con saldo a favor revisado. Activa “Mostrar todos” para consultar el padrón completo.",
  );
  await page.fill("#iva-contributor-search", "");
  assert.deepEqual((await contributorOptions(page)).map((o) => [o[0], o[5]]), [["2", "true"], ["3", "false"]]);
  assertClean();
});


test("a long contributor list: read by scrolling it lists each once; choosing one moves the mark and leaves the rows and their scroll, and so does entering the view again", async (t) => {
  const many = Array.from({ length: 300 }, (_, i) => contributor(i + 1, `Contribuyente ${i + 1}`, { currentBalanceCents: 100 + i }));
  const { page, assertClean } = await openIva(t, { reply: { contributors: many, declarations: [], balances: [] } });
  const list = "#iva-contributor-list";
  const options = `${list} .iva-contributor-option`;
  await page.locator(options).first().waitFor();
  assert.ok((await page.locator(options).count()) < 100, "only the options near the list's view are in the document");
  assert.deepEqual((await readByScrolling(page, list, "data-iva-client-id")).map(Number), many.map((c) => c.id));

  // Row 201 at the top of the list's view.
  await revealRow(page, list, '[data-iva-client-id="201"]');
  await page.evaluate(async () => {
    const box = document.getElementById("iva-contributor-list");
    box.scrollTop += document.querySelector('[data-iva-client-id="201"]').getBoundingClientRect().top - box.getBoundingClientRect().top;
    await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));
    document.querySelector('[data-iva-client-id="202"]').setAttribute("data-mark", "kept");
  });
  const place = () =>
    page.evaluate(() => {
      const box = document.getElementById("iva-contributor-list").getBoundingClientRect();
      return document.querySelector('[data-iva-client-id="202"]').getBoundingClientRect().top - box.top;
    });
  const before = await place();
  await page.click('[data-iva-client-id="202"]');
  assert.equal((await workspace(page)).contributor, "CONTRIBUYENTE 202");
  assert.deepEqual(
    await page.locator(`${options}[aria-selected="true"]`).evaluateAll((all) => all.map((o) => [o.dataset.ivaClientId, o.classList.contains("is-selected")])),
    [["202", true]],
  );
  assert.equal(await page.locator('[data-iva-client-id="202"]').getAttribute("data-mark"), "kept");
  await frames(page);
  const after = await place();
  assert.ok(Math.abs(after - before) < 2, `the chosen row stays where it was in the list: ${before} → ${after}`);

  // Entering the view again loads and draws the list anew, where it was.
  await page.click('[data-dashboard-view="principal"]');
  await page.click('[data-dashboard-view="iva-favor"]');
  await page.locator('[data-iva-client-id="202"][aria-selected="true"]').waitFor();
  await frames(page);
  const again = await place();
  assert.ok(Math.abs(again - before) < 2, `the list keeps its scroll: ${before} → ${again}`);
  assertClean();
});
test("entering the view again shows the rows it kept at once, where the list was, while its reload is on its way; the reply then draws over them in place", async (t) => {
  const many = (bump) =>
    Array.from({ length: 300 }, (_, i) => contributor(i + 1, `Contribuyente ${i + 1}`, { currentBalanceCents: 100 + i + bump }));
  let loads;
  const { page, assertClean } = await openClients(t, {
    view: "iva-favor",
    setup: (b) => (loads = b.hold("get_iva_favor")),
  });
  (await loads.next()).answer({ contributors: many(0), declarations: [], balances: [] });
  const list = "#iva-contributor-list";
  await revealRow(page, list, '[data-iva-client-id="201"]');
  await frames(page);
  // Where row 201 lies in the list's box, and the rows the box shows.
  const place = () =>
    page.evaluate(() => {
      const box = document.getElementById("iva-contributor-list");
      const edges = box.getBoundingClientRect();
      const inBox = [...box.querySelectorAll(".iva-contributor-option")].filter((row) => {
        const r = row.getBoundingClientRect();
        return r.height > 0 && r.bottom > edges.top + 1 && r.top < edges.bottom - 1;
      });
      const row = document.querySelector('[data-iva-client-id="201"]');
      return { top: row ? Math.round(row.getBoundingClientRect().top - edges.top) : null, rows: inBox.map((r) => r.dataset.ivaClientId) };
    });
  const before = await place();
  assert.ok(before.rows.includes("201"), `row 201 shows: ${before.rows}`);

  await page.click('[data-dashboard-view="principal"]');
  // The window benchmark's clock, which must count these kept rows as the
  // view's first: it once waited for the reload's.
  await page.evaluate(WINDOW_PROBE);
  await page.evaluate(() => window.__windowBench.begin({ ready: "#iva-contributor-list .iva-contributor-option" }));
  await page.click('[data-dashboard-view="iva-favor"]');
  const reload = await loads.next();
  await frames(page);
  assert.deepEqual(await place(), before, "the kept rows show where they were while the reload is held");
  assert.equal(await page.evaluate(() => window.__windowBench.rows(10_000)), true, "the window benchmark saw the kept rows show");
  const balanceOf201 = () => page.locator('[data-iva-client-id="201"] .iva-balance').textContent();
  assert.equal(await balanceOf201(), "$3.00");

  reload.answer({ contributors: many(10000), declarations: [], balances: [] });
  await page.locator('[data-iva-client-id="201"] .iva-balance', { hasText: "$103.00" }).waitFor();
  await frames(page);
  assert.deepEqual(await place(), before, "the reply's rows take their place");
  assertClean();
});
test("choosing the valid declaration saves it, reloads, and reports each outcome", async (t) => {
  const { page, bridge, assertClean } = await openIva(t, { setup: (b) => b.defer("select_iva_favor_declaration") });
  await waitForOptions(page);
  await page.click(".iva-selection-panel summary");
  assert.deepEqual(await selectionRows(page), {
    chip: "2 periodos con versiones",
    status: "El saldo mostrado y sus acreditamientos provienen del cálculo devuelto por el servidor.",
    rows: [
      [
        "Noviembre 2025", "Selección actual del servidor", "2025-11", "Declaración válida de Noviembre 2025", true, "",
        ["=El servidor no indicó una declaración seleccionada", "15=Normal · 2025-12-17", "16=Complementaria 1 · fecha no identificada"],
      ],
      [
        "Febrero 2026", "Selección guardada en servidor", "2026-02", "Declaración válida de Febrero 2026", false, "12",
        ["11=Normal · 2026-03-17", "12=Complementaria 2 · 2026-03-20 · Op. 10", "13=Complementaria 1 · 2026-03-20 · Op. 9"],
      ],
    ],
    empty: null,
  });

  // Saved and reloaded.
  await page.selectOption('[data-iva-filing-period="2026-02"]', "13");
  const first = await bridge.waitForCall("select_iva_favor_declaration", 1);
  assert.deepEqual(first.args, { url: BASE_URL, filingId: 13 });
  let shown = await selectionRows(page);
  assert.equal(shown.status, "Guardando selección y recalculando saldos en el servidor…");
  assert.deepEqual(shown.rows.map((r) => r[4]), [true, true], "every list waits");
  // A redraw meanwhile (a search) keeps them waiting.
  await page.fill("#iva-contributor-search", "norte");
  shown = await selectionRows(page);
  assert.deepEqual([shown.status, shown.rows.map((r) => r[4])], ["Guardando selección y recalculando saldos en el servidor…", [true, true]]);
  await page.fill("#iva-contributor-search", "");
  first.resolve(null);
  await page.locator("#iva-selection-status", { hasText: "Selección guardada." }).waitFor();
  assert.equal(bridge.named("get_iva_favor").length, 2);
  shown = await selectionRows(page);
  assert.deepEqual(
    [shown.status, shown.rows.map((r) => r[4])],
    ["Selección guardada. Saldos y acreditamientos actualizados por el servidor.", [true, false]],
  );

  // Refused: the list shows the server's choice again.
  await page.selectOption('[data-iva-filing-period="2026-02"]', "11");
  (await bridge.waitForCall("select_iva_favor_declaration", 2)).reject("No se pudo seleccionar la declaración (HTTP 409 Conflict)");
  await page.locator("#iva-selection-status", { hasText: "No se pudo guardar" }).waitFor();
  shown = await selectionRows(page);
  assert.deepEqual(
    [shown.status, shown.rows.map((r) => [r[4], r[5]])],
    ["No se pudo guardar la selección: No se pudo seleccionar la declaración (HTTP 409 Conflict)", [[true, ""], [false, "12"]]],
  );
  assert.equal(await page.locator("#iva-favor-error").textContent(), "No se pudo seleccionar la declaración (HTTP 409 Conflict)");
  assert.equal(await page.locator("#iva-favor-error").isVisible(), true);
  assert.equal(bridge.named("get_iva_favor").length, 2, "nothing reloaded");

  // Saved, but the reload fails.
  bridge.fail("get_iva_favor", "El historial de IVA respondió con HTTP 503 Service Unavailable");
  await page.selectOption('[data-iva-filing-period="2026-02"]', "13");
  (await bridge.waitForCall("select_iva_favor_declaration", 3)).resolve(null);
  await page.locator("#iva-selection-status", { hasText: "La selección se guardó" }).waitFor();
  shown = await selectionRows(page);
  assert.deepEqual(
    [shown.status, shown.rows.map((r) => r[4])],
    ["La selección se guardó, pero no se pudo actualizar la respuesta del servidor. Vuelve a cargar el módulo.", [true, false]],
  );
  assert.equal(
    await page.locator("#iva-favor-error").textContent(),
    "No fue posible consultar los saldos de IVA: El historial de IVA respondió con HTTP 503 Service Unavailable",
  );
  assertClean();
});

async function typeDecrease(page, { amount, concept = "Compensación", date } = {}) {
  const form = page.locator("#iva-manual-movement-form");
  if (date !== undefined) await form.locator("input[name=date]").fill(date);
  await form.locator("input[name=concept]").fill(concept);
  await form.locator("input[name=amount]").fill(amount);
  await form.locator("button[type=submit]").click();
}

function manualStatus(page) {
  return page.locator("#iva-manual-status").evaluate((line) => [line.textContent, line.classList.contains("is-error")]);
}

test("a manual decrease is checked, sent in cents, and the module reloads", async (t) => {
  const { page, bridge, assertClean } = await openIva(t, { setup: (b) => b.defer("add_iva_favor_manual_movement") });
  await waitForOptions(page);

  const refused = [
    [{ amount: "0.00" }, "El importe debe ser mayor que $0.00 y estar dentro del límite permitido."],
    [{ amount: "1.234" }, "Captura un importe válido con hasta dos decimales."],
    [{ amount: "" }, "Captura un importe válido con hasta dos decimales."],
    [{ amount: "5", concept: "   " }, "Completa la fecha y el concepto."],
    [{ amount: "5", date: "" }, "Completa la fecha y el concepto."],
  ];
  for (const [input, message] of refused) {
    await typeDecrease(page, input);
    assert.deepEqual(await manualStatus(page), [message, true], JSON.stringify(input));
  }
  assert.equal(bridge.named("add_iva_favor_manual_movement").length, 0);

  const sent = [
    ["10", 1000],
    ["10.5", 1050],
  ];
  for (const [index, [amount, cents]] of sent.entries()) {
    await typeDecrease(page, { amount, concept: "  Compensación <b>marzo</b> ", date: "2026-03-09" });
    const call = await bridge.waitForCall("add_iva_favor_manual_movement", index + 1);
    assert.deepEqual(call.args, { url: BASE_URL, filingId: 10, date: "2026-03-09", concept: "Compensación <b>marzo</b>", amountCents: cents });
    assert.deepEqual(await manualStatus(page), ["Guardando y recalculando el saldo en el servidor…", false]);
    assert.equal(
      // Busy: disabled, or aria-disabled where it keeps the focus.
      await page
        .locator("#iva-manual-movement-form")
        .evaluate((f) => [...f.querySelectorAll("input, button")].every((c) => c.disabled || c.getAttribute("aria-disabled") === "true")),
      true,
    );
    if (cents === 1000) {
      call.reject("No se pudo guardar la disminución manual (HTTP 422 Unprocessable Entity)");
      await page.locator("#iva-manual-status", { hasText: "HTTP 422" }).waitFor();
      assert.deepEqual(await manualStatus(page), ["No se pudo guardar la disminución manual (HTTP 422 Unprocessable Entity)", true]);
      assert.equal(await page.locator("#iva-manual-movement-form button").isDisabled(), false, "ready for another try");
      assert.equal(bridge.named("get_iva_favor").length, 1);
      continue;
    }
    call.resolve(null);
  }
  await page.locator("#toast", { hasText: "Disminución manual registrada y saldo recalculado por el servidor." }).waitFor();
  assert.equal(bridge.named("get_iva_favor").length, 2);
  assert.equal(await page.locator("#iva-manual-movement-form input[name=amount]").inputValue(), "", "a fresh form");
  assert.equal(await page.locator("#iva-manual-movement-form button").isDisabled(), false);

  // Saved, but the reload fails: the form stays as it was, so the same
  // decrease cannot go out twice.
  bridge.fail("get_iva_favor", "El historial de IVA respondió con HTTP 500 Internal Server Error");
  await typeDecrease(page, { amount: "1" });
  (await bridge.waitForCall("add_iva_favor_manual_movement", 3)).resolve(null);
  await page.locator("#iva-favor-error", { hasText: "No fue posible consultar" }).waitFor();
  assert.deepEqual(await manualStatus(page), ["Guardando y recalculando el saldo en el servidor…", false]);
  assert.equal(await page.locator("#iva-manual-movement-form button").isDisabled(), true);
  assertClean();
});

test("a failed load keeps the drawing until the next redraw; a reply overtaken by a newer load is dropped", async (t) => {
  const { page, bridge, assertClean } = await openIva(t, { setup: (b) => b.defer("get_iva_favor") });
  const initial = await bridge.waitForCall("get_iva_favor", 1);
  initial.resolve(ivaReply());
  await waitForOptions(page);

  const failing = callOperation(page, "loadIvaFavor");
  (await bridge.waitForCall("get_iva_favor", 2)).reject("El historial de IVA respondió con HTTP 502 Bad Gateway");
  assert.equal(await failing, false);
  assert.equal(
    await page.locator("#iva-favor-error").textContent(),
    "No fue posible consultar los saldos de IVA: El historial de IVA respondió con HTTP 502 Bad Gateway",
  );
  assert.equal((await contributorOptions(page)).length, 2, "the previous drawing stays");
  await page.fill("#iva-contributor-search", "n");
  assert.equal(await page.locator("#iva-favor-error").isHidden(), true);
  assert.deepEqual((await workspace(page)).count, "0 de 0");
  assert.equal((await workspace(page)).content, false);

  // Two loads overlap; the older answers last and is not drawn.
  await page.fill("#iva-contributor-search", "");
  const older = callOperation(page, "loadIvaFavor");
  const olderCall = await bridge.waitForCall("get_iva_favor", 3);
  const newer = callOperation(page, "loadIvaFavor");
  const newerCall = await bridge.waitForCall("get_iva_favor", 4);
  newerCall.resolve(ivaReply({ remaining: 99 }));
  assert.equal(await newer, true);
  olderCall.resolve(ivaReply({ remaining: 777777 }));
  assert.equal(await older, true, "it answers with the newest load's outcome");
  assert.equal((await workspace(page)).total, "$0.99");
  assertClean();
});
