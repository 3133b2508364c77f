// The Correo tab: loading and saving the sending account, the provider
// presets, the signature image and the log of sent e-mails.
import assert from "node:assert/strict";
import { test } from "node:test";
import { BASE_URL, callOperation, emailConfiguration, imageBytes, line, openConfiguration } from "./support/config-cuentas-fixture.mjs";
import { revealRow, scrollListTo } from "./support/long-list.mjs";

const DEFAULT_BODY = 'Muy buen día\nEnvío declaración correspondiente a "{{periodo}}"\nSaludos.';
const INPUT_KEYS = [
  "provider", "email", "signature", "messageTemplate", "smtpPassword", "smtpHost", "smtpPort", "smtpSecurity",
  "signatureImage", "signatureImageName", "signatureImageMime", "removeSignatureImage",
];

function form(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      provider: $("email-provider").value,
      email: $("email-address").value,
      signature: $("email-signature").value,
      template: $("email-message-template").value,
      host: [$("email-host").value, $("email-host").readOnly],
      port: [$("email-port").value, $("email-port").readOnly],
      security: $("email-security").value,
      passwordShown: !$("email-password-field").hidden,
      authorize: $("email-authorize-button").hidden ? "hidden" : $("email-authorize-button").disabled ? "disabled" : "enabled",
      note: $("email-auth-status").textContent,
      status: $("email-configuration-status").textContent,
    };
  });
}

function image(page) {
  return page.evaluate(() => {
    const preview = document.getElementById("email-signature-image-preview");
    return {
      status: document.getElementById("email-signature-image-status").textContent,
      preview: preview.hidden ? null : [preview.getAttribute("src")?.slice(0, 22), preview.alt],
      remove: !document.getElementById("email-signature-image-remove").hidden,
      files: document.getElementById("email-signature-image-input").files.length,
    };
  });
}

// Width and height from a PNG's header.
function pngSize(bytes) {
  const buffer = Buffer.from(bytes);
  return [buffer.readUInt32BE(16), buffer.readUInt32BE(20)];
}

// Holds the preview's reading of a chosen image until the test calls
// window.__releaseRead(); window.__readsDone counts the readings whose
// handlers have run.
function holdPreviewReading(page) {
  return page.evaluate(() => {
    const read = FileReader.prototype.readAsDataURL;
    window.__readsDone = 0;
    FileReader.prototype.readAsDataURL = function (file) {
      new Promise((resolve) => (window.__releaseRead = resolve)).then(() => {
        this.addEventListener("loadend", () => (window.__readsDone += 1));
        read.call(this, file);
      });
    };
  });
}

