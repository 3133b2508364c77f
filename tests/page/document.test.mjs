// The document's frame, its look (palettes, result lines, breakpoints) and
// the "Diseño" tab: palette and logo kept on this computer.
import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import path from "node:path";
import { test } from "node:test";
import { REPO_ROOT } from "./support/command-table.mjs";
import { openPage, standardStart } from "./support/harness.mjs";
import { showConfigurationPanel } from "./support/screens.mjs";

const LOGO_PATH = "/assets/logo-quelvar-D08iCe8i.png";
const LOGO_BOXES = ["connection-brand-mark", "brand-mark", "custom-logo-preview"];

async function started(t, options = {}) {
  const opened = await openPage(t, { setup: (b) => standardStart(b), ...options });
  await opened.page.locator("#discover-server:not([disabled])").waitFor();
  return opened;
}

async function logos(page) {
  return page.evaluate(async (boxes) => {
    const result = [];
    for (const id of boxes) {
      const images = [...document.getElementById(id).children];
      await Promise.all(images.map((img) => img.decode().catch(() => {})));
      result.push(images.map((img) => ({ tag: img.tagName, src: img.src, alt: img.alt, width: img.naturalWidth })));
    }
    return result;
  }, LOGO_BOXES);
}

async function design(page) {
  return page.evaluate(() => ({
    theme: document.documentElement.dataset.theme,
    checked: [...document.querySelectorAll('input[name="client-theme"]')].filter((r) => r.checked).map((r) => r.value),
    themeStatus: document.getElementById("theme-status").textContent,
    logoStatus: document.getElementById("custom-logo-status").textContent,
    removeShown: !document.getElementById("remove-custom-logo").hidden,
    ink: getComputedStyle(document.documentElement).getPropertyValue("--ink").trim(),
    tealStrong: getComputedStyle(document.documentElement).getPropertyValue("--teal-strong").trim(),
    canvas: getComputedStyle(document.documentElement).getPropertyValue("--canvas").trim(),
  }));
}

