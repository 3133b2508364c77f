// The IVA balances view with two balances in one period, a half-typed manual
// decrease that redraws must keep, and completions that arrive after the user
// has moved to another contributor.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BASE_URL, callOperation, openClients } from "./support/clients-fixture.mjs";

function filing(id, clientId, month, fields = {}) {
  return {
    id, clientId, exercise: 2026, month, declarationType: "normal", presentationDate: null, operationNumber: null,
    periodicity: "mensual", selected: false, selectedManually: false, ...fields,
  };
}

function balance(clientId, filingId, month, declaredCents, remainingCents) {
  return { clientId, filingId, exercise: 2026, month, declaredCents, remainingCents, movements: [] };
}

// March of contributor 1 has a normal and a complementary declaration, each
// with its own balance; contributor 2 has one balance and two versions of May.
function reply() {
  const contributor = (id, name, cents) => ({ id, name, rfc: null, active: true, reviewed: true, currentBalanceCents: cents });
  return {
    contributors: [contributor(1, "Comercial Norte", 9000), contributor(2, "Distribuidora Sur", 500)],
    declarations: [
      filing(20, 1, 3, { presentationDate: "2026-04-17", selected: true }),
      filing(21, 1, 3, { declarationType: "complementaria", presentationDate: "2026-05-02", operationNumber: "77" }),
      filing(22, 1, 1, { presentationDate: "2026-02-17" }),
      filing(30, 2, 5, { selected: true }),
      filing(31, 2, 5, { declarationType: "complementaria" }),
    ],
    balances: [balance(1, 22, 1, 1000, 1000), balance(1, 20, 3, 5000, 5000), balance(1, 21, 3, 3000, 3000), balance(2, 30, 5, 500, 500)],
  };
}

function openIva(t, setup) {
  return openClients(t, {
    view: "iva-favor",
    setup(b) {
      b.answer("get_iva_favor", reply());
      setup?.(b);
    },
  });
}

function periods(page) {
  return page.locator("#iva-period-list .iva-period-option").evaluateAll((options) =>
    options.map((o) => [o.querySelector("strong").textContent, o.querySelector("small").textContent, o.getAttribute("aria-pressed")]),
  );
}

function manualForm(page) {
  return page.locator("#iva-period-detail").evaluate((detail) => {
    const form = detail.querySelector("#iva-manual-movement-form");
    const status = form.querySelector("#iva-manual-status");
    return {
      filing: form.dataset.ivaFilingId,
      type: [...detail.querySelectorAll(".iva-facts div")].find((d) => d.querySelector("dt").textContent === "Tipo de declaración")
        .querySelector("dd").textContent,
      values: ["date", "concept", "amount"].map((name) => form.elements[name].value),
      disabled: [...form.querySelectorAll("input, button")].every((c) => c.disabled),
      status: [status.textContent, status.classList.contains("is-error")],
      focused: document.activeElement?.closest("#iva-manual-movement-form") ? document.activeElement.name : null,
    };
  });
}

async function waitForPeriods(page) {
  await page.locator("#iva-period-list .iva-period-option").first().waitFor();
}

test("each balance of a period with two declarations is reachable, and its decrease goes against its own filing", async (t) => {
  const { page, bridge, assertClean } = await openIva(t, (b) => b.answer("add_iva_favor_manual_movement", null));
  await waitForPeriods(page);
  assert.deepEqual(await periods(page), [
    ["Enero 2026", "Saldo declarado $10.00", "true"],
    ["Marzo 2026", "Saldo declarado $50.00 · Normal", "false"],
    ["Marzo 2026", "Saldo declarado $30.00 · Complementaria 1", "false"],
  ]);

  await page.locator(".iva-period-option").nth(2).click();
  assert.deepEqual((await periods(page)).map((p) => p[2]), ["false", "false", "true"]);
  let form = await manualForm(page);
  assert.deepEqual([form.filing, form.type], ["21", "Complementaria 1"]);

  await page.fill("#iva-manual-movement-form input[name=concept]", "Compensación");
  await page.fill("#iva-manual-movement-form input[name=amount]", "12");
  await page.click("#iva-manual-movement-form button[type=submit]");
  const call = await bridge.waitForCall("add_iva_favor_manual_movement", 1);
  assert.deepEqual(call.args, { url: BASE_URL, filingId: 21, date: "2026-03-10", concept: "Compensación", amountCents: 1200 });

  // The reload keeps the complementary balance selected.
  await bridge.waitForCall("get_iva_favor", 2);
  await page.locator("#toast", { hasText: "Disminución manual registrada" }).waitFor();
  form = await manualForm(page);
  assert.deepEqual([form.filing, form.type, form.values[1]], ["21", "Complementaria 1", ""]);
  await page.locator(".iva-period-option").nth(1).click();
  assert.deepEqual([(await manualForm(page)).filing, (await manualForm(page)).type], ["20", "Normal"]);
  assertClean();
});

