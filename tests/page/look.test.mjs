// What a new user sees first in the program's 800×600 window: the whole
// sign-in form.
import assert from "node:assert/strict";
import { test } from "node:test";
import { discovered, health, openPage, standardStart } from "./support/harness.mjs";

const A = discovered("Despacho", "192.168.1.20", 8766);
const RECORD_A = '{"serverName":"Despacho","ipFallback":"192.168.1.20","apiPort":8766}';

// Every control of the shown form, where it lies, and whether the screen scrolls.
function formPlacement(page) {
  return page.evaluate(() => {
    const box = (id) => document.getElementById(id).getBoundingClientRect();
    const controls = [...document.querySelectorAll("#authentication-form :is(input, button)")].filter((el) => el.getClientRects().length);
    return {
      outOfView: controls
        .map((el) => [el.id, el.getBoundingClientRect()])
        .filter(([, b]) => b.top < -1 || b.bottom > innerHeight + 1)
        .map(([id, b]) => `${id} at ${Math.round(b.top)}–${Math.round(b.bottom)}`),
      controls: controls.length,
      scrolls: document.documentElement.scrollHeight > innerHeight,
      beside: box("authentication-card").left >= box("server-selection-title").right,
      boxWidth: document.querySelector(".connection-box").getBoundingClientRect().width,
    };
  });
}

test("on first start the whole sign-in or registration form is in view, in a short window and a tall one", async (t) => {
  const cases = [
    // label, viewport, setup required, discovery still running, cards side by side
    ["800×600, sign-in", [800, 600], false, false, true],
    ["800×600, registration", [800, 600], true, false, true],
    ["800×600, sign-in while discovery still runs", [800, 600], false, true, true],
    ["1024×768, registration", [1024, 768], true, false, true],
    ["1366×768, registration while discovery still runs", [1366, 768], true, true, true],
    ["1280×1024, registration: the cards one below the other", [1280, 1024], true, false, false],
  ];
  for (const [label, [width, height], setupRequired, searching, beside] of cases) {
    await t.test(label, async (t) => {
      const { page, assertClean } = await openPage(t, {
        viewport: { width, height },
        // A saved server is checked while discovery runs and shows its line.
        storage: searching ? { "quelvar.connection": RECORD_A } : undefined,
        setup(b) {
          standardStart(b, { servers: [A] });
          if (searching) b.defer("discover_servers");
          b.answer("check_backend", health("Despacho"));
          b.answer("get_auth_status", { setupRequired });
        },
      });
      await page.locator("#authentication-form").waitFor({ state: "visible" });
      if (searching) await page.locator("#connection-result", { hasText: "Actualizando servidores" }).waitFor();
      else await page.locator("#discover-server:not([disabled])").waitFor();
      const placed = await formPlacement(page);
      assert.deepEqual(placed.outOfView, [], "controls below or above the window");
      assert.equal(placed.controls, setupRequired ? 4 : 3);
      assert.equal(placed.scrolls, false, "the screen scrolls");
      assert.equal(placed.beside, beside, "the sign-in card beside the server card");
      // A tall window keeps the screen's own width for the stacked cards.
      if (!beside) assert.equal(placed.boxWidth, 680);
      assertClean();
    });
  }
});
