// What the declaration-file dialog shows for one declaration group: which
// file is the acuse, the payment form and the data source, the facts, the
// amounts and the open actions. DOM-free.
import { periodLabel, trimmedText } from "./client-detail-format.js";
import { isIsn, isSipare } from "./client-detail-evidence.js";

const MISSING_ACUSE = "El escaneo no identificó un PDF como acuse.";
const MISSING_FORMATO = "El escaneo no identificó un PDF como formato de declaración.";

function firstOf(files, documentType) {
  return files.find((file) => file?.document_type === documentType) ?? null;
}

function orPlaceholder(value, placeholder = "Sin registrar") {
  return trimmedText(value) || placeholder;
}

function fileName(file) {
  if (!file) return "No identificado";
  return orPlaceholder(file.file_name, "Sin nombre");
}

function declarationTypeText(group, sipare) {
  if (sipare) return "No aplica";
  if (group.declarationType === "normal") return "Normal";
  if (group.declarationType === "complementaria") return "Complementaria";
  return "Sin identificar";
}

function titleOf(group, sipare, data) {
  if (sipare) return `Acuse SIPARE · Folio SUA ${trimmedText(data?.operation_number) || "sin identificar"}`;
  if (group.declarationType === "normal") return "Declaración normal";
  if (group.declarationType === "complementaria") return "Declaración complementaria";
  return "Documento vinculado";
}

function amountsOf(data, isn) {
  if (trimmedText(data?.credit_balance)) return [["Saldo a favor:", data.credit_balance]];
  const first = isn ? "Impuesto Causado" : "Impuesto a cargo";
  const rows = [
    [first, data?.amount_due],
    ["Actualización", data?.actualization],
    ["Recargos", data?.surcharges],
    ["Cantidad a pagar", data?.amount_to_pay],
  ]
    .filter(([, value]) => trimmedText(value))
    .map(([label, value]) => [`${label}:`, value]);
  return rows.length ? rows : [[`${first}:`, "Sin registrar"]];
}

// client: the detail's client record; obligation: the obligation of the group.
export function describeDeclaration(client, obligation, group) {
  const code = obligation?.code;
  const sipare = isSipare(code);
  const isn = isIsn(code);
  const files = group.files;
  const primary = group.primary;
  const acuse = firstOf(files, "acuse") ?? (sipare ? primary : null);
  const formato = sipare ? null : firstOf(files, "formato");
  const data = isn ? (formato ?? acuse ?? primary) : (acuse ?? primary);

  const terms = [
    ["Periodo", periodLabel(obligation?.period, obligation?.periodicity, code)],
    ["Tipo de declaración", declarationTypeText(group, sipare)],
    ["Obligación", trimmedText(obligation?.name)],
  ];
  if (isn) terms.push(["Formato de pago", fileName(formato)], ["Acuse AF02", fileName(acuse)]);
  else terms.push(["Archivo", orPlaceholder(primary?.file_name, "Sin nombre")]);
  terms.push(
    ["Fecha de presentación", orPlaceholder(data?.presentation_date)],
    [sipare ? "Folio SUA" : "Número de operación", orPlaceholder(data?.operation_number)],
    ["Estado del archivo", primary?.status === "no_localizada" ? "No localizado" : "Enlazado"],
  );

  const open = (label, file, missingTitle) => ({ label, file, location: false, missingTitle });
  let actions;
  if (isn) actions = [open("Abrir Formato de pago", formato, MISSING_FORMATO), open("Abrir Acuse AF02", acuse, MISSING_ACUSE)];
  else if (sipare) actions = [open("Abrir Acuse", acuse, MISSING_ACUSE)];
  else actions = [open("Abrir Acuse", acuse, MISSING_ACUSE), open("Abrir Formato", formato, MISSING_FORMATO)];
  actions.push({ label: "Abrir Ubicación", file: primary, location: true, missingTitle: MISSING_FORMATO });

  return {
    title: titleOf(group, sipare, data),
    clientName: trimmedText(client?.client_name),
    rfc: trimmedText(client?.rfc) || "RFC no registrado",
    terms,
    amounts: amountsOf(data, isn),
    actions,
    compactActions: isn || sipare,
  };
}
