// What the IVA view computes from the server's reply: contributor selection,
// periods, type labels of declaration versions, version groups and the date
// of manual movements. DOM-free, so it runs in node itself.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  contributorView,
  monthLabel,
  movementDate,
  periodKey,
  periodView,
  typeLabel,
  versionCountText,
  versionGroups,
  versionOptionText,
} from "../../src/ui/page/js/views/iva-favor/iva-favor-model.js";

function contributor(id, fields = {}) {
  return { id, name: `Cliente ${id}`, rfc: null, active: true, reviewed: true, currentBalanceCents: 100, ...fields };
}

function filing(id, fields = {}) {
  return {
    id, clientId: 1, exercise: 2026, month: 3, declarationType: "complementaria", presentationDate: "2026-04-10",
    operationNumber: null, periodicity: "mensual", selected: false, selectedManually: false, ...fields,
  };
}

test("month labels and period keys", () => {
  const cases = [
    [monthLabel(1), "Enero"],
    [monthLabel(12), "Diciembre"],
    [monthLabel(13), "Mes 13"],
    [monthLabel(0), "Mes 0"],
    [periodKey({ exercise: 2026, month: 3 }), "2026-03"],
    [periodKey({ exercise: 2025, month: 11 }), "2025-11"],
  ];
  for (const [actual, expected] of cases) assert.equal(actual, expected);
});

test("which contributors show and which one stays selected", () => {
  const response = {
    contributors: [
      contributor(1, { reviewed: false, currentBalanceCents: 500 }),
      contributor(2, { currentBalanceCents: 0 }),
      contributor(3, { name: "Ñandú Comercial", rfc: "NCO010101AB1" }),
      contributor(4, { currentBalanceCents: -5 }),
      contributor(5, { name: "Otro", rfc: null }),
    ],
  };
  const cases = [
    // [selected, search, showAll] -> [shown ids, selected]
    [[null, "", false], [[3, 5], 3], "nothing selected: the first of all, then the first shown"],
    [[1, "", false], [[3, 5], 3], "a selection that does not show moves to the first shown"],
    [[5, "", false], [[3, 5], 5], "a shown selection stays"],
    [[99, "", false], [[3, 5], 3], "a selection gone from the reply"],
    [[null, "", true], [[1, 2, 3, 4, 5], 1], "every contributor with the switch on"],
    [[2, "  nco0101 ", true], [[3], 3], "search by part of the RFC, any case, trimmed"],
    [[null, "ÑANDÚ", false], [[3], 3], "search by name in es-MX lower case"],
    [[3, "nadie", false], [[], null], "nothing shown, nothing selected"],
  ];
  for (const [[selected, search, showAll], [ids, expected], label] of cases) {
    const view = contributorView(response, selected, search, showAll);
    assert.deepEqual([view.shown.map((c) => c.id), view.selected], [ids, expected], label);
    assert.equal(view.all.length, 5);
  }
  assert.deepEqual(contributorView(null, 3, "", true), { all: [], shown: [], selected: null });
});

test("balances listed and the one that stays selected, known by filing", () => {
  // March holds two balances: the normal declaration's and the complementary one's.
  const balances = [
    { filingId: 10, exercise: 2025, month: 12, remainingCents: 0 },
    { filingId: 11, exercise: 2026, month: 1, remainingCents: 300 },
    { filingId: 12, exercise: 2026, month: 3, remainingCents: 50 },
    { filingId: 13, exercise: 2026, month: 3, remainingCents: 70 },
  ];
  const cases = [
    // [selected filing, include used] -> [listed filings, selected filing]
    [[null, false], [[11, 12, 13], 11], "nothing selected: the first listed"],
    [[13, false], [[11, 12, 13], 13], "the second balance of a period stays selected"],
    [[12, false], [[11, 12, 13], 12], "the first of that period"],
    [[10, false], [[11, 12, 13], 11], "a used-up balance hides"],
    [[10, true], [[10, 11, 12, 13], 10], "and shows with the used ones"],
    [[99, true], [[10, 11, 12, 13], 10], "a filing gone from the reply"],
  ];
  for (const [[selected, includeUsed], [listed, expected], label] of cases) {
    const view = periodView(balances, selected, includeUsed);
    assert.deepEqual([view.periods.map((b) => b.filingId), view.selected, view.balance?.filingId], [listed, expected, expected], label);
  }
  assert.deepEqual(periodView([balances[0]], 10, false), { periods: [], selected: null, balance: null });
});

