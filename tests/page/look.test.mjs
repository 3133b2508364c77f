// What a new user sees first in the program's 800×600 window: the whole
// sign-in form, file choosers in the page's language, fields that show
// whether they can be edited, and controls in the palette's colours.
import assert from "node:assert/strict";
import { test } from "node:test";
import { emailConfiguration, imageBytes, openConfiguration } from "./support/config-cuentas-fixture.mjs";
import { discovered, health, openPage, standardStart } from "./support/harness.mjs";
import { showConfigurationPanel } from "./support/screens.mjs";

const A = discovered("Despacho", "192.168.1.20", 8766);
const RECORD_A = '{"serverName":"Despacho","ipFallback":"192.168.1.20","apiPort":8766}';
const NO_FILE = "Ningún archivo seleccionado.";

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

// Whether the element draws anything: a hidden input, or one clipped to a
// pixel, shows none of the web view's own file control.
function drawn(page, selector) {
  return page.locator(selector).evaluate((el) => {
    const box = el.getBoundingClientRect();
    return el.getClientRects().length > 0 && box.width > 1 && box.height > 1;
  });
}

test("every file input is chosen through a Spanish button of the page that opens its chooser", async (t) => {
  const pickers = [
    // panel, button, its text, file input
    ["correo-panel", "#email-signature-image-choose", "Seleccionar imagen", "email-signature-image-input"],
    ["datos-panel", "#select-client-import", "Seleccionar Excel", "client-import-file"],
    ["datos-panel", "#select-backup", "Importar migración JSON", "backup-file"],
    ["diseno-panel", "#select-custom-logo", "Examinar", "custom-logo-input"],
  ];
  const { page, assertClean } = await openPage(t, { viewport: { width: 800, height: 600 }, setup: (b) => standardStart(b) });
  await page.locator("#discover-server:not([disabled])").waitFor();
  const inputs = await page.evaluate(() => [...document.querySelectorAll('input[type="file"]')].map((el) => el.id).sort());
  assert.deepEqual(inputs, pickers.map(([, , , input]) => input).sort(), "a file input without its button");
  for (const [panel, button, text, input] of pickers) {
    await showConfigurationPanel(page, panel);
    assert.equal(await drawn(page, `#${input}`), false, `${input} draws the web view's control`);
    assert.equal((await page.locator(button).textContent()).trim(), text);
    const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click(button)]);
    assert.equal(await chooser.element().evaluate((el) => el.id), input, `${button} opens the chooser of ${input}`);
  }
  assertClean();
});

test("signature image: the chooser is named, reached by keyboard, and names the chosen file until the view lets it go", async (t) => {
  const { page, bridge, assertClean } = await openConfiguration(t, {
    tab: "correo-panel",
    viewport: { width: 800, height: 600 },
    setup: (b) => b.answer("get_email_configuration", emailConfiguration()),
  });
  await page.locator("#email-configuration-status:not(:empty)").waitFor();
  const chooserButton = page.getByRole("button", { name: "Imagen de la firma (opcional) Seleccionar imagen", exact: true });
  assert.equal(await chooserButton.count(), 1);
  const fileName = () => page.locator("#email-signature-image-file-name").textContent();
  assert.equal(await fileName(), NO_FILE);

  // From the field before it, Tab reaches the button, which shows its focus
  // ring, and Enter opens the chooser. The chooser is awaited from here: the
  // interception it needs is set up asynchronously, and a busy machine could
  // let the key in before it.
  const chosen = page.waitForEvent("filechooser");
  await page.focus("#email-message-template");
  await page.keyboard.press("Tab");
  const focus = await page.evaluate(() => {
    const el = document.activeElement;
    return { id: el.id, visible: el.matches(":focus-visible"), outline: getComputedStyle(el).outlineStyle };
  });
  assert.equal(focus.id, "email-signature-image-choose");
  assert.equal(focus.visible, true);
  assert.notEqual(focus.outline, "none", "no focus ring");
  const image = await imageBytes(page, 300, 90);
  await page.keyboard.press("Enter");
  const chooser = await chosen;
  await chooser.setFiles({ name: "firma.png", mimeType: "image/png", buffer: image });
  // The view heard the change as before.
  await page.locator("#email-signature-image-status", { hasText: "Imagen seleccionada: firma.png" }).waitFor();
  assert.equal(await fileName(), "firma.png");

  // Each way the view lets the file go empties the input: the name goes too.
  await page.click("#email-signature-image-remove");
  assert.equal(await fileName(), NO_FILE, "after Quitar imagen");
  await page.setInputFiles("#email-signature-image-input", { name: "firma.gif", mimeType: "image/gif", buffer: Buffer.from("GIF89a") });
  await page.locator("#email-configuration-error", { hasText: "La imagen de firma debe ser PNG o JPG." }).waitFor();
  assert.equal(await fileName(), NO_FILE, "after a refused file");
  await page.setInputFiles("#email-signature-image-input", { name: "firma.png", mimeType: "image/png", buffer: image });
  await page.locator("#email-signature-image-status", { hasText: "Imagen seleccionada: firma.png" }).waitFor();
  assert.equal(await fileName(), "firma.png");
  bridge.answer("save_email_configuration", emailConfiguration({ signatureImageConfigured: true }));
  await page.click("#save-email-configuration");
  await page.locator("#toast", { hasText: "Configuración de correo guardada." }).waitFor();
  assert.equal(await fileName(), NO_FILE, "after the save that sent it");
  assertClean();
});