test("the document frame holds every screen, view, tab and dialog from the start", async (t) => {
  const { page, assertClean } = await started(t);
  // The document as served: views may move things around once they run.
  const frame = await page.evaluate(async () => {
    const document = new DOMParser().parseFromString(await (await fetch("./")).text(), "text/html");
    return {
    lang: document.documentElement.lang,
    title: document.title,
    viewport: document.querySelector('meta[name="viewport"]').content,
    script: [...document.scripts].map((s) => [s.type, s.getAttribute("src"), s.hasAttribute("crossorigin")]),
    style: [...document.querySelectorAll('link[rel="stylesheet"]')].map((l) => l.getAttribute("href")),
    icon: document.querySelector('link[rel="icon"]').getAttribute("href"),
    body: [...document.body.children].map((el) => [el.id, el.hidden]),
    views: [...document.querySelectorAll("main.main-content > section")].map((s) => [s.id, s.className, s.hidden]),
    nav: [...document.querySelectorAll("aside.sidebar [data-dashboard-view]")].map((b) => [b.dataset.dashboardView, b.textContent]),
    dialogs: ["obligation-period-dialog", "declaration-file-dialog", "email-compose-dialog", "email-oauth-dialog"].map(
      (id) => [id, document.getElementById(id)?.tagName, document.getElementById(id)?.closest("section.dashboard-view")?.id],
    ),
    modal: ["client-form-backdrop", "new-client-panel"].map((id) => [id, document.getElementById(id)?.hidden]),
    tabs: [...document.querySelectorAll(".configuration-tabs .configuration-tab")].map((b) => [
      b.textContent,
      b.dataset.configurationTab,
      b.id,
      b.getAttribute("aria-selected"),
    ]),
    // Each panel is labelled by its tab.
    panels: [...document.querySelectorAll("article.configuration-panel")].map((a) => [
      a.id,
      a.dataset.configurationPanel,
      a.hidden,
      document.getElementById(a.getAttribute("aria-labelledby"))?.textContent ?? null,
    ]),
    toast: [document.getElementById("toast").getAttribute("role"), document.getElementById("toast").getAttribute("aria-live")],
    scanBanner: document.getElementById("dashboard-scan-status").hidden,
    };
  });
  assert.deepEqual(frame, {
    lang: "es",
    title: "Quelvar",
    viewport: "width=device-width, initial-scale=1.0",
    script: [["module", "./assets/index-BR4eKhrH.js", true]],
    style: ["./assets/index-BPdvqDAO.css"],
    icon: "./assets/logo-quelvar-D08iCe8i.png",
    body: [
      ["connection-screen", false],
      ["dashboard-screen", true],
      ["toast", false],
    ],
    views: [
      ["view-principal", "dashboard-view is-visible", false],
      ["view-contribuyentes", "dashboard-view", true],
      ["view-informativas", "dashboard-view", true],
      ["view-iva-favor", "dashboard-view", true],
      ["view-pendientes", "dashboard-view", true],
      ["view-configuracion", "dashboard-view configuration-view", true],
    ],
    nav: [
      ["principal", "▦Principal"],
      ["contribuyentes", "◎Contribuyentes"],
      ["informativas", "▤Decl. informativas"],
      ["iva-favor", "$Saldos a favor de IVA"],
      ["pendientes", "◌Pendientes"],
      ["configuracion", "⚙Configuración"],
    ],
    dialogs: [
      ["obligation-period-dialog", "DIALOG", "view-contribuyentes"],
      ["declaration-file-dialog", "DIALOG", "view-contribuyentes"],
      ["email-compose-dialog", "DIALOG", "view-contribuyentes"],
      ["email-oauth-dialog", "DIALOG", "view-contribuyentes"],
    ],
    modal: [
      ["client-form-backdrop", true],
      ["new-client-panel", true],
    ],
    tabs: [
      ["Datos", "datos-panel", "datos-configuration-tab", "true"],
      ["Correo", "correo-panel", "email-configuration-tab", "false"],
      ["Diseño", "diseno-panel", "diseno-configuration-tab", "false"],
      ["Usuarios", "usuarios-panel", "usuarios-configuration-tab", "false"],
      ["Ejercicios y Sistema", "sistema-panel", "sistema-configuration-tab", "false"],
    ],
    panels: [
      ["datos-panel", "datos-panel", false, "Datos"],
      ["correo-panel", "correo-panel", true, "Correo"],
      ["diseno-panel", "diseno-panel", true, "Diseño"],
      ["usuarios-panel", "usuarios-panel", true, "Usuarios"],
      ["sistema-panel", "sistema-panel", true, "Ejercicios y Sistema"],
    ],
    toast: ["status", "polite"],
    scanBanner: true,
  });
  assertClean();
});

test("with empty storage: palette cafe and the default logo everywhere, nothing stored", async (t) => {
  const { page, storage, assertClean } = await started(t);
  assert.deepEqual(await design(page), {
    theme: "cafe",
    checked: ["cafe"],
    themeStatus: "Paleta seleccionada: cafe.",
    logoStatus: "Logo predeterminado de Quelvar activo.",
    removeShown: false,
    ink: "#343235",
    tealStrong: "#8c5b43",
    canvas: "#f4f2f1",
  });
  const origin = new URL(page.url()).origin;
  const expected = { tag: "IMG", src: origin + LOGO_PATH, alt: "Quelvar", width: 1254 };
  assert.deepEqual(await logos(page), [[expected], [expected], [expected]]);
  assert.equal("quelvar-theme" in (await storage()), false);
  assertClean();
});

