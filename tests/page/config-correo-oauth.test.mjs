// The Microsoft authorisation of the Correo tab: the saved form, the device
// code in the panel and the dialog, the waits between status queries, expiry,
// cancellation, and the links and copy buttons.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BASE_URL, emailConfiguration, imageBytes, line, openConfiguration, TODAY } from "./support/config-cuentas-fixture.mjs";

const MICROSOFT = emailConfiguration({ provider: "hotmail", email: "envios@hotmail.com", smtpHost: "smtp-mail.outlook.com", smtpPort: 587, smtpSecurity: "starttls" });
const NOT_YET = "Aún no se detecta la autorización; termina el acceso en la página oficial.";

function startReply(overrides = {}) {
  return {
    status: "pending", verificationUri: "https://microsoft.com/devicelogin", verificationUriComplete: null,
    userCode: "ABCD-1234", expiresIn: 900, interval: 5, message: "", ...overrides,
  };
}

function authorization(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    const errorOf = (id) => ($(id).hidden ? null : $(id).textContent);
    const button = $("email-authorize-button");
    return {
      panel: $("email-oauth-device").hidden ? null : {
        href: $("email-oauth-device-url").getAttribute("href"), code: $("email-oauth-device-code").textContent,
        status: $("email-oauth-device-status").textContent, error: errorOf("email-oauth-device-error"),
      },
      dialog: {
        href: $("email-oauth-url").getAttribute("href"), code: $("email-oauth-code").textContent,
        status: $("email-oauth-status").textContent, error: errorOf("email-oauth-error"),
      },
      error: errorOf("email-configuration-error"),
      // Busy: disabled, or aria-disabled where it keeps the focus.
      button: button.hidden ? "hidden" : button.disabled || button.getAttribute("aria-disabled") === "true" ? "disabled" : "enabled",
    };
  });
}

// The Correo tab of a Microsoft account, with a paused clock and the clipboard allowed.
async function openMicrosoft(t, setup) {
  const opened = await openConfiguration(t, {
    tab: "correo-panel",
    setup(bridge) {
      bridge.answer("get_email_configuration", MICROSOFT);
      bridge.answer("save_email_configuration", MICROSOFT);
      bridge.answer("open_external_url", null);
      setup?.(bridge);
    },
  });
  const { page, context, origin } = opened;
  await context.grantPermissions(["clipboard-read", "clipboard-write"], { origin });
  await page.locator('#email-authorize-button:not([hidden]):enabled:not([aria-disabled="true"])').waitFor();
  await context.clock.pauseAt(new Date(TODAY.getTime() + 60_000));
  return opened;
}

// Lets the page take the answers that have arrived. A message task, since
// the paused clock holds every timer.
function settle(page) {
  return page.evaluate(
    () =>
      new Promise((resolve) => {
        const channel = new MessageChannel();
        channel.port1.onmessage = () => resolve();
        channel.port2.postMessage(0);
      }),
  );
}

// Waits until the authorisation has opened the browser (call `count` of
// open_external_url) and taken the answer, which is when its first wait starts.
async function waitingStarted(page, bridge, count = 1) {
  await bridge.waitForCall("open_external_url", count);
  await settle(page);
  await settle(page);
}

// Queries answered one by one by the test: next(reply) settles the oldest
// waiting one and lets the page take the answer.
function queuedPolls(page, bridge) {
  const waiting = [];
  const listeners = [];
  bridge.on("poll_email_oauth", () => new Promise((resolve, reject) => {
    waiting.push({ resolve, reject });
    listeners.splice(0).forEach((fn) => fn());
  }));
  return {
    get count() {
      return bridge.named("poll_email_oauth").length;
    },
    async next(reply, { fail = false } = {}) {
      if (!waiting.length) await new Promise((resolve) => listeners.push(resolve));
      const call = waiting.shift();
      if (fail) call.reject(reply);
      else call.resolve(reply);
      await settle(page);
      await settle(page);
    },
  };
}