// The palette's colours as the page resolves them, and the look of a field.
function fieldLooks(page, ids) {
  return page.evaluate((ids) => {
    const colour = (value) => {
      const probe = document.body.appendChild(document.createElement("span"));
      probe.style.color = value;
      const resolved = getComputedStyle(probe).color;
      probe.remove();
      return resolved;
    };
    const looks = {};
    for (const id of ids) {
      const style = getComputedStyle(document.getElementById(id));
      looks[id] = {
        background: style.backgroundColor,
        color: style.color,
        border: style.borderTopStyle,
        cursor: style.cursor,
        opacity: style.opacity,
      };
    }
    return { ink: colour("var(--ink)"), tealStrong: colour("var(--teal-strong)"), looks };
  }, ids);
}

test("a disabled field looks unavailable and a read-only one looks like a shown value, in every palette", async (t) => {
  for (const palette of ["cafe", "verde", "rojo"]) {
    await t.test(palette, async (t) => {
      const { page, assertClean } = await openPage(t, { storage: { "quelvar-theme": palette }, setup: (b) => standardStart(b) });
      await page.locator("#discover-server:not([disabled])").waitFor();
      await showConfigurationPanel(page, "datos-panel");
      // As the document has them before sign-in: the working folder disabled
      // (until an administrator signs in), the detected share read-only.
      await page.evaluate(() => {
        document.getElementById("database-backup-section").hidden = false;
        document.getElementById("database-backup-daily-time").disabled = true;
      });
      const { ink, looks } = await fieldLooks(page, [
        "database-backup-primary-folder",
        "scan-local-path",
        "database-backup-daily-time",
        "scan-shared-path",
      ]);
      const editable = looks["database-backup-primary-folder"];
      for (const id of ["scan-local-path", "database-backup-daily-time"]) {
        const disabled = looks[id];
        assert.notEqual(disabled.background, editable.background, `${id}: the background of an editable field`);
        assert.ok(disabled.color !== ink || Number(disabled.opacity) < 1, `${id}: text as strong as an editable field's`);
        assert.equal(disabled.cursor, "not-allowed", id);
      }
      const shown = looks["scan-shared-path"];
      assert.equal(shown.color, ink, "a read-only value is fully readable");
      assert.equal(shown.opacity, "1");
      assert.notEqual(shown.background, looks["scan-local-path"].background, "read-only looks disabled");
      assert.notEqual(shown.cursor, "not-allowed");
      assert.ok(shown.background !== editable.background || shown.border !== editable.border, "read-only looks editable");
      assertClean();
    });
  }
});

test("the detected share's hint is shown whole at the usual window sizes", async (t) => {
  for (const [width, height] of [[800, 600], [1024, 768], [1366, 768]]) {
    await t.test(`${width}×${height}`, async (t) => {
      const { page, assertClean } = await openPage(t, { viewport: { width, height }, setup: (b) => standardStart(b) });
      await page.locator("#discover-server:not([disabled])").waitFor();
      await showConfigurationPanel(page, "datos-panel");
      // The hint's own text as the field's value: it overflows where the hint would be cut.
      const fits = await page.locator("#scan-shared-path").evaluate((el) => {
        el.value = el.placeholder;
        return { wide: el.scrollWidth <= el.clientWidth, high: el.scrollHeight <= el.clientHeight };
      });
      assert.deepEqual(fits, { wide: true, high: true });
      assertClean();
    });
  }
});

test("radio buttons and check boxes take the palette's colour, not the system's", async (t) => {
  for (const palette of ["cafe", "verde", "rojo"]) {
    await t.test(palette, async (t) => {
      const { page, assertClean } = await openPage(t, { storage: { "quelvar-theme": palette }, setup: (b) => standardStart(b) });
      await page.locator("#discover-server:not([disabled])").waitFor();
      const { tealStrong, accents } = await page.evaluate(() => {
        const probe = document.body.appendChild(document.createElement("span"));
        probe.style.color = "var(--teal-strong)";
        const controls = [...document.querySelectorAll('input[name="client-theme"]'), document.getElementById("database-backup-automated-enabled")];
        return { tealStrong: getComputedStyle(probe).color, accents: controls.map((el) => getComputedStyle(el).accentColor) };
      });
      assert.deepEqual(accents, [tealStrong, tealStrong, tealStrong, tealStrong]);
      assertClean();
    });
  }
});

test("at 800×600 a long unbroken message keeps the Datos cards inside the window", async (t) => {
  const { page, assertClean } = await openPage(t, { viewport: { width: 800, height: 600 }, setup: (b) => standardStart(b) });
  await page.locator("#discover-server:not([disabled])").waitFor();
  await showConfigurationPanel(page, "datos-panel");
  const overflow = await page.evaluate(() => {
    const line = document.getElementById("scan-configuration-warning");
    line.textContent =
      "La respuesta no es válida. Cuerpo recibido: " +
      '{"configuration":{"configured":true,"localPath":"E:\\\\Declaraciones","markers":["PAGADA"],"sharedPath":null,"sharedResource":false,"warning":null}}';
    line.hidden = false;
    const panel = document.getElementById("datos-panel").getBoundingClientRect();
    const card = line.closest(".configuration-card").getBoundingClientRect();
    return { card: card.right > panel.right + 1, page: document.documentElement.scrollWidth > innerWidth };
  });
  assert.deepEqual(overflow, { card: false, page: false });
  assertClean();
});
