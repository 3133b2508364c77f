// What the Principal view counts, orders and picks, and the client
// suggestions of the task form: plain functions, run in Node.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  chooseSelectedDay,
  completePending,
  dashboardTaskEntries,
  dayAgenda,
  dayCounts,
  exerciseYears,
  monthLayout,
  pendingClientCount,
} from "../../src/ui/page/js/views/principal/principal-model.js";
import { clientIndex, matchingClients, moveHighlight, resolveName } from "../../src/ui/page/js/views/pendientes/pendientes-suggestions.js";
import { task } from "./support/clients-fixture.mjs";

function entry(date, kind, status, clientId = "1", clientName = `Cliente ${clientId}`, description = "") {
  return { date, client_id: clientId, client_name: clientName, kind, description, status, client_status: "" };
}

test("month layout: Monday-first blank cells and the month's length", () => {
  const cases = [
    // [year, month, blanks, days]
    [2026, 2, 6, 28], // 1 February 2026 is a Sunday
    [2026, 6, 0, 30], // 1 June 2026 is a Monday
    [2026, 3, 6, 31], // a Sunday again
    [2026, 1, 3, 31], // a Thursday
    [2024, 2, 3, 29], // leap year
    [2100, 2, 0, 28], // not a leap year
    [50, 1, 5, 31], // a two-digit year is not taken for 1950 (1 January 0050 is a Saturday)
  ];
  for (const [year, month, blanks, days] of cases) {
    assert.deepEqual(monthLayout(year, month), { blanks, days }, `${year}-${month}`);
  }
});

test("day counts: distinct clients per day, each pending task on its own, irrelevant entries left out", () => {
  const data = {
    calendar: [
      entry("2026-03-17", "obligacion", "pendiente", "1"),
      entry("2026-03-17", "obligacion", "presentada", "1"),
      entry("2026-03-17", "obligacion", "pendiente", "2"),
      entry("2026-03-17", "fiel", "vigente", "2"),
      entry("2026-03-17", "pendiente", "pendiente", "1"),
      entry("2026-03-17", "pendiente", "pendiente", "1"),
      entry("2026-03-18", "pendiente", "completada", "1"),
      entry("2026-03-18", "obligacion", "sin_generar", "3"),
      entry("2026-03-18", "otro", "pendiente", "3"),
      entry("2026-03-19", "fiel", "", "4"),
    ],
  };
  assert.deepEqual([...dayCounts(data)], [
    ["2026-03-17", 4],
    ["2026-03-19", 1],
  ]);
  assert.deepEqual([...dayCounts(null)], []);
  assert.equal(pendingClientCount(data), 2, "clients with a pending obligation, each once");
  assert.equal(pendingClientCount({ calendar: [entry("2026-03-01", "pendiente", "pendiente")] }), 0);
});

test("the selected day: kept inside the month, else today, the first day with something, today, the 1st", () => {
  const march = (calendar) => ({ year: 2026, month: 3, calendar });
  const busy = [entry("2026-03-20", "obligacion", "pendiente"), entry("2026-03-12", "fiel", "x")];
  const cases = [
    // [current, data, today, expected, why]
    ["2026-03-25", march(busy), "2026-03-10", "2026-03-25", "a choice inside the month stays"],
    ["2026-02-25", march(busy), "2026-03-20", "2026-03-20", "today has something"],
    [null, march(busy), "2026-03-10", "2026-03-12", "the earliest day with something"],
    [null, march([entry("2026-03-05", "pendiente", "completada")]), "2026-03-10", "2026-03-10", "only irrelevant entries: today"],
    [null, march([]), "2026-04-02", "2026-03-01", "today outside the month, nothing in it: the 1st"],
    [null, march(busy), "2026-04-02", "2026-03-12", "today outside the month: the earliest day"],
    [null, march([entry("2026-04-01", "obligacion", "pendiente")]), "2026-03-10", "2026-03-10", "another month's entry does not count"],
    [null, { year: 2026, month: 11, calendar: [] }, "2026-11-30", "2026-11-30", "two-digit month"],
  ];
  for (const [current, data, today, expected, why] of cases) {
    assert.equal(chooseSelectedDay(current, data, today), expected, why);
  }
});

