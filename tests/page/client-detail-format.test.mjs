// Text forms of the client detail and what the declaration-file dialog shows
// for a declaration. DOM-free, so they run in node itself.
import assert from "node:assert/strict";
import { test } from "node:test";
import { longDate } from "../../src/ui/page/js/dates.js";
import { describeDeclaration } from "../../src/ui/page/js/clients/client-detail-declaration.js";
import { groupDeclarationFiles } from "../../src/ui/page/js/clients/client-detail-evidence.js";
import {
  dueDateText,
  fielExpirationText,
  periodLabel,
  previousMonthLabel,
} from "../../src/ui/page/js/clients/client-detail-format.js";

test("dates, periods and the FIEL line", () => {
  const cases = [
    [longDate("2026-03-05"), "05 de marzo de 2026"],
    [longDate("2026-12-31"), "31 de diciembre de 2026"],
    [longDate("2026-00-10"), "2026-00-10"],
    [longDate("pronto"), "pronto"],
    [longDate("2026-03"), "2026-03"],
    [dueDateText("2026-03-17"), "17 mar 2026"],
    [dueDateText("2026-09-01"), "01 sep 2026"],
    [dueDateText(null), "Sin fecha"],
    [dueDateText("17/03/2026"), "17/03/2026"],
    [periodLabel("2026-02", "mensual", "IVA_MENSUAL"), "Febrero 2026"],
    [periodLabel("2026-05", "Trimestral", "ISN_ESTATAL"), "Trimestre 2026-02"],
    [periodLabel("2026-12", "mensual", "ISN_ESTATAL_TRIMESTRAL"), "Trimestre 2026-04"],
    [periodLabel("2025-12", "", "ISR_ANUAL_P_M"), "Ejercicio 2025"],
    [periodLabel(null, "mensual", "X"), "Sin periodo"],
    [periodLabel("2026-13", "mensual", "X"), "2026-13"],
    [previousMonthLabel(2026, 1), "Diciembre 2025"],
    [previousMonthLabel(2026, 3), "Febrero 2026"],
    [fielExpirationText({ fiel_expiration_date: "2027-01-31", fiel_date: "2023-01-31" }), "2027-01-31"],
    [fielExpirationText({ fiel_expiration_date: null, fiel_date: "2023-01-31" }), "2023-01-31"],
    [fielExpirationText({ fiel_date: "  " }), "Sin registrar"],
    [fielExpirationText({}), "Sin registrar"],
  ];
  for (const [actual, expected] of cases) assert.equal(actual, expected);
});

function file(id, fields) {
  return {
    id, file_name: `f${id}.pdf`, declaration_type: "normal", document_type: "acuse", presentation_date: null,
    operation_number: null, amount_due: null, actualization: null, surcharges: null, amount_to_pay: null,
    credit_balance: null, path: `/d/f${id}.pdf`, status: "enlazada", ...fields,
  };
}

function describe(code, files) {
  const obligation = { code, name: "Obligación X", period: "2026-02", periodicity: "mensual", files };
  const [group] = groupDeclarationFiles(files);
  return describeDeclaration({ client_name: "Norte", rfc: null }, obligation, group);
}

const actions = (view) => view.actions.map((a) => [a.label, a.file ? a.file.id : a.missingTitle]);

test("the declaration-file dialog of each kind of obligation", () => {
  const sipare = describe("IMSS_SIPARE_MENSUAL", [file(1, { document_type: "otro", operation_number: "SUA-9" })]);
  assert.equal(sipare.title, "Acuse SIPARE · Folio SUA SUA-9");
  assert.deepEqual(actions(sipare), [["Abrir Acuse", 1], ["Abrir Ubicación", 1]], "SIPARE: the primary stands in for a missing acuse");
  assert.ok(sipare.compactActions);
  assert.deepEqual(sipare.terms.find(([t]) => t === "Tipo de declaración"), ["Tipo de declaración", "No aplica"]);
  assert.deepEqual(sipare.terms.find(([t]) => t === "Folio SUA"), ["Folio SUA", "SUA-9"]);
  assert.equal(sipare.rfc, "RFC no registrado");

  const isn = describe("ISN_ESTATAL_MENSUAL", [
    file(1, { document_type: "formato", operation_number: "7", amount_due: "100.00", presentation_date: "2026-03-02" }),
    file(2, { document_type: "acuse", operation_number: "7", amount_due: "999.00", file_name: "" }),
  ]);
  assert.deepEqual(actions(isn), [["Abrir Formato de pago", 1], ["Abrir Acuse AF02", 2], ["Abrir Ubicación", 2]]);
  assert.deepEqual(isn.amounts, [["Impuesto Causado:", "100.00"]], "ISN reads its amounts from the payment form");
  assert.deepEqual(isn.terms.slice(3, 5), [["Formato de pago", "f1.pdf"], ["Acuse AF02", "Sin nombre"]]);
  assert.equal(isn.title, "Declaración normal");

  const ordinary = describe("IVA_MENSUAL", [
    file(1, { declaration_type: "complementaria", amount_due: "10", surcharges: " ", amount_to_pay: "12", credit_balance: "" , status: "no_localizada" }),
  ]);
  assert.equal(ordinary.title, "Declaración complementaria");
  assert.deepEqual(actions(ordinary), [
    ["Abrir Acuse", 1],
    ["Abrir Formato", "El escaneo no identificó un PDF como formato de declaración."],
    ["Abrir Ubicación", 1],
  ]);
  assert.equal(ordinary.compactActions, false);
  assert.deepEqual(ordinary.amounts, [["Impuesto a cargo:", "10"], ["Cantidad a pagar:", "12"]]);
  assert.deepEqual(ordinary.terms.at(-1), ["Estado del archivo", "No localizado"]);

  const credit = describe("IVA_MENSUAL", [file(1, { amount_due: "10", amount_to_pay: "12", credit_balance: "3,500.00" })]);
  assert.deepEqual(credit.amounts, [["Saldo a favor:", "3,500.00"]], "a balance in favour is the only amount shown");

  const nothing = describe("IVA_MENSUAL", [file(1, { document_type: "formato", declaration_type: "?" })]);
  assert.equal(nothing.title, "Documento vinculado");
  assert.deepEqual(nothing.amounts, [["Impuesto a cargo:", "Sin registrar"]]);
  assert.deepEqual(actions(nothing)[0], ["Abrir Acuse", "El escaneo no identificó un PDF como acuse."]);
  assert.deepEqual(nothing.terms.find(([t]) => t === "Número de operación"), ["Número de operación", "Sin registrar"]);
});