test("a load fills the form, the presets follow the provider and the note follows the address", async (t) => {
  const stored = emailConfiguration({
    provider: "otro", messageTemplate: "", smtpPort: 0, smtpSecurity: "", smtpConfigured: true,
    signatureImageConfigured: true, signatureImageName: "firma.png", signatureImageData: "data:image/png;base64,iVBORw0KGgo=",
  });
  const { page, bridge, assertClean } = await openConfiguration(t, { tab: "correo-panel", setup: (b) => b.answer("get_email_configuration", stored) });
  await page.locator("#email-configuration-status", { hasText: "falta verificar" }).waitFor();
  assert.deepEqual(await form(page), {
    provider: "otro", email: "despacho@ejemplo.com", signature: "Despacho Contable", template: DEFAULT_BODY,
    host: ["mail.ejemplo.com", false], port: ["", false], security: "starttls", passwordShown: true, authorize: "hidden",
    note: "Los demás proveedores se conectan mediante SMTP.", status: "Configuración guardada; falta verificar la conexión SMTP.",
  });
  assert.deepEqual(await image(page), {
    status: "Imagen de firma configurada: firma.png", preview: ["data:image/png;base64,", "Vista previa de la imagen de firma"], remove: true, files: 0,
  });
  // The log follows each load: the year of the client period and the list's first month.
  const log = await bridge.waitForCall("get_email_log");
  assert.deepEqual(log.args, { url: BASE_URL, year: 2026, month: 1 });
  assert.equal(await page.inputValue("#email-log-year"), "2026");
  assert.deepEqual(await callOperation(page, "getEmailConfiguration"), stored);

  await page.selectOption("#email-provider", "gmail");
  assert.deepEqual((await form(page)).host, ["smtp.gmail.com", true]);
  assert.deepEqual((await form(page)).port, ["587", true]);
  await page.selectOption("#email-provider", "otro");
  assert.deepEqual([(await form(page)).host, (await form(page)).port], [["smtp.gmail.com", false], ["587", false]]);
  await page.fill("#email-host", "smtp.propio.mx");
  await page.selectOption("#email-provider", "outlook");
  let state = await form(page);
  assert.deepEqual([state.host, state.passwordShown, state.authorize, state.note], [
    ["smtp-mail.outlook.com", true], false, "enabled", "Cuenta Microsoft pendiente de autorización.",
  ]);
  await page.selectOption("#email-provider", "hotmail");
  assert.deepEqual((await form(page)).host, ["smtp-mail.outlook.com", true], "hotmail and outlook share one host");
  await page.fill("#email-address", "ana@despacho");
  assert.equal((await form(page)).authorize, "disabled", "no dot after the @");
  await page.fill("#email-address", " ana@despacho.mx ");
  assert.equal((await form(page)).authorize, "enabled");

  // A verified Microsoft account reads as authorised.
  bridge.answer("get_email_configuration", emailConfiguration({ provider: "hotmail", email: "ana@hotmail.com", smtpVerified: true, smtpPort: 587 }));
  await callOperation(page, "loadEmailConfiguration");
  state = await form(page);
  assert.deepEqual([state.status, state.note, state.passwordShown, state.port], [
    "Cuenta Microsoft autorizada.", "Cuenta Microsoft autorizada para el envío.", false, ["587", true],
  ]);
  assert.deepEqual(await image(page), { status: "No hay imagen de firma.", preview: null, remove: false, files: 0 });
  assertClean();
});

test("a load answered after a newer one is dropped, and a failed load keeps the form", async (t) => {
  const { page, bridge, assertClean } = await openConfiguration(t, { tab: "correo-panel" });
  await page.locator("#email-configuration-status", { hasText: "Sin cuenta SMTP configurada." }).waitFor();
  bridge.defer("get_email_configuration");
  const older = callOperation(page, "loadEmailConfiguration");
  const first = await bridge.waitForCall("get_email_configuration", 2);
  const newer = callOperation(page, "loadEmailConfiguration");
  const second = await bridge.waitForCall("get_email_configuration", 3);
  second.resolve(emailConfiguration({ email: "nuevo@ejemplo.com" }));
  assert.equal((await newer).email, "nuevo@ejemplo.com");
  first.resolve(emailConfiguration({ email: "viejo@ejemplo.com" }));
  assert.equal(await older, null);
  assert.equal(await page.inputValue("#email-address"), "nuevo@ejemplo.com");
  assert.equal((await callOperation(page, "getEmailConfiguration")).email, "nuevo@ejemplo.com");

  await page.fill("#email-signature", "Sin guardar");
  bridge.fail("get_email_configuration", "La configuración de correo respondió con HTTP 403 Forbidden");
  assert.equal(await callOperation(page, "loadEmailConfiguration"), null);
  assert.deepEqual(await line(page, "email-configuration-error"), ["La configuración de correo respondió con HTTP 403 Forbidden", "error"]);
  assert.equal(await page.inputValue("#email-signature"), "Sin guardar");
  assertClean();
});

