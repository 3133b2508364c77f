// The status badge of declaration, obligation and e-mail states, shared by
// the client list, the client detail, the dashboard and the informative view.
const BADGES = new Map([
  ["presentada", ["Presentada", "presented"]],
  ["pendiente", ["Pendiente", "pending"]],
  ["sin_generar", ["Sin generar", "none"]],
  ["sin_obligaciones", ["Sin obligaciones", "none"]],
  ["enviado", ["Enviado", "sent"]],
  ["no_enviado", ["No enviado", "none"]],
  ["sin_correo", ["Sin correo", "none"]],
]);

export function statusLabel(value) {
  return (BADGES.get(value) ?? ["Sin datos", "none"])[0];
}

// kind: "declaration" (declarations and obligations) or "email".
export function statusBadge(value, kind = "declaration") {
  const [text, tone] = BADGES.get(value) ?? ["Sin datos", "none"];
  return `<span class="status status-${tone}" data-status-kind="${kind === "email" ? "email" : "declaration"}">${text}</span>`;
}