test("type labels order complementary filings by date, then operation number, then id", () => {
  const period = [
    filing(1, { declarationType: "NORMAL" }),
    filing(2, { operationNumber: "10" }),
    filing(3, { operationNumber: "9" }),
    filing(4, { presentationDate: "2026-04-02", operationNumber: "99" }),
    filing(5, { presentationDate: null, operationNumber: "500" }),
    filing(6, { presentationDate: "2026-05-01", operationNumber: "B-2" }),
    filing(7, { presentationDate: "2026-05-01", operationNumber: "A-7" }),
    filing(8, { presentationDate: "2026-06-01", operationNumber: "7" }),
    filing(9, { presentationDate: "2026-06-01", operationNumber: "7" }),
    filing(10, { declarationType: "sustitutiva" }),
  ];
  const labels = Object.fromEntries(period.map((f) => [f.id, typeLabel(f, period)]));
  assert.deepEqual(labels, {
    1: "Normal",
    5: "Complementaria 1",
    4: "Complementaria 2",
    3: "Complementaria 3",
    2: "Complementaria 4",
    7: "Complementaria 5",
    6: "Complementaria 6",
    8: "Complementaria 7",
    9: "Complementaria 8",
    10: "Tipo no identificado",
  });
  assert.equal(typeLabel(filing(40, { declarationType: "Complementaria" }), []), "Complementaria 1", "not among its period");
});

test("version groups of a contributor's filings", () => {
  const filings = [
    filing(1, { exercise: 2026, month: 2, declarationType: "normal", selected: true }),
    filing(2, { exercise: 2025, month: 12, declarationType: "normal" }),
    filing(3, { exercise: 2026, month: 2, operationNumber: "77" }),
    filing(4, { exercise: 2025, month: 12, presentationDate: null }),
    filing(5, { exercise: 2026, month: 1, declarationType: "normal" }),
  ];
  const groups = versionGroups(filings);
  assert.deepEqual(
    groups.map((g) => [g.key, g.filings.map((f) => f.id)]),
    [["2025-12", [2, 4]], ["2026-02", [1, 3]]],
  );
  assert.deepEqual(
    groups.flatMap((g) => g.filings.map((f) => versionOptionText(f, g.filings))),
    [
      "Normal · 2026-04-10",
      "Complementaria 1 · fecha no identificada",
      "Normal · 2026-04-10",
      "Complementaria 1 · 2026-04-10 · Op. 77",
    ],
  );
  assert.deepEqual([0, 1, 2].map(versionCountText), ["Sin versiones duplicadas", "1 periodo con versiones", "2 periodos con versiones"]);
});

test("a manual movement's date is the same calendar day in every time zone", () => {
  const saved = process.env.TZ;
  try {
    for (const zone of ["America/Tijuana", "Pacific/Kiritimati", "UTC"]) {
      process.env.TZ = zone;
      const cases = [
        ["2026-03-05", "5 mar 2026"],
        ["2026-12-31", "31 dic 2026"],
        ["2024-02-29", "29 feb 2024"],
        ["2026-02-30", "2026-02-30"],
        ["2026-13-01", "2026-13-01"],
        ["05/03/2026", "05/03/2026"],
        [null, "Sin fecha"],
        ["", "Sin fecha"],
      ];
      for (const [value, expected] of cases) assert.equal(movementDate(value), expected, `${value} in ${zone}`);
    }
  } finally {
    if (saved === undefined) delete process.env.TZ;
    else process.env.TZ = saved;
  }
});