test("choosing a palette applies, stores and survives a new start", async (t) => {
  const { page, storage, load, assertClean } = await started(t);
  const choose = (value) => page.locator(`input[name="client-theme"][value="${value}"]`).evaluate((r) => r.click());
  await choose("verde");
  assert.deepEqual(await design(page), {
    theme: "verde",
    checked: ["verde"],
    themeStatus: "Paleta seleccionada: verde.",
    logoStatus: "Logo predeterminado de Quelvar activo.",
    removeShown: false,
    ink: "#263b3e",
    tealStrong: "#147d78",
    canvas: "#edf6f3",
  });
  assert.equal((await storage())["quelvar-theme"], "verde");
  await choose("rojo");
  assert.equal((await storage())["quelvar-theme"], "rojo");
  await load();
  await page.locator("#discover-server:not([disabled])").waitFor();
  const after = await design(page);
  assert.deepEqual([after.theme, after.checked, after.themeStatus, after.tealStrong, after.canvas], [
    "rojo",
    ["rojo"],
    "Paleta seleccionada: rojo.",
    "#963b45",
    "#f8e8e8",
  ]);
  assertClean();
});

test("a stored palette that is no palette leaves the default in force and no radio checked", async (t) => {
  for (const [stored, theme, checked, status] of [
    ["azul", "azul", [], "Paleta seleccionada: azul."],
    ["", "cafe", ["cafe"], "Paleta seleccionada: cafe."],
  ]) {
    await t.test(JSON.stringify(stored), async (t) => {
      const { page, assertClean } = await started(t, { storage: { "quelvar-theme": stored } });
      const state = await design(page);
      assert.deepEqual([state.theme, state.checked, state.themeStatus, state.ink, state.tealStrong], [
        theme,
        checked,
        status,
        "#343235",
        "#8c5b43",
      ]);
      assertClean();
    });
  }
});

test("custom logo: type and size limits, storage, a new start, and removal", async (t) => {
  const logoBytes = await readFile(path.join(REPO_ROOT, "src/ui/page/logo-quelvar.png"));
  const { page, storage, load, assertClean } = await started(t);
  const origin = new URL(page.url()).origin;
  const pick = (name, mimeType, buffer) => page.setInputFiles("#custom-logo-input", { name, mimeType, buffer });
  const inputValue = () => page.inputValue("#custom-logo-input");

  // "Examinar" opens the file chooser.
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.locator("#select-custom-logo").evaluate((b) => b.click()),
  ]);
  assert.equal(chooser.element() !== null, true);

  const refusals = [
    ["animación.gif", "image/gif", Buffer.alloc(10), "Selecciona una imagen PNG, JPG o WEBP."],
    ["grande.png", "image/png", Buffer.alloc(2 * 1024 * 1024 + 1), "El logo no puede superar 2 MB."],
  ];
  for (const [name, type, bytes, message] of refusals) {
    await pick(name, type, bytes);
    await page.locator("#custom-logo-status", { hasText: message }).waitFor({ state: "attached" });
    assert.equal(await inputValue(), "");
    assert.equal((await storage())["quelvar.custom-logo"], undefined);
    assert.equal((await logos(page))[0][0].alt, "Quelvar");
  }

  // Exactly 2 MiB is accepted.
  const limit = Buffer.alloc(2 * 1024 * 1024);
  await pick("limite.webp", "image/webp", limit);
  await page.locator("#custom-logo-status", { hasText: "Logo personalizado activo en el menú lateral." }).waitFor({ state: "attached" });
  assert.equal((await storage())["quelvar.custom-logo"], `data:image/webp;base64,${limit.toString("base64")}`);

  await pick("despacho.png", "image/png", logoBytes);
  const dataUrl = `data:image/png;base64,${logoBytes.toString("base64")}`;
  await page.waitForFunction((url) => localStorage.getItem("quelvar.custom-logo") === url, dataUrl);
  const custom = { tag: "IMG", src: dataUrl, alt: "Logotipo personalizado", width: 1254 };
  assert.deepEqual(await logos(page), [[custom], [custom], [custom]]);
  let state = await design(page);
  assert.deepEqual([state.logoStatus, state.removeShown], ["Logo personalizado activo en el menú lateral.", true]);
  assert.equal(await inputValue(), "");

  await load();
  await page.locator("#discover-server:not([disabled])").waitFor();
  assert.deepEqual(await logos(page), [[custom], [custom], [custom]]);

  await page.locator("#remove-custom-logo").evaluate((b) => b.click());
  const fallback = { tag: "IMG", src: origin + LOGO_PATH, alt: "Quelvar", width: 1254 };
  assert.deepEqual(await logos(page), [[fallback], [fallback], [fallback]]);
  state = await design(page);
  assert.deepEqual([state.logoStatus, state.removeShown], ["Logo predeterminado de Quelvar activo.", false]);
  assert.equal("quelvar.custom-logo" in (await storage()), false);
  assertClean();
});

