// The program started as a person starts it: its window, several instances,
// and the end of the process when the window closes.
import assert from "node:assert/strict";
import { describe, it } from "node:test";

import { execFileSync } from "node:child_process";

import { closeWindowOf, startBackend, startProgram, waitForWindow, windowGeometry } from "./lib/processes.mjs";
import { freePort, waitFor } from "./lib/webdriver.mjs";
import { routes } from "./routes.mjs";

describe("program window", () => {
  it("opens at 800 × 600 titled Quelvar, and two instances run side by side", async () => {
    const first = startProgram();
    const second = startProgram();
    try {
      // A window that never comes says what became of its process.
      const shown = (program) =>
        waitForWindow(program.child.pid).catch((error) => {
          const { exitCode, signalCode } = program.child;
          error.message += `; the process: ${exitCode === null && signalCode === null ? "still running" : `ended (${exitCode ?? signalCode})`}; its errors: ${program.stderr().slice(-2000) || "none"}`;
          throw error;
        });
      const [a, b] = await Promise.all([shown(first), shown(second)]);
      assert.notEqual(a, b);
      const geometry = await windowGeometry(a);
      assert.equal(geometry.WIDTH, 800);
      assert.equal(geometry.HEIGHT, 600);
      // The window carries the embedded icons (GDK leaves the 256-pixel one out
      // of the X11 property when the request would grow too large).
      const icons = execFileSync("xprop", ["-id", a, "_NET_WM_ICON"]).toString();
      const sizes = [...icons.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => Number(m[1]));
      for (const size of [16, 24, 32, 48, 64]) assert.ok(sizes.includes(size), `no ${size}-pixel icon in ${sizes}`);
      await closeWindowOf(first.child.pid);
      await closeWindowOf(second.child.pid);
      assert.deepEqual(await first.exited.then((e) => [e.code, e.signal]), [0, null]);
      assert.deepEqual(await second.exited.then((e) => [e.code, e.signal]), [0, null]);
    } finally {
      first.child.kill();
      second.child.kill();
    }
  });

  it("closing the window while a command waits on the backend ends the process at once with code 0", async () => {
    const port = await freePort();
    // The start-up health check never gets its answer within the test.
    const backend = await startBackend(routes(port, { setupRequired: false, healthDelay: 120000 }), { port, discovery: true });
    const program = startProgram();
    try {
      await waitForWindow(program.child.pid);
      await waitFor("the health check in flight", () => backend.count("GET", "/api/health") >= 1);
      await closeWindowOf(program.child.pid);
      // Timed from the close request's delivery; a process that waits for
      // the health check's answer would take two minutes, and a busy
      // machine's teardown a few seconds.
      const closedAt = Date.now();
      const end = await program.exited;
      assert.deepEqual([end.code, end.signal], [0, null], program.stderr());
      assert.ok(end.at - closedAt < 10000, `the process took ${end.at - closedAt} ms to end`);
    } finally {
      program.child.kill();
      await backend.stop();
    }
  });
});
