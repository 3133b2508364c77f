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

// A contributor with `count` balances, one per month back from March 2026,
// each used up a little by the next month's declaration.
function periodsReply(count) {
  const declarations = [];
  const balances = [];
  for (let i = 0; i < count; i += 1) {
    const exercise = 2026 - Math.floor((i + 10) / 12);
    const month = 12 - ((i + 10) % 12);
    const id = 100 + i;
    declarations.push({
      id, clientId: 7, exercise, month, period: `${exercise}-${month}`, declarationType: "normal", presentationDate: null,
      operationNumber: String(270000000000 + i), periodicity: "mensual", selected: true, selectedManually: false,
    });
    balances.push({
      clientId: 7, filingId: id, exercise, month, declaredCents: 987_654_321 + i, remainingCents: 123_456_789 + i,
      movements: [{
        movementType: "acreditamiento", date: null, concept: null, exercise, month: month + 1, amountCents: 100_000, appliedCents: 0,
        unappliedCents: 0, remainingCents: 123_456_789 + i, filingId: null,
      }],
    });
  }
  return {
    contributors: [{ id: 7, name: "Comercial Norte", rfc: "CNO010101AB1", active: true, reviewed: true, currentBalanceCents: 900_000 }],
    declarations,
    balances,
  };
}

// Where the picked balance's detail heading and its first history row are,
// against the window.
function detailSight(page) {
  return page.evaluate(() => {
    const box = (selector) => {
      const b = document.querySelector(selector)?.getBoundingClientRect();
      return b ? { top: Math.round(b.top), bottom: Math.round(b.bottom) } : null;
    };
    const heading = box("#iva-period-detail .iva-detail-heading");
    const row = box("#iva-period-detail .iva-history-row");
    const seen = (b) => Boolean(b) && b.top >= 0 && b.bottom <= innerHeight;
    const listBox = document.getElementById("iva-period-list");
    const list = listBox.getBoundingClientRect();
    const detail = document.getElementById("iva-period-detail").getBoundingClientRect();
    // Each period's balance whole inside the list's box, clear of its scroll bar.
    const inner = list.left + listBox.clientLeft + listBox.clientWidth;
    const cut = [...listBox.querySelectorAll(".iva-balance")]
      .filter((amount) => amount.getBoundingClientRect().right > inner + 0.5 || amount.scrollWidth > amount.clientWidth)
      .map((amount) => amount.textContent);
    return { heading, row, inSight: seen(heading) && seen(row), beside: detail.left >= list.right, cut };
  });
}

test("a picked balance's heading and first history row come into sight, whichever period of a long list is picked", async (t) => {
  const cases = [
    // window, balances, which one is picked (from the top), the detail beside
    // the periods (else under them)
    [{ width: 1280, height: 900 }, 4, 3, true],
    [{ width: 1280, height: 900 }, 48, 0, true],
    [{ width: 1280, height: 900 }, 48, 47, true],
    [{ width: 800, height: 600 }, 4, 3, false],
    [{ width: 800, height: 600 }, 48, 1, false],
    [{ width: 800, height: 600 }, 48, 47, false],
  ];
  for (const [viewport, count, picked, beside] of cases) {
    await t.test(`${viewport.width}×${viewport.height}, balance ${picked + 1} of ${count} picked`, async (t) => {
      const { page, assertClean } = await openClients(t, {
        view: "iva-favor",
        viewport,
        setup(b) {
          b.answer("get_iva_favor", periodsReply(count));
        },
      });
      await page.locator("#iva-period-detail .iva-history-row").first().waitFor();
      const option = page.locator("#iva-period-list .iva-period-option").nth(picked);
      const title = (await option.locator("strong").textContent()).trim();
      // The user's own way there: the period scrolled into the window, clicked.
      await option.scrollIntoViewIfNeeded();
      await option.click();
      await page.locator("#iva-period-detail h3", { hasText: title }).waitFor();
      const sight = await detailSight(page);
      assert.equal(sight.inSight, true, `heading at ${JSON.stringify(sight.heading)}, first row at ${JSON.stringify(sight.row)}`);
      // Where the amounts fit beside the periods, the detail stands there.
      assert.equal(sight.beside, beside, "the detail beside the periods");
      assert.deepEqual(sight.cut, [], "periods' balances cut short");
      await assertClean();
    });
  }
});