test("saving sends the form as typed and empties the password field", async (t) => {
  const { page, bridge, assertClean } = await openConfiguration(t, { tab: "correo-panel" });
  await page.locator("#email-configuration-status", { hasText: "Sin cuenta SMTP configurada." }).waitFor();
  await page.selectOption("#email-provider", "otro");
  await page.fill("#email-address", "  envios@despacho.mx ");
  await page.fill("#email-password", " clave de app ");
  await page.fill("#email-signature", "  Ana López  ");
  await page.fill("#email-message-template", "  Hola {{periodo}}\n");
  await page.fill("#email-host", " smtp.despacho.mx ");
  await page.fill("#email-port", "2525");
  await page.selectOption("#email-security", "none");
  bridge.defer("save_email_configuration");
  await page.click("#save-email-configuration");
  const save = await bridge.waitForCall("save_email_configuration");
  assert.equal(await page.locator("#save-email-configuration").isDisabled(), true);
  assert.deepEqual(Object.keys(save.args.input), INPUT_KEYS);
  assert.deepEqual(save.args, {
    url: BASE_URL,
    input: {
      provider: "otro", email: "envios@despacho.mx", signature: "Ana López", messageTemplate: "  Hola {{periodo}}\n",
      smtpPassword: " clave de app ", smtpHost: "smtp.despacho.mx", smtpPort: 2525, smtpSecurity: "none",
      signatureImage: null, signatureImageName: null, signatureImageMime: null, removeSignatureImage: false,
    },
  });
  save.resolve(emailConfiguration({ smtpConfigured: true }));
  await page.locator("#toast", { hasText: "Configuración de correo guardada." }).waitFor();
  assert.equal(await page.inputValue("#email-password"), "");
  assert.deepEqual(await line(page, "email-configuration-status"), [
    "Configuración de correo guardada. Falta verificar la conexión SMTP desde el módulo de envío.", "info",
  ]);
  assert.equal(await page.locator("#save-email-configuration").isDisabled(), false);

  // No password and no port: null and 0; a refusal keeps the form and frees the button.
  await page.fill("#email-port", "");
  bridge.fail("save_email_configuration", "La configuración de correo respondió con HTTP 422 Unprocessable Entity: puerto inválido");
  await page.click("#save-email-configuration");
  await page.locator("#email-configuration-error", { hasText: "puerto inválido" }).waitFor();
  const refused = bridge.named("save_email_configuration")[1].args.input;
  assert.deepEqual([refused.smtpPassword, refused.smtpPort], [null, 0]);
  assert.equal(await page.locator("#save-email-configuration").isDisabled(), false);
  assert.equal(await page.inputValue("#email-host"), " smtp.despacho.mx ");

  // A port the bridge cannot carry is refused in the page, in Spanish, before anything is sent.
  for (const typed of ["70000", "0", "25.5", "-1"]) {
    await page.fill("#email-port", typed);
    await page.click("#save-email-configuration");
    assert.deepEqual(await line(page, "email-configuration-error"), ["Error: El puerto SMTP debe ser un número entero entre 1 y 65535.", "error"], typed);
    assert.equal(await page.locator("#save-email-configuration").isDisabled(), false, typed);
  }
  assert.equal(bridge.named("save_email_configuration").length, 2);
  assertClean();
});

