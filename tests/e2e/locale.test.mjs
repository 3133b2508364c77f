// The web view speaks the page's language: date and time fields, which take
// their format from it and not from the page, read as in es-MX even on a
// machine whose own locale is another (the tests run under C.UTF-8); and the
// notices of the client form's own checks are the program's, in Spanish.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { QUELVAR, startBackend } from "./lib/processes.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";
import { routes } from "./routes.mjs";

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

  it("the client form's own checks speak Spanish", async () => {
    const port = await freePort();
    const backend = await startBackend(routes(port, { setupRequired: false }), { port, discovery: true });
    const session = await driver.newSession(QUELVAR, ["--automation"]);
    try {
      await waitFor("the sign-in form", () => session.visible("authentication-form"), { timeout: 60000 });
      await session.type("#authentication-username", "admin");
      await session.type("#authentication-password", "secreto1");
      await session.click("#authentication-submit");
      await waitFor("the shell", () => session.visible("dashboard-screen"), { timeout: 60000 });
      await session.click('[data-dashboard-view="contribuyentes"]');
      await session.click("#new-client-button");
      await waitFor("the client form", () => session.visible("new-client-panel"));
      // The notice the check shows is that of the field it sends the focus to.
      const shown = () => session.execute("return [document.activeElement.id, document.activeElement.validationMessage]");
      // Enter on the save button, as from the keyboard: a click aimed at it
      // may land beside it while the form still grows with its catalogs'
      // answers (here a failure told above the button), which is not what
      // this test is about.
      const save = async () => {
        await session.execute("document.getElementById('save-client-button').focus(); return null;");
        await session.pressKeys("\uE007");
      };
      await save();
      assert.deepEqual(await shown(), ["client-name", "Completa este campo."]);
      await session.type("#client-name", "Comercial Norte");
      await session.type("#client-rfc", "CNOA010101AB1");
      await session.type("#client-email", "norte");
      await save();
      assert.deepEqual(await shown(), ["client-email", "Captura un correo electrónico válido, por ejemplo nombre@dominio.com."]);
    } finally {
      await session.execute("localStorage.clear(); return null;").catch(() => {});
      await session.closeWindow().catch(() => {});
      await session.end();
      await backend.stop();
    }
  });
});
