// The named operations through which the views reach each other: each is
// provided by the real page, and a name nobody provides fails instead of
// quietly answering nothing.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage } from "./support/harness.mjs";
import { answerBackground, signInWithProbe } from "./support/probe-page.mjs";

test("every named operation is provided once the page has loaded", async (t) => {
  const { page, assertClean } = await signInWithProbe(t, { probe: "operations-probe.js", setup: answerBackground });
  assert.deepEqual(await page.evaluate(() => window.__unprovided()), []);
  assertClean();
});

test("a name nobody provides is an error for call, start and reload, and only named operations can be provided", async (t) => {
  const { page, origin } = await openPage(t, { load: false });
  await page.goto(`${origin}/blank`);
  const logged = [];
  page.on("console", (message) => {
    if (message.type() === "error") logged.push(message.text());
  });
  const result = await page.evaluate(async () => {
    const { OP } = await import("/src/js/operations.js");
    const registry = await import("/src/js/registry.js");
    const failure = (fn) => {
      try {
        fn();
        return null;
      } catch (err) {
        return err.message;
      }
    };
    const before = {
      call: failure(() => registry.call(OP.loadClients)),
      reload: await registry.reload(OP.loadClients, () => true, OP.loadDashboard),
      unnamed: failure(() => registry.provide("loadEverything", () => {})),
    };
    registry.start(OP.loadInformatives);
    registry.provide(OP.loadClients, (...args) => ["listed", ...args]);
    registry.provide(OP.loadDashboard, async () => false);
    return {
      ...before,
      called: registry.call(OP.loadClients, 2026, 3),
      reloadAfter: await registry.reload(OP.loadClients, OP.loadDashboard),
      twice: failure(() => registry.provide(OP.loadClients, () => {})),
    };
  });
  assert.deepEqual(result, {
    call: "operation loadClients is not provided",
    reload: [false, true, false],
    unnamed: "operation loadEverything is not named in operations.js",
    called: ["listed", 2026, 3],
    reloadAfter: [true, false],
    twice: "operation loadClients provided twice",
  });
  assert.ok(
    logged.some((text) => text.includes("operation loadInformatives is not provided")),
    `start logs the missing operation: ${JSON.stringify(logged)}`,
  );
});