test("a chosen signature image is checked, reduced, previewed and saved once", async (t) => {
  const { page, bridge, assertClean } = await openConfiguration(t, { tab: "correo-panel" });
  await page.locator("#email-configuration-status", { hasText: "Sin cuenta SMTP configurada." }).waitFor();
  const input = "#email-signature-image-input";

  const refusals = [
    [{ name: "grande.png", mimeType: "image/png", buffer: Buffer.alloc(2_097_153) }, "La imagen de firma no puede superar 2 MB."],
    [{ name: "firma.gif", mimeType: "image/gif", buffer: Buffer.from("GIF89a") }, "La imagen de firma debe ser PNG o JPG."],
    [{ name: "rota.png", mimeType: "image/png", buffer: Buffer.from("no es una imagen") }, "Error: No se pudo leer la imagen de firma."],
  ];
  for (const [file, message] of refusals) {
    await page.setInputFiles(input, file);
    await page.locator("#email-configuration-error", { hasText: message }).waitFor();
    assert.deepEqual(await image(page), { status: "No hay imagen de firma.", preview: null, remove: false, files: 0 }, message);
  }

  const wide = await imageBytes(page, 1200, 200);
  await page.setInputFiles(input, { name: "firma.png", mimeType: "image/png", buffer: wide });
  await page.locator("#email-signature-image-status", { hasText: "Imagen seleccionada" }).waitFor();
  assert.deepEqual(await image(page), {
    status: "Imagen seleccionada: firma.png (600 × 100 px). Pulsa Guardar configuración para conservarla.",
    preview: ["data:image/png;base64,", "firma.png"], remove: true, files: 1,
  });
  assert.equal(await line(page, "email-configuration-error"), null, "a good image empties the error line");

  bridge.answer("save_email_configuration", emailConfiguration({ signatureImageConfigured: true }));
  await page.click("#save-email-configuration");
  await page.locator("#toast", { hasText: "Configuración de correo guardada." }).waitFor();
  let sent = bridge.named("save_email_configuration")[0].args.input;
  assert.deepEqual([sent.signatureImageName, sent.signatureImageMime, sent.removeSignatureImage], ["firma.png", "image/png", false]);
  assert.deepEqual(pngSize(sent.signatureImage), [600, 100]);
  assert.equal((await image(page)).files, 0, "the file input is cleared by the save");

  // Spent by the save: the next one sends no image.
  await page.click("#save-email-configuration");
  await bridge.waitForCall("save_email_configuration", 2);
  assert.equal(bridge.named("save_email_configuration")[1].args.input.signatureImage, null);

  // An image inside the limits is sent byte for byte.
  const small = await imageBytes(page, 300, 90, "image/jpeg");
  await page.setInputFiles(input, { name: "firma.jpg", mimeType: "image/jpeg", buffer: small });
  await page.locator("#email-signature-image-status", { hasText: "firma.jpg (300 × 90 px)" }).waitFor();
  await page.click("#email-signature-image-remove");
  assert.deepEqual(await image(page), {
    status: "La imagen guardada se quitará al guardar la configuración.", preview: null, remove: false, files: 0,
  });
  await page.setInputFiles(input, { name: "firma.jpg", mimeType: "image/jpeg", buffer: small });
  await page.locator("#email-signature-image-status", { hasText: "firma.jpg (300 × 90 px)" }).waitFor();
  await page.click("#save-email-configuration");
  await bridge.waitForCall("save_email_configuration", 3);
  sent = bridge.named("save_email_configuration")[2].args.input;
  assert.deepEqual(Buffer.from(sent.signatureImage), small);
  assert.deepEqual([sent.signatureImageMime, sent.removeSignatureImage], ["image/jpeg", false], "choosing again undoes the removal");

  await page.click("#email-signature-image-remove");
  await page.click("#save-email-configuration");
  await bridge.waitForCall("save_email_configuration", 4);
  sent = bridge.named("save_email_configuration")[3].args.input;
  assert.deepEqual([sent.signatureImage, sent.removeSignatureImage], [null, true]);
  assertClean();
});

const RECORD = {
  clientName: "Comercial <Norte>", sentAt: "2026-03-02 10:15", declarationPeriod: "Febrero 2026",
  recipients: "a@norte.mx;b@norte.mx", subject: "Declaración & acuse", body: "Hola,\n<b>adjunto</b>",
  attachmentNames: ["acuse <1>.pdf", "formato.pdf"], attachmentCount: 2,
};

function logEntries(page) {
  return page.locator(".email-log-entry").evaluateAll((entries) =>
    entries.map((entry) => ({
      heading: [...entry.querySelector(".email-log-entry-heading").children].map((c) => [c.tagName, c.textContent]),
      lines: [...entry.querySelectorAll(":scope > p")].map((p) => [p.querySelector("strong").textContent, p.textContent]),
      open: entry.querySelector("details").open,
      summary: entry.querySelector("summary").textContent,
      body: entry.querySelector(".email-log-body").textContent,
      attachments: [...entry.querySelectorAll(".email-log-attachments li")].map((li) => li.textContent),
    })),
  );
}