test("the code is shown, copied and opened; waits follow the backend; authorised after the deadline still succeeds", async (t) => {
  const { page, bridge, context, assertClean } = await openMicrosoft(t, (b) => {
    b.answer("start_email_oauth", startReply({ verificationUriComplete: "  https://microsoft.com/devicelogin?otc=ABCD  ", userCode: " ABCD-1234 ", interval: 1, expiresIn: 30, message: "" }));
  });
  const polls = queuedPolls(page, bridge);
  const small = await imageBytes(page, 300, 90, "image/jpeg");
  await page.setInputFiles("#email-signature-image-input", { name: "firma.jpg", mimeType: "image/jpeg", buffer: small });
  await page.locator("#email-signature-image-status", { hasText: "Imagen seleccionada" }).waitFor();
  await page.locator("#email-password").evaluate((el) => (el.value = "no debe viajar"));

  await page.click("#email-authorize-button");
  await waitingStarted(page, bridge);
  await page.locator("#email-oauth-device-status", { hasText: "Código copiado al portapapeles." }).waitFor();
  const save = bridge.named("save_email_configuration")[0].args.input;
  assert.deepEqual([save.provider, save.email, save.smtpPassword, save.signatureImageName], ["hotmail", "envios@hotmail.com", null, "firma.jpg"]);
  assert.deepEqual(bridge.named("start_email_oauth")[0].args, { url: BASE_URL });
  assert.deepEqual(bridge.named("open_external_url")[0].args, { url: "https://microsoft.com/devicelogin?otc=ABCD" });
  const link = "https://microsoft.com/devicelogin?otc=ABCD";
  const copied = "Esperando autorización… Código copiado al portapapeles.";
  assert.deepEqual(await authorization(page), {
    panel: { href: link, code: "ABCD-1234", status: copied, error: null },
    dialog: { href: link, code: "ABCD-1234", status: copied, error: null },
    error: null,
    button: "disabled",
  });
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), "ABCD-1234");

  // interval 1 gives 2 s; a reply of 10 lengthens the wait; a reply of 0 keeps it.
  await context.clock.runFor(1999);
  await settle(page);
  assert.equal(polls.count, 0);
  await context.clock.runFor(1);
  await polls.next({ status: "authorization_pending", interval: 10, message: "" });
  await page.locator("#email-oauth-device-status", { hasText: NOT_YET }).waitFor();
  assert.equal((await authorization(page)).dialog.status, NOT_YET);
  await context.clock.runFor(9999);
  await settle(page);
  assert.equal(polls.count, 1);
  await context.clock.runFor(1);
  await polls.next({ status: "authorization_pending", interval: 0, message: "" });
  await settle(page);
  await context.clock.runFor(9999);
  await settle(page);
  assert.equal(polls.count, 2);
  await context.clock.runFor(1);
  await polls.next({ status: "authorization_pending", interval: 10, message: "" });
  await settle(page);
  // The fourth query starts at 32 s, after the 30 s deadline, and its "authorized" still counts.
  bridge.answer("get_email_configuration", { ...MICROSOFT, smtpVerified: true, smtpConfigured: true });
  await context.clock.runFor(10_000);
  await polls.next({ status: "authorized", interval: 5, message: "" });
  await page.locator("#toast", { hasText: "Cuenta Microsoft autorizada." }).waitFor();
  assert.equal(polls.count, 4);
  assert.deepEqual(await authorization(page), {
    panel: { href: link, code: "ABCD-1234", status: "Cuenta Microsoft autorizada.", error: null },
    dialog: { href: link, code: "ABCD-1234", status: "Cuenta Microsoft autorizada.", error: null },
    error: null,
    button: "enabled",
  });
  assert.deepEqual(await line(page, "email-auth-status"), ["Cuenta Microsoft autorizada para el envío.", "info"]);
  assert.equal(bridge.named("get_email_configuration").length, 2, "the configuration is loaded again");

  // The authorisation's save spent nothing: the next save sends the image again.
  await page.click("#save-email-configuration");
  await bridge.waitForCall("save_email_configuration", 2);
  assert.deepEqual(Buffer.from(bridge.named("save_email_configuration")[1].args.input.signatureImage), small);
  assertClean();
});

