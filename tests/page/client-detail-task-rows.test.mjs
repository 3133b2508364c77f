// The task rows of the client detail: a failed completion or reopening
// shows the task's real state again.
import assert from "node:assert/strict";
import { test } from "node:test";
import { clientRow, clientsReply, detailReply, openClients, task as pendingTask } from "./support/clients-fixture.mjs";

// A task of the client the detail shows.
function task(id, fields = {}) {
  return pendingTask(id, { createdAt: "2026-03-01T10:00:00Z", clientId: 7, clientName: "Comercial Norte", ...fields });
}

test("a failed completion or reopening in the client detail sets the box back to the task's state", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      b.answer("get_client_detail", detailReply({ tasks: [task(5), task(6, { status: "completada" })] }));
      b.fail("update_pending_task_status", "El estado del pendiente respondió con HTTP 409 Conflict");
    },
  });
  await page.click('tr[data-client-id="7"]');
  await page.locator('#client-detail-tasks [data-pending-task-id="6"]').first().waitFor();
  const cases = [
    // [task, checked before]
    ["5", false],
    ["6", true],
  ];
  for (const [id, checked] of cases) {
    const selector = `#client-detail-tasks .pending-task-toggle[data-pending-task-id="${id}"]`;
    const details = bridge.named("get_client_detail").length;
    await page.click(selector);
    await bridge.waitForCall("update_pending_task_status", cases.findIndex(([i]) => i === id) + 1);
    await page.locator("#toast", { hasText: "HTTP 409 Conflict" }).waitFor();
    await page.waitForFunction((s) => !document.querySelector(s).disabled, selector);
    assert.equal(await page.locator(selector).isChecked(), checked, `task ${id}`);
    assert.equal(bridge.named("get_client_detail").length, details, "no reload after a failure");
  }
  assertClean();
});

test("a completion waiting in the client detail still shows, waiting, when another task's answer draws the detail anew, and its failure brings the box back", async (t) => {
  const { page, bridge, assertClean } = await openClients(t, {
    list: clientsReply({ active: [clientRow(7, "Comercial Norte")] }),
    setup(b) {
      // Each answer tells of task 6 anew: the detail is drawn anew (one that
      // brings nothing new is left as it is).
      let answers = 0;
      b.on("get_client_detail", () => detailReply({ tasks: [task(5), task(6, { description: `Tarea 6 (${++answers})` })] }));
    },
  });
  const box = (id) => `#client-detail-tasks .pending-task-toggle[data-pending-task-id="${id}"]`;
  // Waiting: taken from use (disabled, or aria-disabled where it keeps the focus).
  const boxState = (id) => page.locator(box(id)).evaluate((input) => [input.checked, input.disabled || input.getAttribute("aria-disabled") === "true"]);
  await page.click('tr[data-client-id="7"]');
  await page.locator(box(6)).waitFor();
  const changes = bridge.hold("update_pending_task_status");
  await page.click(box(5));
  const mine = await changes.next();
  await page.click(box(6));
  await page.evaluate((s) => (window.__drawnBefore = document.querySelector(s)), box(5));
  (await changes.next()).answer(null);
  await page.locator("#toast", { hasText: "Pendiente completado." }).waitFor({ state: "attached" });
  await page.waitForFunction(() => !window.__drawnBefore.isConnected);
  assert.deepEqual(await boxState(5), [true, true], "drawn anew, the box still waits");

  mine.fail("El servidor no respondió");
  await page.locator("#toast", { hasText: "El servidor no respondió" }).waitFor({ state: "attached" });
  assert.deepEqual(await boxState(5), [false, false], "after the failure");
  assertClean();
});