test("the log of a chosen month, its texts and its failures", async (t) => {
  const { page, bridge, assertClean } = await openConfiguration(t, { tab: "correo-panel" });
  await bridge.waitForCall("get_email_log");
  await page.locator("#email-log-list .selection-message", { hasText: "No hay correos enviados en el periodo seleccionado." }).waitFor();
  assert.equal(await line(page, "email-log-status"), null);

  bridge.answer("get_email_log", [RECORD]);
  await page.fill("#email-log-year", "2025");
  await page.selectOption("#email-log-month", "11");
  await page.click("#email-log-refresh");
  await page.locator("#email-log-status", { hasText: "1 envío registrado." }).waitFor();
  assert.deepEqual(bridge.named("get_email_log")[1].args, { url: BASE_URL, year: 2025, month: 11 });
  assert.deepEqual(await logEntries(page), [
    {
      heading: [["STRONG", "Comercial <Norte>"], ["SPAN", "2026-03-02 10:15"]],
      lines: [
        ["Periodo declarado:", "Periodo declarado: Febrero 2026"],
        ["Destinatarios:", "Destinatarios: a@norte.mx;b@norte.mx"],
        ["Asunto:", "Asunto: Declaración & acuse"],
      ],
      open: false,
      summary: "Ver cuerpo y archivos (2)",
      body: "Hola,\n<b>adjunto</b>",
      attachments: ["acuse <1>.pdf", "formato.pdf"],
    },
  ]);

  bridge.answer("get_email_log", [RECORD, { ...RECORD, attachmentNames: [], attachmentCount: 0 }]);
  await page.fill("#email-log-year", "0");
  await page.click("#email-log-refresh");
  await page.locator("#email-log-status", { hasText: "2 envíos registrados." }).waitFor();
  assert.deepEqual(bridge.named("get_email_log")[2].args.year, 2026, "0 means the client period's year");
  assert.equal(await page.inputValue("#email-log-year"), "2026");
  assert.deepEqual((await logEntries(page))[1].attachments, ["Sin archivos adjuntos"]);

  // Of two queries, only the newer one is drawn; the older one cannot free the button early.
  bridge.defer("get_email_log");
  await page.selectOption("#email-log-month", "4");
  await page.click("#email-log-refresh");
  const april = await bridge.waitForCall("get_email_log", 4);
  assert.deepEqual([await line(page, "email-log-status"), await page.locator("#email-log-refresh").isDisabled()], [["Consultando bitácora…", "info"], true]);
  const may = callOperation(page, "loadEmailLog");
  const mayCall = await bridge.waitForCall("get_email_log", 5);
  april.resolve([RECORD, RECORD, RECORD]);
  await bridge.quiet(page);
  assert.deepEqual(await line(page, "email-log-status"), ["Consultando bitácora…", "info"], "the older answer is not drawn");
  assert.equal(await page.locator(".email-log-entry").count(), 2);
  assert.equal(await page.locator("#email-log-refresh").isDisabled(), true);
  mayCall.reject("La bitácora de correos respondió con HTTP 500 Internal Server Error");
  await may;
  assert.deepEqual(await line(page, "email-log-status"), ["La bitácora de correos respondió con HTTP 500 Internal Server Error", "error"]);
  assert.equal(await page.locator(".email-log-entry").count(), 0);
  assert.equal(await page.locator("#email-log-refresh").isDisabled(), false);
  assertClean();
});

// A stored image "guardada.png", and "lenta.png" chosen over it whose
// preparation waits for window.__releaseRead().
async function chooseSlowImageOverStored(t) {
  const stored = emailConfiguration({ signatureImageConfigured: true, signatureImageName: "guardada.png" });
  const opened = await openConfiguration(t, {
    tab: "correo-panel",
    setup: (b) => {
      b.answer("get_email_configuration", stored);
      b.answer("save_email_configuration", stored);
    },
  });
  const { page } = opened;
  await page.locator("#email-signature-image-status", { hasText: "guardada.png" }).waitFor();
  await holdPreviewReading(page);
  const png = await imageBytes(page, 200, 60);
  await page.setInputFiles("#email-signature-image-input", { name: "lenta.png", mimeType: "image/png", buffer: png });
  await page.waitForFunction(() => typeof window.__releaseRead === "function");
  return opened;
}

test("an image still being prepared cannot undo a later removal", async (t) => {
  const { page, bridge, assertClean } = await chooseSlowImageOverStored(t);
  await page.click("#email-signature-image-remove");
  await page.evaluate(() => window.__releaseRead());
  await page.waitForFunction(() => window.__readsDone === 1);
  await bridge.quiet(page);
  assert.deepEqual(await image(page), {
    status: "La imagen guardada se quitará al guardar la configuración.", preview: null, remove: false, files: 0,
  });
  await page.click("#save-email-configuration");
  const save = await bridge.waitForCall("save_email_configuration");
  assert.deepEqual([save.args.input.signatureImage, save.args.input.removeSignatureImage], [null, true]);
  assertClean();
});