test("an unanswered code expires; a failed query and a failed browser are reported", async (t) => {
  const { page, bridge, context, assertClean } = await openMicrosoft(t, (b) => {
    b.answer("start_email_oauth", startReply({ interval: undefined, expiresIn: 7, message: "Escribe el código ABCD-1234" }));
    b.fail("open_external_url", "No se pudo abrir el navegador: no hay aplicación (os error 2)");
  });
  const polls = queuedPolls(page, bridge);
  await page.click("#email-authorize-button");
  await bridge.waitForCall("open_external_url");
  const manual = "Usa el enlace de autorización para abrir la página manualmente.";
  await page.locator("#email-oauth-device-status", { hasText: manual }).waitFor();
  const failure = "No se pudo abrir automáticamente el navegador: No se pudo abrir el navegador: no hay aplicación (os error 2)";
  let seen = await authorization(page);
  assert.deepEqual([seen.panel.error, seen.dialog.error, seen.error, seen.dialog.status], [failure, failure, failure, manual]);
  assert.equal(seen.panel.href, "https://microsoft.com/devicelogin", "the plain address when no complete one came");

  // No interval: 5 s between queries; the wait goes on after the browser failed.
  await context.clock.runFor(4999);
  await settle(page);
  assert.equal(polls.count, 0);
  await context.clock.runFor(1);
  await polls.next({ status: "pending", interval: 0, message: "" });
  await settle(page);
  // The wait that started at 5 s crosses the 7 s deadline: one last query, then the expiry message.
  await context.clock.runFor(5000);
  await polls.next({ status: "pending", interval: 0, message: "" });
  const expired = "Error: El código de autorización expiró. Inicia de nuevo la conexión.";
  await page.locator("#email-configuration-error", { hasText: expired }).waitFor();
  await context.clock.runFor(60_000);
  await settle(page);
  assert.equal(polls.count, 2);
  seen = await authorization(page);
  assert.deepEqual([seen.panel.status, seen.panel.error, seen.dialog.error, seen.button], [expired, expired, expired, "enabled"]);
  assert.equal(seen.dialog.status, NOT_YET, "the closed dialog keeps its status");

  // A failed query ends the wait; with the dialog open its status shows the failure too.
  bridge.answer("open_external_url", null);
  await page.click("#email-authorize-button");
  await waitingStarted(page, bridge, 2);
  await page.locator("#email-oauth-device-status", { hasText: "Escribe el código ABCD-1234 Código copiado al portapapeles." }).waitFor();
  assert.equal((await authorization(page)).error, null, "a new authorisation empties the error lines");
  await page.evaluate(() => document.getElementById("email-oauth-dialog").showModal());
  await context.clock.runFor(5000);
  await polls.next("La autorización Microsoft respondió con HTTP 502 Bad Gateway", { fail: true });
  await page.locator("#email-oauth-status", { hasText: "HTTP 502" }).waitFor();
  seen = await authorization(page);
  const text = "La autorización Microsoft respondió con HTTP 502 Bad Gateway";
  assert.deepEqual([seen.panel.status, seen.panel.error, seen.dialog.status, seen.dialog.error, seen.error, seen.button], [text, text, text, text, text, "enabled"]);
  assertClean();
});

test("a start reply without link or code fails before anything is opened", async (t) => {
  const { page, bridge, assertClean } = await openMicrosoft(t, (b) => {
    b.answer("start_email_oauth", startReply({ verificationUri: "  ", verificationUriComplete: "", userCode: "ABCD" }));
  });
  await page.click("#email-authorize-button");
  const text = "Error: Microsoft no devolvió la URL o el código de autorización. Revisa el error mostrado y vuelve a intentarlo.";
  await page.locator("#email-configuration-error", { hasText: text }).waitFor();
  assert.deepEqual(await authorization(page), {
    panel: { href: null, code: "—", status: text, error: text },
    dialog: { href: null, code: "—", status: "Solicitando código de autorización a Microsoft…", error: text },
    error: text,
    button: "enabled",
  });
  assert.deepEqual(bridge.named("open_external_url"), []);

  // A failed save stops the authorisation before the backend is asked for a code.
  bridge.fail("save_email_configuration", "La configuración de correo respondió con HTTP 400 Bad Request");
  await page.click("#email-authorize-button");
  await page.locator("#email-configuration-error", { hasText: "HTTP 400" }).waitFor();
  assert.equal(bridge.named("start_email_oauth").length, 1);
  assertClean();
});

test("closing the dialog cancels the wait quietly; pressing the button again replaces a running wait", async (t) => {
  const { page, bridge, context, assertClean } = await openMicrosoft(t, (b) => b.answer("start_email_oauth", startReply({ interval: 5 })));
  const polls = queuedPolls(page, bridge);
  for (const close of [() => page.click("#close-email-oauth-dialog"), () => page.keyboard.press("Escape")]) {
    const opens = bridge.named("open_external_url").length;
    await page.click("#email-authorize-button");
    await waitingStarted(page, bridge, opens + 1);
    await page.evaluate(() => document.getElementById("email-oauth-dialog").showModal());
    await close();
    await page.locator("#email-oauth-dialog").waitFor({ state: "hidden" });
    await context.clock.runFor(5000);
    await page.locator('#email-authorize-button:enabled:not([aria-disabled="true"])').waitFor();
    assert.equal(polls.count, 0, "no query after a cancel");
    assert.equal((await authorization(page)).error, null);
  }

  // A second press while the first waits: only the second keeps asking.
  await page.click("#email-authorize-button");
  await waitingStarted(page, bridge, 3);
  await context.clock.runFor(2000);
  await page.fill("#email-address", "otra@hotmail.com");
  await page.click("#email-authorize-button");
  await waitingStarted(page, bridge, 4);
  await context.clock.runFor(3000);
  await settle(page);
  assert.equal(polls.count, 0, "the replaced wait ends without a query");
  assert.equal((await authorization(page)).button, "disabled", "the replaced wait leaves the button to the new one");
  await context.clock.runFor(2000);
  await polls.next({ status: "authorized", interval: 5, message: "Listo." });
  await page.locator("#email-oauth-device-status", { hasText: "Listo." }).waitFor();
  assert.equal(polls.count, 1);
  assertClean();
});

