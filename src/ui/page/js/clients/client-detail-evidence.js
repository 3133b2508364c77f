// Declaration files of one obligation, grouped into declarations, and the
// evidence links that open them. DOM-free, so it can be checked on its own.
import { LOCALE } from "../helpers.js";
import { trimmedText } from "./client-detail-format.js";

export const SIPARE_CODE = "IMSS_SIPARE_MENSUAL";
const ISN_CODES = new Set(["ISN_ESTATAL_MENSUAL", "ISN_ESTATAL_TRIMESTRAL"]);
const TYPE_ORDER = { normal: 0, complementaria: 1, desconocida: 2 };
// Made once: a comparison given options builds a new collator on every call.
const NUMERIC_ORDER = new Intl.Collator(LOCALE, { numeric: true });

export function isSipare(code) {
  return code === SIPARE_CODE;
}

export function isIsn(code) {
  return ISN_CODES.has(code);
}

export function fileDeclarationType(file) {
  const type = file?.declaration_type;
  return type === "normal" || type === "complementaria" ? type : "desconocida";
}

function isAcuse(file) {
  return file?.document_type === "acuse";
}

function groupKey(file, type, operationNumber, date) {
  if (operationNumber) return `operacion:${operationNumber.toLocaleLowerCase(LOCALE)}`;
  return date ? `${type}:${date}` : `archivo:${file.id}`;
}

function compareGroups(a, b) {
  const byType = TYPE_ORDER[a.declarationType] - TYPE_ORDER[b.declarationType];
  if (byType) return byType;
  if (a.operationNumber && b.operationNumber) {
    const byNumber = NUMERIC_ORDER.compare(a.operationNumber, b.operationNumber);
    if (byNumber) return byNumber;
  }
  if (a.presentationDate !== b.presentationDate) return a.presentationDate < b.presentationDate ? -1 : 1;
  return NUMERIC_ORDER.compare(String(a.primary.id), String(b.primary.id));
}

// Files sharing an operation number (any case), or a type and a date, are one
// declaration; its primary file is its first acuse when it has one.
export function groupDeclarationFiles(files) {
  const groups = new Map();
  for (const file of files ?? []) {
    const type = fileDeclarationType(file);
    const operationNumber = trimmedText(file.operation_number);
    const date = trimmedText(file.presentation_date);
    const key = groupKey(file, type, operationNumber, date);
    let group = groups.get(key);
    if (!group) {
      group = { files: [], primary: file, declarationType: type, operationNumber, presentationDate: date };
      groups.set(key, group);
    }
    if (group.declarationType === "desconocida") group.declarationType = type;
    else if (type !== "desconocida" && type !== group.declarationType) group.declarationType = "desconocida";
    group.files.push(file);
    if (isAcuse(file) && !isAcuse(group.primary)) group.primary = file;
  }
  return [...groups.values()].sort(compareGroups);
}

// One link per declaration group: { key, text, title, label, group }.
export function evidenceLinks(obligation) {
  const code = obligation?.code;
  const period = obligation?.period ?? "";
  let complementarias = 0;
  return groupDeclarationFiles(obligation?.files).map((group) => {
    const link = {
      key: `${code}:${period}:${group.primary.id}`,
      title: trimmedText(group.primary.file_name) ? group.primary.file_name : "Documento registrado",
      label: null,
      group,
    };
    if (isSipare(code)) {
      link.text = group.operationNumber || "SIPARE";
      link.label = `Acuse SIPARE, Folio SUA ${group.operationNumber || "no identificado"}`;
    } else if (isIsn(code) && isAcuse(group.primary)) {
      link.text = "AF02";
    } else if (group.declarationType === "normal") {
      link.text = "Normal";
    } else if (group.declarationType === "complementaria") {
      complementarias += 1;
      link.text = `Comp ${complementarias}`;
    } else {
      link.text = "Documento";
    }
    return link;
  });
}