test("when storage refuses the image the current logo stays and nothing is said", async (t) => {
  const { page, assertClean } = await started(t, {
    init: () => {
      const setItem = Storage.prototype.setItem;
      Storage.prototype.setItem = function (key, value) {
        if (key === "quelvar.custom-logo") throw new DOMException("lleno", "QuotaExceededError");
        return setItem.call(this, key, value);
      };
    },
  });
  await page.setInputFiles("#custom-logo-input", { name: "a.png", mimeType: "image/png", buffer: Buffer.alloc(64) });
  await page.waitForFunction(() => document.getElementById("custom-logo-input").value === "");
  const state = await design(page);
  assert.deepEqual([state.logoStatus, state.removeShown], ["Logo predeterminado de Quelvar activo.", false]);
  assert.equal((await logos(page))[1][0].alt, "Quelvar");
  assertClean();
});

test("result lines: an error is displayed, a success never", async (t) => {
  const { page, assertClean } = await started(t);
  const display = (dataState) =>
    page.locator("#connection-result").evaluate((el, s) => {
      el.textContent = "texto";
      el.dataset.state = s;
      return getComputedStyle(el).display;
    }, dataState);
  assert.equal(await display("error"), "block");
  assert.equal(await display("info"), "block");
  assert.equal(await display("success"), "none");
  assertClean();
});

test("the side bar sits above the content up to 700px and is fixed at the left from 701px", async (t) => {
  for (const [width, position, margin] of [
    [700, "static", "0px"],
    [701, "fixed", "176px"],
  ]) {
    await t.test(`${width}px`, async (t) => {
      const { page, assertClean } = await started(t, { viewport: { width, height: 600 } });
      const layout = await page.evaluate(() => {
        document.getElementById("connection-screen").hidden = true;
        document.getElementById("dashboard-screen").hidden = false;
        return {
          position: getComputedStyle(document.querySelector(".sidebar")).position,
          margin: getComputedStyle(document.querySelector(".main-content")).marginLeft,
        };
      });
      assert.deepEqual(layout, { position, margin });
      assertClean();
    });
  }
});

const showDesignTab = (page) => showConfigurationPanel(page, "diseno-panel");

const MINT = "rgb(111, 214, 193)";