test("the links open in the system browser and the copy buttons copy the code", async (t) => {
  const { page, bridge, assertClean } = await openMicrosoft(t, (b) => b.answer("start_email_oauth", startReply()));
  // Nothing to copy before a code arrives.
  await page.evaluate(() => {
    window.__copies = [];
    navigator.clipboard.writeText = async (text) => void window.__copies.push(text);
    document.getElementById("email-oauth-device").hidden = false;
  });
  await page.click("#copy-email-oauth-device-code");
  await page.click("#email-oauth-device-url");
  await settle(page);
  assert.deepEqual(await page.evaluate(() => window.__copies), []);
  assert.deepEqual(bridge.named("open_external_url"), []);

  await page.click("#email-authorize-button");
  await bridge.waitForCall("open_external_url");
  await page.locator("#email-oauth-device-status", { hasText: "Código copiado" }).waitFor();
  await page.evaluate(() => (document.getElementById("email-oauth-device-status").textContent = "?"));
  await page.click("#copy-email-oauth-device-code");
  await page.locator("#email-oauth-device-status", { hasText: "Código copiado al portapapeles." }).waitFor();
  assert.deepEqual(await page.evaluate(() => window.__copies), ["ABCD-1234", "ABCD-1234"]);

  const address = page.url();
  await page.click("#email-oauth-device-url");
  await bridge.waitForCall("open_external_url", 2);
  assert.deepEqual(bridge.named("open_external_url")[1].args, { url: "https://microsoft.com/devicelogin" });
  assert.equal(page.url(), address, "the window never follows the link");
  assert.equal(page.context().pages().length, 1);

  bridge.fail("open_external_url", "La URL de autorización debe utilizar HTTPS.");
  await page.evaluate(() => document.getElementById("email-oauth-dialog").showModal());
  await page.click("#email-oauth-url");
  await page.locator("#email-oauth-error", { hasText: "No se pudo abrir el navegador: La URL de autorización debe utilizar HTTPS." }).waitFor();
  assert.equal((await authorization(page)).error, "No se pudo abrir el navegador: La URL de autorización debe utilizar HTTPS.");

  await page.evaluate(() => (navigator.clipboard.writeText = async () => Promise.reject(new Error("Write permission denied."))));
  await page.click("#copy-email-oauth-code");
  await page.locator("#email-oauth-error", { hasText: "No se pudo copiar el código: Error: Write permission denied." }).waitFor();
  assertClean();
});

test("a link that is not a web address is never followable and the page does not run it", async (t) => {
  const { page, bridge, assertClean } = await openMicrosoft(t, (b) => {
    b.answer("start_email_oauth", startReply({ verificationUriComplete: "javascript:window.__ran=true" }));
    b.fail("open_external_url", "La URL de autorización debe utilizar HTTPS.");
  });
  await page.click("#email-authorize-button");
  await bridge.waitForCall("open_external_url");
  await page.locator("#email-oauth-device-code", { hasText: "ABCD-1234" }).waitFor();
  assert.equal((await authorization(page)).panel.href, null);
  await page.click("#email-oauth-device-url");
  await bridge.waitForCall("open_external_url", 2);
  assert.deepEqual(bridge.named("open_external_url")[1].args, { url: "javascript:window.__ran=true" });
  assert.equal(await page.evaluate(() => window.__ran ?? false), false);
  assertClean();
});