test("Guardar configuración while an image is being prepared waits for it and sends it", async (t) => {
  const { page, bridge, assertClean } = await openConfiguration(t, { tab: "correo-panel" });
  await page.locator("#email-configuration-status", { hasText: "Sin cuenta SMTP configurada." }).waitFor();
  await holdPreviewReading(page);
  bridge.answer("save_email_configuration", emailConfiguration({ signatureImageConfigured: true, signatureImageName: "lenta.png" }));
  const png = await imageBytes(page, 200, 60);
  await page.setInputFiles("#email-signature-image-input", { name: "lenta.png", mimeType: "image/png", buffer: png });
  await page.waitForFunction(() => typeof window.__releaseRead === "function");
  await page.click("#save-email-configuration");
  await bridge.quiet(page);
  await page.evaluate(() => window.__releaseRead());
  await page.locator("#toast", { hasText: "Configuración de correo guardada." }).waitFor();
  const sent = bridge.named("save_email_configuration")[0].args.input;
  assert.deepEqual([sent.signatureImageName, sent.signatureImageMime, Buffer.from(sent.signatureImage)], ["lenta.png", "image/png", png]);
  assert.notEqual((await image(page)).status, "Preparando imagen para firma de correo…");
  assert.equal(bridge.named("save_email_configuration").length, 1);
  assertClean();
});

test("a configuration load answered after the user edited the form keeps every field and image the user changed", async (t) => {
  const stored = emailConfiguration({
    provider: "otro", email: "guardado@ejemplo.com", signature: "Guardada", smtpHost: "mail.guardado.mx", smtpPort: 465, smtpSecurity: "ssl",
    signatureImageConfigured: true, signatureImageName: "guardada.png", signatureImageData: "data:image/png;base64,iVBORw0KGgo=",
  });
  const { page, bridge, assertClean } = await openConfiguration(t, { tab: "correo-panel" });
  await page.locator("#email-configuration-status", { hasText: "Sin cuenta SMTP configurada." }).waitFor();
  const held = bridge.hold("get_email_configuration");
  const loading = callOperation(page, "loadEmailConfiguration");
  const load = await held.next();
  await page.fill("#email-address", "tecleado@ejemplo.com");
  await page.fill("#email-port", "2525");
  await page.selectOption("#email-security", "none");
  const png = await imageBytes(page, 200, 60);
  await page.setInputFiles("#email-signature-image-input", { name: "nueva.png", mimeType: "image/png", buffer: png });
  await page.locator("#email-signature-image-status", { hasText: "Imagen seleccionada: nueva.png" }).waitFor();
  load.answer(stored);
  await loading;
  const seen = await form(page);
  assert.deepEqual([seen.provider, seen.email, seen.signature, seen.host, seen.port, seen.security], [
    "otro", "tecleado@ejemplo.com", "Guardada", ["mail.guardado.mx", false], ["2525", false], "none",
  ]);
  assert.deepEqual(await image(page), {
    status: "Imagen seleccionada: nueva.png (200 × 60 px). Pulsa Guardar configuración para conservarla.",
    preview: ["data:image/png;base64,", "nueva.png"], remove: true, files: 1,
  });
  bridge.answer("save_email_configuration", stored);
  await page.click("#save-email-configuration");
  const sent = (await bridge.waitForCall("save_email_configuration")).args.input;
  assert.deepEqual([sent.email, sent.signature, sent.smtpPort, sent.smtpSecurity, sent.signatureImageName], [
    "tecleado@ejemplo.com", "Guardada", 2525, "none", "nueva.png",
  ]);
  assertClean();
});

