// Grouping of an obligation's declaration files into declarations and the
// evidence links that name them. DOM-free, so it runs in node itself.
import assert from "node:assert/strict";
import { test } from "node:test";
import { evidenceLinks, groupDeclarationFiles } from "../../src/ui/page/js/clients/client-detail-evidence.js";

// f(id, type, document, operation number, date)
function f(id, declaration_type, document_type, operation_number = null, presentation_date = null, file_name = `f${id}.pdf`) {
  return { id, declaration_type, document_type, operation_number, presentation_date, file_name };
}

// Each group as "type:primary id:[file ids]".
function shape(groups) {
  return groups.map((g) => `${g.declarationType}:${g.primary.id}:[${g.files.map((x) => x.id).join(",")}]`);
}

const GROUPING = [
  {
    name: "one operation number in any case is one declaration; its first acuse is the primary",
    files: [f(1, "normal", "formato", "ABC-1"), f(2, "normal", "acuse", "abc-1"), f(3, "normal", "acuse", " ABC-1 ")],
    groups: ["normal:2:[1,2,3]"],
  },
  {
    name: "files without operation number and without date are one group each",
    files: [f(1, "normal", "acuse"), f(2, "normal", "acuse"), f(3, "normal", "formato", "  ", "  ")],
    groups: ["normal:1:[1]", "normal:2:[2]", "normal:3:[3]"],
  },
  {
    name: "same type and date without operation number join; another type on that date does not",
    files: [f(1, "normal", "formato", null, "2026-03-10"), f(2, "complementaria", "acuse", null, "2026-03-10"), f(3, "normal", "acuse", null, "2026-03-10")],
    groups: ["normal:3:[1,3]", "complementaria:2:[2]"],
  },
  {
    name: "two known types in one declaration make it unknown",
    files: [f(1, "normal", "acuse", "77"), f(2, "complementaria", "formato", "77")],
    groups: ["desconocida:1:[1,2]"],
  },
  {
    name: "a file of unknown type leaves a known group as it is, and an unknown group takes the first known type",
    files: [f(1, "normal", "acuse", "5"), f(2, "otro", "formato", "5"), f(3, null, "formato", "6"), f(4, "complementaria", "acuse", "6")],
    groups: ["normal:1:[1,2]", "complementaria:4:[3,4]"],
  },
  {
    name: "order: type, then operation numbers with numeric ordering, then date, then primary id",
    files: [
      f(1, "otro", "acuse", "1"),
      f(2, "complementaria", "acuse", "OP10"),
      f(3, "complementaria", "acuse", "OP9"),
      f(4, "normal", "acuse", null, "2026-02-01"),
      f(5, "normal", "acuse", null, "2026-01-15"),
      f(10, "normal", "acuse"),
      f(9, "normal", "acuse"),
    ],
    groups: ["normal:9:[9]", "normal:10:[10]", "normal:5:[5]", "normal:4:[4]", "complementaria:3:[3]", "complementaria:2:[2]", "desconocida:1:[1]"],
  },
  {
    name: "no files, no groups",
    files: [],
    groups: [],
  },
];

test("declaration files group into declarations", () => {
  for (const { name, files, groups } of GROUPING) {
    assert.deepEqual(shape(groupDeclarationFiles(files)), groups, name);
  }
  const [group] = groupDeclarationFiles([f(1, "normal", "formato", " 00123 ", " 2026-03-17 ")]);
  assert.equal(group.operationNumber, "00123", "operation number kept trimmed, case and zeros as sent");
  assert.equal(group.presentationDate, "2026-03-17");
});

const LINKS = [
  {
    name: "ordinary obligation: normal, complementarias numbered in order, unknown",
    obligation: { code: "IVA_MENSUAL", period: "2026-02", files: [f(1, "normal", "acuse", "1"), f(2, "complementaria", "acuse", "2"), f(3, "complementaria", "acuse", "3"), f(4, "x", "acuse", "4")] },
    links: [["Normal", null], ["Comp 1", null], ["Comp 2", null], ["Documento", null]],
  },
  {
    name: "SIPARE names the folio, or says it is missing",
    obligation: { code: "IMSS_SIPARE_MENSUAL", period: "2026-02", files: [f(1, "normal", "acuse", "SUA-88"), f(2, "normal", "acuse")] },
    links: [["SUA-88", "Acuse SIPARE, Folio SUA SUA-88"], ["SIPARE", "Acuse SIPARE, Folio SUA no identificado"]],
  },
  {
    name: "ISN: an acuse group reads AF02 and does not advance the complementaria count",
    obligation: {
      code: "ISN_ESTATAL_MENSUAL",
      period: "2026-02",
      files: [f(1, "normal", "formato", "1"), f(2, "complementaria", "acuse", "2"), f(3, "complementaria", "formato", "3")],
    },
    links: [["Normal", null], ["AF02", null], ["Comp 1", null]],
  },
  {
    name: "quarterly ISN behaves the same",
    obligation: { code: "ISN_ESTATAL_TRIMESTRAL", period: "2026-01", files: [f(1, "normal", "acuse", "1")] },
    links: [["AF02", null]],
  },
];

test("evidence links name each declaration", () => {
  for (const { name, obligation, links } of LINKS) {
    assert.deepEqual(
      evidenceLinks(obligation).map((link) => [link.text, link.label]),
      links,
      name,
    );
  }
  const [named, unnamed] = evidenceLinks({
    code: "IVA_MENSUAL",
    period: "2026-02",
    files: [f(31, "normal", "acuse", "1", null, "acuse.pdf"), f(32, "complementaria", "acuse", "2", null, "  ")],
  });
  assert.equal(named.key, "IVA_MENSUAL:2026-02:31");
  assert.equal(named.title, "acuse.pdf");
  assert.equal(unnamed.title, "Documento registrado");
});