test("a half-typed decrease survives every redraw: search keystrokes, switches and a reload after a scan", async (t) => {
  const { page, assertClean } = await openIva(t);
  await waitForPeriods(page);
  await page.fill("#iva-manual-movement-form input[name=date]", "2026-03-02");
  await page.fill("#iva-manual-movement-form input[name=amount]", "0");
  await page.fill("#iva-manual-movement-form input[name=concept]", "Ajuste");
  await page.click("#iva-manual-movement-form button[type=submit]");
  const refused = ["El importe debe ser mayor que $0.00 y estar dentro del límite permitido.", true];
  assert.deepEqual((await manualForm(page)).status, refused);
  await page.fill("#iva-manual-movement-form input[name=amount]", "15.5");
  await page.fill("#iva-manual-movement-form input[name=concept]", "Ajuste de marzo");

  const typed = { filing: "22", values: ["2026-03-02", "Ajuste de marzo", "15.5"], status: refused };
  const steps = [
    ["a keystroke in the search", () => page.fill("#iva-contributor-search", "n")],
    ["the search emptied", () => page.fill("#iva-contributor-search", "")],
    ["the contributors switch", () => page.check("#iva-show-all-contributors")],
    ["a click on the shown contributor", () => page.click('[data-iva-client-id="1"]')],
    ["another contributor and back", async () => {
      await page.click('[data-iva-client-id="2"]');
      assert.deepEqual((await manualForm(page)).values.slice(1), ["", ""], "the other balance's form is its own");
      await page.click('[data-iva-client-id="1"]');
    }],
  ];
  for (const [label, step] of steps) {
    await step();
    const form = await manualForm(page);
    assert.deepEqual({ filing: form.filing, values: form.values, status: form.status }, typed, label);
  }

  // A reload (after a scan) while the user types: the caret stays in the field.
  await page.focus("#iva-manual-movement-form input[name=concept]");
  await page.keyboard.press("End");
  assert.equal(await callOperation(page, "loadIvaFavor"), true);
  const form = await manualForm(page);
  assert.deepEqual([form.values, form.focused], [typed.values, "concept"]);
  await page.keyboard.type(" y abril");
  assert.equal((await manualForm(page)).values[1], "Ajuste de marzo y abril");
  assertClean();
});

test("a decrease or a declaration choice that ends after the user chose another contributor reports to its own", async (t) => {
  let manual;
  let choice;
  const { page, bridge, assertClean } = await openIva(t, (b) => {
    manual = b.hold("add_iva_favor_manual_movement");
    choice = b.hold("select_iva_favor_declaration");
  });
  await waitForPeriods(page);

  // The decrease fails once the user is on another contributor.
  await page.fill("#iva-manual-movement-form input[name=concept]", "Compensación");
  await page.fill("#iva-manual-movement-form input[name=amount]", "3");
  await page.click("#iva-manual-movement-form button[type=submit]");
  const decrease = await manual.next();
  await page.click('[data-iva-client-id="2"]');
  let form = await manualForm(page);
  assert.deepEqual([form.filing, form.disabled], ["30", true], "one decrease at a time");
  decrease.fail("No se pudo guardar la disminución manual (HTTP 422 Unprocessable Entity)");
  await page.locator("#iva-manual-movement-form button:enabled").waitFor();
  form = await manualForm(page);
  assert.deepEqual([form.filing, form.values.slice(1), form.status], ["30", ["", ""], ["", false]], "nothing written into this form");
  await page.click('[data-iva-client-id="1"]');
  form = await manualForm(page);
  assert.deepEqual(
    [form.filing, form.values.slice(1), form.status, form.disabled],
    ["22", ["Compensación", "3"], ["No se pudo guardar la disminución manual (HTTP 422 Unprocessable Entity)", true], false],
  );

  // The choice of May's valid declaration is saved once the user is back on
  // the first contributor: that one's panel is left as any drawing leaves it.
  await page.click('[data-iva-client-id="2"]');
  await page.click(".iva-selection-panel summary");
  await page.selectOption('[data-iva-filing-period="2026-05"]', "31");
  const chosen = await choice.next();
  assert.deepEqual(chosen.args, { url: BASE_URL, filingId: 31 });
  await page.click('[data-iva-client-id="1"]');
  const saving = "Guardando selección y recalculando saldos en el servidor…";
  assert.equal(await page.locator("#iva-selection-status").textContent(), saving);
  chosen.answer(null);
  await bridge.waitForCall("get_iva_favor", 2);
  await page.waitForFunction((text) => document.querySelector("#iva-selection-status").textContent !== text, saving);
  assert.deepEqual(
    await page.evaluate(() => [
      document.querySelector("#iva-selection-status").textContent,
      document.querySelector('[data-iva-filing-period="2026-03"]').disabled,
    ]),
    ["El saldo mostrado y sus acreditamientos provienen del cálculo devuelto por el servidor.", false],
  );
  await page.click('[data-iva-client-id="2"]');
  assert.equal(await page.locator('[data-iva-filing-period="2026-05"]').isDisabled(), false, "the lists take choices again");
  assertClean();
});