test("a file refused while another is being prepared drops both and says what stays chosen", async (t) => {
  const { page, bridge, assertClean } = await chooseSlowImageOverStored(t);
  assert.equal((await image(page)).status, "Preparando imagen para firma de correo…");
  await page.setInputFiles("#email-signature-image-input", { name: "firma.gif", mimeType: "image/gif", buffer: Buffer.from("GIF89a") });
  await page.locator("#email-configuration-error", { hasText: "La imagen de firma debe ser PNG o JPG." }).waitFor();
  assert.equal((await image(page)).status, "Imagen de firma configurada: guardada.png");
  await page.evaluate(() => window.__releaseRead());
  await page.waitForFunction(() => window.__readsDone === 1);
  await bridge.quiet(page);
  assert.deepEqual(await image(page), { status: "Imagen de firma configurada: guardada.png", preview: null, remove: true, files: 0 });
  await page.click("#save-email-configuration");
  const sent = (await bridge.waitForCall("save_email_configuration")).args.input;
  assert.deepEqual([sent.signatureImage, sent.removeSignatureImage], [null, false]);
  assertClean();
});

test("the log's year is checked in the page: a year outside 2000-2100 is refused in Spanish and nothing is sent", async (t) => {
  const { page, bridge, assertClean } = await openConfiguration(t, { tab: "correo-panel" });
  await bridge.waitForCall("get_email_log");
  const refused = ["Error: El año de la bitácora debe ser un número entero entre 2000 y 2100.", "error"];
  for (const typed of ["1999", "2101", "70000", "2026.5", "-2026", "2e3"]) {
    const queries = bridge.named("get_email_log").length;
    await page.fill("#email-log-year", typed);
    await page.click("#email-log-refresh");
    await page.locator("#email-log-status[data-state='error']").waitFor();
    assert.deepEqual(await line(page, "email-log-status"), refused, typed);
    assert.equal(bridge.named("get_email_log").length, queries, typed);
    assert.equal(await page.locator("#email-log-refresh").isEnabled(), true, typed);
  }
  for (const [typed, sent] of [["2000", 2000], ["2100", 2100], ["", 2026]]) {
    const queries = bridge.named("get_email_log").length;
    await page.fill("#email-log-year", typed);
    await page.click("#email-log-refresh");
    assert.equal((await bridge.waitForCall("get_email_log", queries + 1)).args.year, sent, typed);
    await page.locator("#email-log-refresh:enabled").waitFor();
  }
  assertClean();
});

test("a month of 3,000 sent e-mails keeps only the entries near the screen; one opened far down stays open, and the last is reached", async (t) => {
  const records = Array.from({ length: 3000 }, (_, i) => ({ ...RECORD, clientName: `Cliente ${i + 1}` }));
  const { page, assertClean } = await openConfiguration(t, {
    tab: "correo-panel",
    viewport: { width: 800, height: 600 },
    setup: (b) => b.answer("get_email_log", records),
  });
  await page.locator("#email-log-status", { hasText: "3000 envíos registrados." }).waitFor();
  const list = "#email-log-list";
  assert.ok((await page.locator(`${list} .email-log-entry`).count()) < 100);

  const named = (name) => `${list} .email-log-entry:has(.email-log-entry-heading strong[data-n="${name}"])`;
  await page.evaluate(() => {
    // The names as attributes, to find an entry by its name as it is drawn.
    new MutationObserver(() => {
      for (const strong of document.querySelectorAll("#email-log-list .email-log-entry-heading strong:not([data-n])")) strong.dataset.n = strong.textContent;
    }).observe(document.getElementById("email-log-list"), { childList: true, subtree: true });
  });
  await scrollListTo(page, list, 0);
  assert.equal(await revealRow(page, list, named("Cliente 150")), true);
  await page.click(`${named("Cliente 150")} summary`);
  await page.evaluate(() => document.activeElement?.blur());
  await scrollListTo(page, list, 0);
  // Set aside while far from the screen.
  await page.locator(named("Cliente 150")).waitFor({ state: "detached" });
  assert.equal(await revealRow(page, list, named("Cliente 150")), true);
  assert.equal(await page.locator(`${named("Cliente 150")} details`).evaluate((d) => d.open), true);

  await scrollListTo(page, list, "end");
  const last = await page.locator(`${list} .email-log-entry`).last().locator(".email-log-entry-heading strong").textContent();
  assert.equal(last, "Cliente 3000");
  assertClean();
});