test("the mint hover border belongs to plain buttons only, and every button's focus outline is the palette's ring, in every palette", async (t) => {
  const targets = [
    ["a plain button", "#plain-button", true],
    ["a navigation button", '[data-dashboard-view="pendientes"]', false],
    ["a configuration tab", '[data-configuration-tab="correo-panel"]', false],
    ["Examinar", "#select-custom-logo", false],
  ];
  for (const palette of ["cafe", "verde", "rojo"]) {
    await t.test(palette, async (t) => {
      const { page, assertClean } = await started(t, { viewport: { width: 1440, height: 900 } });
      await showDesignTab(page);
      await page.evaluate((value) => {
        document.documentElement.dataset.theme = value;
        const plain = document.createElement("button");
        plain.type = "button";
        plain.id = "plain-button";
        plain.textContent = "Botón";
        document.getElementById("diseno-panel").append(plain);
      }, palette);
      for (const [label, selector, mint] of targets) {
        await page.hover(selector);
        // The hover colour eases in: read it once the transition has ended.
        const border = await page.locator(selector).evaluate(async (el) => {
          await Promise.all(el.getAnimations().map((animation) => animation.finished));
          return getComputedStyle(el).borderTopColor;
        });
        await page.keyboard.press("Shift");
        await page.focus(selector);
        const outline = await page.locator(selector).evaluate((el) => {
          const style = getComputedStyle(el);
          const probe = document.body.appendChild(document.createElement("span"));
          probe.style.color = "var(--focus-ring)";
          const ring = getComputedStyle(probe).color;
          probe.remove();
          return { focusVisible: el.matches(":focus-visible"), outline: `${style.outlineStyle} ${style.outlineColor}`, ring };
        });
        assert.equal(outline.focusVisible, true, `${label}: focused from the keyboard`);
        assert.equal(border === MINT, mint, `${label}: hover border ${border}`);
        // A mint ring on white would read at under 2:1. The side bar keeps a
        // ring of its own, dark on its accent.
        if (!selector.startsWith("[data-dashboard-view")) assert.equal(outline.outline, `solid ${outline.ring}`, `${label}: focus outline`);
        else assert.notEqual(outline.outline.split(" ")[0], "none", `${label}: focus outline`);
      }
      assertClean();
    });
  }
});

test("the side bar's logo box is light behind the default logo and dark behind a custom one", async (t) => {
  const CUSTOM = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8BQDwAEhQGAhKmMIQAAAABJRU5ErkJggg==";
  const cases = [
    // palette, custom logo -> background of the box
    ["cafe", null, "rgb(255, 255, 255)"],
    ["verde", null, "rgb(255, 255, 255)"],
    ["rojo", null, "rgb(255, 255, 255)"],
    ["cafe", CUSTOM, "rgb(52, 50, 53)"],
    ["verde", CUSTOM, "rgb(14, 43, 49)"],
  ];
  for (const [palette, logo, background] of cases) {
    await t.test(`${palette}, ${logo ? "custom" : "default"} logo`, async (t) => {
      const storage = { "quelvar-theme": palette, ...(logo ? { "quelvar.custom-logo": logo } : {}) };
      const { page, assertClean } = await started(t, { storage });
      await showDesignTab(page);
      assert.equal(await page.locator("#brand-mark").evaluate((el) => getComputedStyle(el).backgroundColor), background);
      assertClean();
    });
  }
});

test("beside the taller Logotipo card, the Colores card keeps its rows at their own height from 981px", async (t) => {
  for (const width of [981, 1440]) {
    await t.test(`${width}px`, async (t) => {
      const { page, assertClean } = await started(t, { viewport: { width, height: 900 } });
      await showDesignTab(page);
      const card = await page.evaluate(() => {
        const [colores, logotipo] = document.querySelectorAll("#diseno-panel .configuration-card");
        const height = (el) => el.getBoundingClientRect().height;
        const title = colores.querySelector("h3");
        const choices = colores.querySelector(".theme-choices");
        return {
          sideBySide: colores.getBoundingClientRect().top === logotipo.getBoundingClientRect().top,
          taller: height(logotipo) > height(colores.querySelector("#theme-status")) + height(choices) + height(title),
          // Each row as high as its content: one line of title, one row of choices.
          title: Math.abs(height(title) - parseFloat(getComputedStyle(title).lineHeight)) < 1,
          choices: Math.abs(height(choices) - height(choices.querySelector(".theme-choice"))) < 1,
        };
      });
      assert.deepEqual(card, { sideBySide: true, taller: true, title: true, choices: true });
      assertClean();
    });
  }
});