test("day agenda: one item per client ordered by status then name, FIEL marks, tasks apart", () => {
  const day = "2026-03-17";
  const data = {
    calendar: [
      entry(day, "obligacion", "presentada", "1", "Zapata"),
      entry(day, "obligacion", "pendiente", "1", "Zapata"),
      entry(day, "obligacion", "presentada", "2", "Ámbar"),
      entry(day, "obligacion", "presentada", "3", "Beta"),
      entry(day, "fiel", "x", "3", "Beta"),
      entry(day, "fiel", "x", "4", "Águila"),
      entry(day, "obligacion", "sin_generar", "5", "Fuera"),
      entry(day, "pendiente", "pendiente", "6", "Con tarea", "Llamar"),
      entry(day, "pendiente", "completada", "7", "Hecha"),
      entry("2026-03-18", "obligacion", "pendiente", "8", "Otro día"),
    ],
  };
  const agenda = dayAgenda(data, day);
  assert.deepEqual(
    agenda.items.map((item) => [item.clientId, item.clientName, item.status, item.fielDue]),
    [
      ["1", "Zapata", "pendiente", false],
      ["2", "Ámbar", "presentada", false],
      ["3", "Beta", "presentada", true],
      ["4", "Águila", "fiel", true],
    ],
  );
  assert.deepEqual(agenda.tasks.map((t) => t.description), ["Llamar"]);
  assert.equal(agenda.empty, false);
  assert.equal(dayAgenda(data, "2026-03-19").empty, true);
  assert.equal(dayAgenda({ calendar: [entry(day, "obligacion", "otro")] }, day).empty, true, "only irrelevant entries");
});

test("open tasks complete the dashboard's pending list once, and the task list replaces in place", () => {
  const pending = [
    { id: "5", client_id: "9", client_name: "Norte", description: "Del tablero", scheduled_date: "2026-03-02", status: "pendiente", kind: "tarea" },
    { id: "6", client_id: null, client_name: "Tarea general", description: "Otra", scheduled_date: null, status: "pendiente", kind: "aviso" },
  ];
  const tasks = [
    task(5, { description: "Tarea 5 actualizada" }),
    task(6, { client_id: 3, client_name: "Sur", scheduled_date: "2026-03-04" }),
    task(7, { status: "completada" }),
    task(8, { archived: true }),
    task(9),
  ];
  assert.deepEqual(completePending(pending, tasks), [
    ...pending,
    { id: "6", client_id: "3", client_name: "Sur", description: "Tarea 6", scheduled_date: "2026-03-04", status: "pendiente", kind: "tarea" },
    { id: "9", client_id: null, client_name: "Tarea general", description: "Tarea 9", scheduled_date: null, status: "pendiente", kind: "tarea" },
  ]);
  assert.deepEqual(completePending(null, "no es una lista"), []);

  const data = { pending: [{ ...pending[0], id: "4", description: "Primera" }, pending[0], pending[1]] };
  assert.deepEqual(
    dashboardTaskEntries(data, tasks).map((e) => [e.id, e.description]),
    [
      ["4", "Primera"],
      ["5", "Tarea 5 actualizada"],
      ["6", "Tarea 6"],
      ["9", "Tarea 9"],
    ],
  );
  assert.deepEqual(dashboardTaskEntries(null, null), []);
});

test("exercise years: whole numbers, without repeats, ascending", () => {
  assert.deepEqual(exerciseYears([2026, 2024, 2025, 2024, "2023", null, 2022.5]), [2024, 2025, 2026]);
  assert.deepEqual(exerciseYears(undefined), []);
});

test("client suggestions: name order, only a name one client alone bears resolves, at most eight matches, highlight wraps", () => {
  const client = (id, name, extra = {}) => ({ id, client_name: name, rfc: null, active: true, ...extra });
  const reply = {
    active: [client(3, "Zeta"), client(1, "ámbar textil"), client(5, "Ámbar Textil")],
    inactive: [client(2, "Beta", { active: false })],
  };
  const { clients, byName } = clientIndex(reply);
  assert.deepEqual(clients.map((c) => c.id), [1, 5, 2, 3]);
  const resolutions = [
    ["  ÁMBAR TEXTIL ", ""], // a name two clients bear selects neither
    ["beta", "2"],
    ["bet", ""],
    ["", ""],
    ["   ", ""],
  ];
  for (const [typed, id] of resolutions) assert.equal(resolveName(byName, typed), id, JSON.stringify(typed));
  assert.equal(resolveName(clientIndex({ active: [client(4, "")] }).byName, " "), "", "a nameless client is never chosen by an empty field");

  const many = clientIndex({ active: Array.from({ length: 12 }, (_, i) => client(i + 1, `Cliente ${String(i + 1).padStart(2, "0")}`)) });
  assert.deepEqual(matchingClients(many, " CLIENTE ").map((c) => c.id), [1, 2, 3, 4, 5, 6, 7, 8]);
  assert.deepEqual(matchingClients(many, "te 1").map((c) => c.id), [10, 11, 12]);
  assert.deepEqual(matchingClients(many, " "), []);

  const moves = [
    // [current, count, delta, expected]
    [null, 3, 1, 0],
    [null, 3, -1, 2],
    [2, 3, 1, 0],
    [0, 3, -1, 2],
    [1, 3, 1, 2],
    [null, 0, 1, null],
  ];
  for (const [current, count, delta, expected] of moves) assert.equal(moveHighlight(current, count, delta), expected);
});
