// The texts and orderings of the Usuarios and Sistema tabs that need no
// document; they run in node itself.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clientsInNameOrder as assignableClients } from "../../src/ui/page/js/client-order.js";
import { accessSummary, clientOptionText, deleteQuestion } from "../../src/ui/page/js/views/configuracion/config-usuarios-rules.js";
import { enabledYearsText, enableQuestion, exerciseOptionText } from "../../src/ui/page/js/views/configuracion/config-sistema-text.js";

test("users, their clients and the exercise texts", () => {
  assert.equal(accessSummary({ role: "usuario", clientIds: [4, 5, 6] }), "3 contribuyente(s)");
  assert.equal(accessSummary({ role: "usuario", clientIds: null }), "0 contribuyente(s)");
  assert.equal(accessSummary({ role: "administrador", clientIds: [] }), "Acceso total");
  assert.equal(
    deleteQuestion({ role: "administrador", username: "ana" }),
    '¿Eliminar al administrador "ana"? También se quitarán sus contribuyentes asignados y no podrá iniciar sesión.',
  );
  assert.equal(clientOptionText({ client_name: "Norte", rfc: "NOR010101AB1" }), "Norte · NOR010101AB1");
  assert.equal(clientOptionText({ client_name: "Sur", rfc: null }), "Sur");
  // es-MX collation: accents and case do not push a name to the end.
  const clients = assignableClients({
    active: [{ id: 1, client_name: "Zapata" }, { id: 2, client_name: "Ávila" }],
    inactive: [{ id: 3, client_name: "beltrán" }, { id: 4, client_name: "Ñandú" }, { id: 5, client_name: "Nuñez" }],
  });
  assert.deepEqual(clients.map((c) => c.id), [2, 3, 5, 4, 1]);
  assert.deepEqual(assignableClients({ active: [{ id: 9, client_name: "Único" }] }).map((c) => c.id), [9]);
  assert.deepEqual(assignableClients(null), []);

  assert.equal(exerciseOptionText({ year: 2027, kind: "siguiente" }), "2027 — siguiente");
  assert.equal(exerciseOptionText({ year: 2025, kind: "anterior" }), "2025 — anterior inmediato");
  assert.equal(exerciseOptionText({ year: 2024, kind: "otro" }), "2024 — anterior inmediato");
  assert.equal(enabledYearsText([2025, 2026]), "Ejercicios disponibles: 2025, 2026.");
  assert.equal(enabledYearsText([]), "Ejercicios disponibles: —");
  assert.equal(enableQuestion({ year: 2027, requires_rescan: false }), "¿Deseas habilitar el ejercicio 2027?");
  assert.equal(
    enableQuestion({ year: 2025, requires_rescan: true }),
    "¿Deseas habilitar el ejercicio 2025? Puede requerir revisar nuevamente los archivos del ejercicio anterior.",
  );
});

test("a long client list is in exactly the es-MX collation's order", () => {
  const stems = ["Ábaco", "abaco", "Zeta", "Ñandú", "Nube", "Nuñez", "Café & Té", "Cafe", "Ómnibus", "Oso", "José Pérez", "Jose Perez", "1 Uno", "_Raro", "Éxito"];
  const rows = Array.from({ length: 3000 }, (_, i) => ({ id: i, client_name: `${stems[(i * 7) % stems.length]} ${(i * 7919) % 3000}` }));
  const collator = new Intl.Collator("es-MX");
  const expected = [...rows].sort((a, b) => collator.compare(a.client_name, b.client_name)).map((c) => c.id);
  const half = rows.length / 2;
  assert.deepEqual(assignableClients({ active: rows.slice(0, half), inactive: rows.slice(half) }).map((c) => c.id), expected);
});