test("an authorisation replaced by a newer one writes nothing into it once its account is authorised", async (t) => {
  const { page, bridge, context, assertClean } = await openMicrosoft(t, (b) => b.answer("start_email_oauth", startReply({ interval: 5 })));
  const polls = queuedPolls(page, bridge);
  const reloads = bridge.hold("get_email_configuration");
  await page.click("#email-authorize-button");
  await waitingStarted(page, bridge);
  await context.clock.runFor(5000);
  // The first authorisation learns its account is authorised and reloads the configuration...
  await polls.next({ status: "authorized", interval: 5, message: "" });
  const reload = await reloads.next();

  // ...while the user has started another one.
  await page.fill("#email-address", "otra@hotmail.com");
  await page.click("#email-authorize-button");
  await waitingStarted(page, bridge, 2);
  const waiting = await authorization(page);
  assert.equal(waiting.panel.status, "Esperando autorización… Código copiado al portapapeles.");

  reload.answer(emailConfiguration({ ...MICROSOFT, smtpVerified: true }));
  await settle(page);
  await bridge.quiet(page);
  assert.deepEqual(await authorization(page), waiting);
  assert.notEqual(await page.locator("#toast").textContent(), "Cuenta Microsoft autorizada.");
  // The older load draws nothing over the newer authorisation's saved form.
  assert.equal(await page.inputValue("#email-address"), "otra@hotmail.com");
  assertClean();
});

test("an interval too long for a timer waits until the code expires instead of asking in a loop", async (t) => {
  const { page, bridge, context, assertClean } = await openMicrosoft(t, (b) =>
    b.answer("start_email_oauth", startReply({ interval: 2_147_484, expiresIn: 30 })),
  );
  queuedPolls(page, bridge);
  await page.click("#email-authorize-button");
  await waitingStarted(page, bridge);
  await context.clock.runFor(1000);
  await settle(page);
  assert.equal(bridge.named("poll_email_oauth").length, 0);
  await context.clock.runFor(28_999);
  await settle(page);
  assert.equal(bridge.named("poll_email_oauth").length, 0);
  await context.clock.runFor(1);
  await bridge.waitForCall("poll_email_oauth");
  await bridge.quiet(page);
  assert.equal(bridge.named("poll_email_oauth").length, 1);
  assertClean();
});

test("Cancelar in the inline panel ends a running authorisation at once, quietly", async (t) => {
  const { page, bridge, context, assertClean } = await openMicrosoft(t, (b) => b.answer("start_email_oauth", startReply({ interval: 5 })));
  const polls = queuedPolls(page, bridge);
  assert.equal(await page.locator("#cancel-email-oauth-device").isVisible(), false);
  await page.click("#email-authorize-button");
  await waitingStarted(page, bridge);
  await page.click("#cancel-email-oauth-device");
  await page.locator('#email-authorize-button:enabled:not([aria-disabled="true"])').waitFor();
  const seen = await authorization(page);
  assert.deepEqual([seen.panel, seen.error, seen.button], [null, null, "enabled"]);
  await context.clock.runFor(60_000);
  await settle(page);
  assert.equal(polls.count, 0, "no query after a cancel");

  assertClean();
});

test("Cancelar stops the run at whichever step it is: its save, the code's request or the opening of the page", async (t) => {
  const { page, bridge, context, assertClean } = await openMicrosoft(t);
  const polls = queuedPolls(page, bridge);
  const counts = () => ["start_email_oauth", "open_external_url"].map((name) => bridge.named(name).length);

  // Each case holds one step, cancels while it runs, then lets it end:
  // nothing after it runs (`after`: code requests and pages opened) and
  // nothing is reported.
  for (const [step, held, end, after, code] of [
    ["save answered", "save_email_configuration", (call) => call.answer(MICROSOFT), [0, 0], "—"],
    ["save failed", "save_email_configuration", (call) => call.fail("El correo respondió con HTTP 500"), [0, 0], "—"],
    ["code requested", "start_email_oauth", (call) => call.answer(startReply()), [1, 0], "—"],
    ["page opening", "open_external_url", (call) => call.fail("No se pudo abrir"), [1, 1], "ABCD-1234"],
  ]) {
    bridge.answer("save_email_configuration", MICROSOFT);
    bridge.answer("start_email_oauth", startReply());
    bridge.answer("open_external_url", null);
    const before = counts();
    const calls = bridge.hold(held);
    await page.click("#email-authorize-button");
    const call = await calls.next();
    await page.click("#cancel-email-oauth-device");
    end(call);
    await page.locator('#email-authorize-button:enabled:not([aria-disabled="true"])').waitFor();
    await settle(page);
    await context.clock.runFor(60_000);
    await settle(page);
    const seen = await authorization(page);
    assert.deepEqual([seen.panel, seen.error, seen.dialog.error, seen.dialog.code, seen.button], [null, null, null, code, "enabled"], step);
    assert.deepEqual(counts().map((n, i) => n - before[i]), after, step);
    assert.equal(polls.count, 0, step);
  }
  assertClean();
});
