// The "Ejercicios y Sistema" tab: the enabled exercises, enabling one more,
// and the client's version.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BASE_URL, exerciseReply, line, openConfiguration, YEAR } from "./support/config-cuentas-fixture.mjs";

const NEXT = { year: 2027, kind: "siguiente", requires_rescan: false };
const PREVIOUS = { year: 2024, kind: "anterior", requires_rescan: true };

function controls(page) {
  return page.evaluate(() => {
    const select = document.getElementById("exercise-to-enable");
    return {
      years: document.getElementById("exercise-enabled-years").textContent,
      options: [...select.options].map((o) => [o.value, o.textContent]),
      list: select.disabled ? "disabled" : "enabled",
      // Busy: disabled, or aria-disabled where it keeps the focus.
      button: ((b) => (b.disabled || b.getAttribute("aria-disabled") === "true" ? "disabled" : "enabled"))(document.getElementById("enable-exercise-button")),
    };
  });
}

function nextConfirm(page, accept) {
  return new Promise((resolve) =>
    page.once("dialog", async (dialog) => {
      resolve(dialog.message());
      await (accept ? dialog.accept() : dialog.dismiss());
    }),
  );
}

test("the exercises on offer, the version, and enabling one with its question", async (t) => {
  const { page, bridge, assertClean } = await openConfiguration(t, {
    tab: "sistema-panel",
    setup: (b) => b.answer("get_exercises", exerciseReply([2026, 2025, 2026], [NEXT, PREVIOUS, { year: 2023, kind: "otro", requires_rescan: false }])),
  });
  await page.locator("#exercise-enabled-years", { hasText: "2025, 2026" }).waitFor();
  assert.deepEqual(await controls(page), {
    years: "Ejercicios disponibles: 2025, 2026.",
    options: [["2027", "2027 — siguiente"], ["2024", "2024 — anterior inmediato"], ["2023", "2023 — anterior inmediato"]],
    list: "enabled",
    button: "enabled",
  });
  assert.equal(await page.locator("#system-version").textContent(), "1.0.0");
  assert.deepEqual(await line(page, "exercise-configuration-message"), ["Solo se habilita un ejercicio contiguo por operación.", "info"]);

  await page.selectOption("#exercise-to-enable", "2024");
  let question = nextConfirm(page, false);
  await page.click("#enable-exercise-button");
  assert.equal(await question, "¿Deseas habilitar el ejercicio 2024? Puede requerir revisar nuevamente los archivos del ejercicio anterior.");
  assert.deepEqual(bridge.named("enable_exercise"), []);

  bridge.fail("enable_exercise", "La habilitación respondió con HTTP 409 Conflict");
  await page.selectOption("#exercise-to-enable", "2027");
  question = nextConfirm(page, true);
  await page.click("#enable-exercise-button");
  assert.equal(await question, "¿Deseas habilitar el ejercicio 2027?");
  await page.locator("#exercise-configuration-message", { hasText: "HTTP 409" }).waitFor();
  assert.deepEqual(await line(page, "exercise-configuration-message"), ["La habilitación respondió con HTTP 409 Conflict", "error"]);
  assert.equal((await controls(page)).button, "enabled");

  const dashboards = bridge.named("get_dashboard").length;
  bridge.defer("enable_exercise");
  question = nextConfirm(page, true);
  await page.click("#enable-exercise-button");
  await question;
  const enable = await bridge.waitForCall("enable_exercise", 2);
  assert.deepEqual(enable.args, { url: BASE_URL, year: 2027 });
  assert.deepEqual([await line(page, "exercise-configuration-message"), (await controls(page)).button], [["Habilitando ejercicio…", "info"], "disabled"]);
  enable.resolve({ ...exerciseReply([2027, 2025, 2026, 2027], []), message: "Ejercicio 2027 habilitado." });
  await page.locator("#exercise-configuration-message", { hasText: "Ejercicio 2027 habilitado." }).waitFor();
  assert.deepEqual(await controls(page), {
    years: "Ejercicios disponibles: 2025, 2026, 2027.",
    options: [["", "No hay ejercicios contiguos disponibles"]],
    list: "disabled",
    button: "disabled",
  });
  // The current exercise stays and no view is reloaded.
  assert.equal(bridge.named("get_dashboard").length, dashboards);
  assert.equal(await page.locator("#dashboard-year").textContent(), String(YEAR));
  assertClean();
});

test("option texts are shown as text, never as markup", async (t) => {
  const { page, assertClean } = await openConfiguration(t, {
    tab: "sistema-panel",
    setup: (b) => b.answer("get_exercises", exerciseReply([2026], [{ year: "<b>2027</b>", kind: "siguiente", requires_rescan: false }])),
  });
  await page.locator("#exercise-to-enable option").first().waitFor({ state: "attached" });
  await page.locator("#exercise-enabled-years", { hasText: "2026." }).waitFor();
  assert.deepEqual((await controls(page)).options, [["<b>2027</b>", "<b>2027</b> — siguiente"]]);
  assertClean();
});

test("without an exercise answer the tab offers nothing and says why", async (t) => {
  const { page, assertClean } = await openConfiguration(t, {
    tab: "sistema-panel",
    setup: (b) => b.fail("get_exercises", "El catálogo de ejercicios respondió con HTTP 503 Service Unavailable"),
  });
  await page.locator("#exercise-configuration-message", { hasText: "HTTP 503" }).waitFor();
  assert.deepEqual(await controls(page), {
    years: `Ejercicios disponibles: ${YEAR}.`,
    options: [["", "No hay ejercicios contiguos disponibles"]],
    list: "disabled",
    button: "disabled",
  });
  assert.deepEqual(await line(page, "exercise-configuration-message"), ["El catálogo de ejercicios respondió con HTTP 503 Service Unavailable", "error"]);
  assertClean();
});

test("a year the user chose stays chosen when a late exercise load draws the options again, while they still offer it", async (t) => {
  let held;
  const { page, bridge, assertClean } = await openConfiguration(t, {
    tab: "sistema-panel",
    setup: (b) => {
      held = b.hold("get_exercises");
    },
  });
  const offer = exerciseReply([2025, 2026], [NEXT, PREVIOUS]);
  const reenter = async () => {
    await page.click('[data-dashboard-view="principal"]');
    await page.click('[data-dashboard-view="configuracion"]');
    return held.next();
  };
  // The shell's load and the view's load.
  (await held.next()).answer(offer);
  (await held.next()).answer(offer);
  await page.locator("#exercise-to-enable option[value='2024']").waitFor({ state: "attached" });
  const late = await reenter();
  await page.selectOption("#exercise-to-enable", "2024");
  late.answer(offer);
  await bridge.quiet(page);
  assert.equal(await page.inputValue("#exercise-to-enable"), "2024");

  // Once the options no longer hold it, the first one is chosen.
  (await reenter()).answer(exerciseReply([2024, 2025, 2026], [NEXT]));
  await page.locator("#exercise-enabled-years", { hasText: "2024, 2025, 2026" }).waitFor();
  assert.equal(await page.inputValue("#exercise-to-enable"), "2027");
  assert.equal(bridge.named("enable_exercise").length, 0);
  assertClean();
});
