// The IVA balance detail at the window sizes the office uses: every amount
// reads whole where it stands, without a sideways scroll (a mouse wheel does
// not give one).
import assert from "node:assert/strict";
import { test } from "node:test";
import { openClients } from "./support/clients-fixture.mjs";

// Amounts as wide as an office meets: millions with cents, a manual row with
// its pending warning, a long concept.
function wideReply() {
  const movement = (fields) => ({
    movementType: "acreditamiento", date: null, concept: null, exercise: 2026, month: 2, amountCents: 0, appliedCents: 0,
    unappliedCents: 0, remainingCents: 0, filingId: null, ...fields,
  });
  return {
    contributors: [
      { id: 7, name: "Constructora y Arrendadora del Pacífico Norte SA de CV", rfc: "CAP010101AB1", active: true, reviewed: true, currentBalanceCents: 247514 },
    ],
    declarations: [
      {
        id: 70, clientId: 7, exercise: 2026, month: 1, period: "2026-1", declarationType: "normal", presentationDate: "2026-02-15",
        operationNumber: "270012345678", periodicity: "mensual", selected: true, selectedManually: false,
      },
    ],
    balances: [
      {
        clientId: 7, filingId: 70, exercise: 2026, month: 1, declaredCents: 9_876_543_210, remainingCents: 247514,
        movements: [
          movement({ month: 2, amountCents: 9_123_456_789, remainingCents: 753_086_421 }),
          movement({ month: 3, amountCents: 750_610_907, remainingCents: 2_475_514 }),
          movement({
            movementType: "manual", date: "2026-09-28", concept: "Compensación solicitada ante la autoridad por pago de lo indebido",
            amountCents: 2_500_000, appliedCents: 2_228_000, unappliedCents: 272_000, remainingCents: 247_514,
          }),
        ],
      },
    ],
  };
}

// Each amount of the detail whose text does not fit its own box or lies
// beyond what a box around it shows.
function clippedAmounts(page) {
  return page.locator("#iva-period-detail").evaluate((detail) => {
    const amounts = [...detail.querySelectorAll(".iva-amount, .iva-declared strong")];
    const clipped = [];
    for (const amount of amounts) {
      const box = amount.getBoundingClientRect();
      let hidden = amount.scrollWidth > amount.clientWidth;
      for (let parent = amount.parentElement; parent && !hidden; parent = parent.parentElement) {
        if (getComputedStyle(parent).overflowX === "visible") continue;
        const frame = parent.getBoundingClientRect();
        hidden = box.left < frame.left - 0.5 || box.right > frame.left + parent.clientWidth + 0.5;
      }
      if (hidden || box.right > innerWidth) clipped.push(amount.textContent);
    }
    const scrollers = [...detail.querySelectorAll("*")].filter((e) => e.scrollWidth > e.clientWidth + 0.5 && getComputedStyle(e).overflowX !== "visible");
    return { count: amounts.length, clipped, scrollers: scrollers.map((e) => e.className || e.tagName) };
  });
}

for (const viewport of [
  { width: 800, height: 600 },
  { width: 1024, height: 768 },
  { width: 1280, height: 900 },
  { width: 1440, height: 900 },
  { width: 1920, height: 1080 },
]) {
  test(`at ${viewport.width}×${viewport.height} every amount of a balance's detail reads whole, without a sideways scroll`, async (t) => {
    const { page, assertClean } = await openClients(t, {
      view: "iva-favor",
      viewport,
      setup(b) {
        b.answer("get_iva_favor", wideReply());
      },
    });
    await page.locator("#iva-period-detail .iva-history-row").first().waitFor();
    const found = await clippedAmounts(page);
    assert.equal(found.count, 7, "the declared amount and two per movement");
    assert.deepEqual(found.clipped, []);
    assert.deepEqual(found.scrollers, []);
    assert.deepEqual(await page.locator("#iva-period-detail .iva-amount").allTextContents(), [
      "$91,234,567.89", "$7,530,864.21", "$7,506,109.07", "$24,755.14", "$22,280.00", "$2,475.14",
    ]);
    await assertClean();
  });
}
