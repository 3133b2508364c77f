// The shared task row and its actions, in every form the views draw them.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BASE_URL, openClients, task as pendingTask } from "./support/clients-fixture.mjs";

function task(id, fields = {}) {
  return pendingTask(id, { createdAt: "2026-03-01T10:00:00Z", ...fields });
}

// Draws the tasks into a fresh container and wires them; reloads are counted.
function drawTasks(page, tasks, archived) {
  return page.evaluate(
    ([list, archivedForm]) => {
      const { taskRow, wireTaskRows } = window.__quelvarTest.tasks;
      document.getElementById("probe-tasks")?.remove();
      const box = document.createElement("div");
      box.id = "probe-tasks";
      box.innerHTML = list.map((t) => taskRow(t, archivedForm)).join("");
      document.body.append(box);
      window.__reloads = 0;
      wireTaskRows(box, async () => {
        window.__reloads++;
      });
    },
    [tasks, archived],
  );
}

function rows(page) {
  return page.locator("#probe-tasks .pending-task-row").evaluateAll((items) =>
    items.map((row) => ({
      completed: row.classList.contains("is-completed"),
      check: [row.querySelector(".pending-task-check").title, row.querySelector(".pending-task-toggle").checked, row.querySelector(".pending-task-toggle").disabled],
      text: [".pending-task-client-name", ".pending-task-description", ".pending-task-date"].map((s) => row.querySelector(s).textContent),
      buttons: [...row.querySelectorAll("button")].map((b) => [b.className, b.textContent, b.getAttribute("aria-label"), b.title]),
    })),
  );
}

test("task rows in open and archived form, and deleting an archived task", async (t) => {
  const confirms = [];
  let accept = false;
  const { page, bridge, assertClean } = await openClients(t, {
    view: "pendientes",
    setup(b) {
      b.answer("delete_archived_pending_task", task(12, { archived: true }));
    },
  });
  page.on("dialog", (dialog) => {
    confirms.push(dialog.message());
    accept ? dialog.accept() : dialog.dismiss();
  });

  await drawTasks(page, [
    { id: 1, description: "Llamar & <confirmar>", status: "pendiente", archived: false, scheduled_date: "2026-04-02", client_name: "Norte" },
    task(2, { status: "completada", scheduledDate: "fecha rara", clientName: "Sur" }),
  ], false);
  assert.deepEqual(await rows(page), [
    {
      completed: false,
      check: ["Marcar como completada", false, false],
      text: ["Norte", "Llamar & <confirmar>", "02 de abril de 2026"],
      buttons: [],
    },
    {
      completed: true,
      check: ["Marcar como pendiente", true, false],
      text: ["Sur", "Tarea 2", "fecha rara"],
      buttons: [["secondary-action pending-task-archive", "Archivar", "Archivar: Tarea 2", ""]],
    },
  ]);

  await drawTasks(page, [task(12, { status: "completada", archived: true, description: "<i>Vieja</i>" })], true);
  assert.deepEqual(await rows(page), [
    {
      completed: true,
      check: ["Marcar como pendiente", true, true],
      text: ["Tarea general", "<i>Vieja</i>", "Sin fecha"],
      buttons: [["icon-button pending-task-delete", "🗑", "Eliminar tarea archivada: <i>Vieja</i>", "Eliminar tarea archivada"]],
    },
  ]);
  await page.click(".pending-task-delete");
  assert.deepEqual(confirms, ["¿Eliminar definitivamente <i>Vieja</i>?"]);
  assert.equal(bridge.named("delete_archived_pending_task").length, 0, "declined: nothing sent");

  accept = true;
  await page.click(".pending-task-delete");
  assert.deepEqual((await bridge.waitForCall("delete_archived_pending_task")).args, { url: BASE_URL, taskId: 12 });
  await page.locator("#toast", { hasText: "Pendiente eliminado." }).waitFor();
  await page.waitForFunction(() => window.__reloads === 1);

  bridge.fail("delete_archived_pending_task", "La eliminación respondió con HTTP 404 Not Found");
  await page.click(".pending-task-delete");
  await page.locator("#toast", { hasText: "La eliminación respondió con HTTP 404 Not Found" }).waitFor();
  assert.equal(await page.evaluate(() => window.__reloads), 1, "no reload after a failure");
  assert.equal(await page.locator(".pending-task-delete").isDisabled(), false);
  assertClean();
});
