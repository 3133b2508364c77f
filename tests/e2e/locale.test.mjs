// The web view speaks the page's language: date and time fields, which take
// their format from it and not from the page, read as in es-MX even on a
// machine whose own locale is another (the tests run under C.UTF-8).
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { QUELVAR } from "./lib/processes.mjs";
import { Driver, waitFor } from "./lib/webdriver.mjs";

let driver;

before(async () => {
  driver = await Driver.start();
});

after(async () => {
  await driver?.stop();
});

describe("web view language", () => {
  it("is es-MX whatever the machine's locale", async () => {
    const session = await driver.newSession(QUELVAR, ["--automation"]);
    try {
      await waitFor("the page", async () => (await session.execute("return document.readyState")) === "complete");
      const seen = await session.execute(
        "return [navigator.language, new Intl.DateTimeFormat().resolvedOptions().locale," +
          " new Date(2026, 2, 5).toLocaleDateString()]",
      );
      assert.deepEqual(seen, ["es-MX", "es-MX", "5/3/2026"]);
    } finally {
      await session.closeWindow().catch(() => {});
      await session.end();
    }
  });
});
