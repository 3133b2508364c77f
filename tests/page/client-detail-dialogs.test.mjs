// The declaration-file dialog and the e-mail compose dialog of the client detail.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  BASE_URL,
  clientRow,
  clientsReply,
  declarationFile,
  detailReply,
  identity,
  obligation,
  openClients,
  assertStandInCalls,
  standInCalls,
} from "./support/clients-fixture.mjs";

const LIST = clientsReply({ active: [clientRow(7, "Comercial Norte")] });

async function openDetail(page) {
  await page.click('tr[data-client-id="7"]');
  await page.locator("#client-detail h2").waitFor();
}

function dialogLine(page) {
  return page.locator("#declaration-file-action-message").evaluate((el) => [el.textContent, el.dataset.state]);
}

test("the declaration-file dialog shows a declaration and opens its files", async (t) => {
  const isn = obligation({
    id: 50,
    code: "ISN_ESTATAL_MENSUAL",
    name: "ISN <estatal>",
    files: [
      declarationFile(21, { document_type: "formato", operation_number: "OP-5", amount_due: "1,200.00", surcharges: "15.00", presentation_date: "2026-03-09", path: "  /d/formato.pdf " }),
      declarationFile(22, { document_type: "acuse", operation_number: "op-5", file_name: "<af02>.pdf", path: "/d/acuse.pdf" }),
    ],
  });
  const ordinary = obligation({
    id: 51,
    name: "IVA mensual",
    files: [declarationFile(31, { declaration_type: "complementaria", operation_number: "9", credit_balance: "3,000.00", amount_due: "5", path: "/d/missing.pdf", status: "no_localizada" })],
  });
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup(b) {
      b.answer("get_client_detail", detailReply({ client: identity({ client_name: "Norte <SA>", rfc: null }), obligations: [isn, ordinary] }));
      b.defer("open_local_file");
      b.fail("open_local_location", "No se localizó el archivo ni su carpeta: /d/missing.pdf");
    },
  });
  await openDetail(page);
  assert.deepEqual(await page.locator(".declaration-evidence-link").allTextContents(), ["AF02", "Comp 1"]);

  await page.click('.declaration-evidence-link:text-is("AF02")');
  await page.locator("#declaration-file-dialog[open]").waitFor();
  assert.equal(await page.locator("#declaration-file-title").textContent(), "Declaración normal");
  assert.deepEqual(await page.locator(".declaration-file-client").evaluate((el) => [...el.children].map((c) => c.textContent)), ["Norte <SA>", "RFC no registrado"]);
  assert.deepEqual(
    await page.locator(".declaration-file-terms > div").evaluateAll((items) => items.map((item) => `${item.querySelector("dt").textContent}: ${item.querySelector("dd").textContent}`)),
    [
      "Periodo: Febrero 2026",
      "Tipo de declaración: Normal",
      "Obligación: ISN <estatal>",
      "Formato de pago: archivo-21.pdf",
      "Acuse AF02: <af02>.pdf",
      "Fecha de presentación: 2026-03-09",
      "Número de operación: OP-5",
      "Estado del archivo: Enlazado",
    ],
  );
  assert.deepEqual(await page.locator(".declaration-amount").allTextContents(), ["Impuesto Causado: 1,200.00", "Recargos: 15.00"]);
  assert.deepEqual(
    await page.locator(".declaration-file-actions").evaluate((block) => [block.className, block.getAttribute("aria-label"), [...block.children].map((b) => b.textContent)]),
    ["declaration-file-actions declaration-file-actions-isn", "Acciones del documento", ["Abrir Formato de pago", "Abrir Acuse AF02", "Abrir Ubicación"]],
  );

  await page.click('.declaration-file-action:text-is("Abrir Formato de pago")');
  const open = await bridge.waitForCall("open_local_file");
  assert.deepEqual(open.args, { path: "  /d/formato.pdf " });
  assert.deepEqual(await dialogLine(page), ["Abriendo documento…", "info"]);
  assert.equal(await page.locator('.declaration-file-action:text-is("Abrir Formato de pago")').isDisabled(), true);
  open.resolve(null);
  await page.locator("#declaration-file-action-message", { hasText: "Abrir Formato de pago abierto." }).waitFor();
  assert.equal(await page.locator('.declaration-file-action:text-is("Abrir Formato de pago")').isDisabled(), false);
  await page.keyboard.press("Escape");
  await page.locator("#declaration-file-dialog").waitFor({ state: "hidden" });

  await page.click('.declaration-evidence-link:text-is("Comp 1")');
  await page.locator("#declaration-file-title", { hasText: "Declaración complementaria" }).waitFor();
  assert.deepEqual(await page.locator(".declaration-amount").allTextContents(), ["Saldo a favor: 3,000.00"]);
  assert.equal(await page.locator("#declaration-file-action-message").isHidden(), true, "the line starts empty each time");
  assert.deepEqual(
    await page.locator(".declaration-file-action").evaluateAll((buttons) => buttons.map((b) => [b.textContent, b.disabled, b.title])),
    [
      ["Abrir Acuse", false, ""],
      ["Abrir Formato", true, "El escaneo no identificó un PDF como formato de declaración."],
      ["Abrir Ubicación", false, ""],
    ],
  );
  await page.click('.declaration-file-action:text-is("Abrir Ubicación")');
  await page.locator("#declaration-file-action-message", { hasText: "No se localizó el archivo ni su carpeta" }).waitFor();
  assert.deepEqual(bridge.named("open_local_location").map((c) => c.args), [{ path: "/d/missing.pdf" }]);
  assert.deepEqual(await dialogLine(page), ["No se localizó el archivo ni su carpeta: /d/missing.pdf", "error"]);
  await page.click("#close-declaration-file-dialog");
  await page.locator("#declaration-file-dialog").waitFor({ state: "hidden" });

  // The dialog also shows over another view (the Informativas detail uses it).
  await page.click('[data-dashboard-view="principal"]');
  await page.evaluate(() => document.getElementById("declaration-file-dialog").showModal());
  assert.ok((await page.locator("#declaration-file-dialog").boundingBox()).height > 0);
  assertClean();
});

const CONFIG = {
  provider: "otro", email: "despacho@ejemplo.com", signature: "  Ana López\nContadora  ", messageTemplate: "Hola,\nadjunto {{periodo}} ({{mes}}).",
  smtpHost: "smtp.ejemplo.com", smtpPort: 587, smtpSecurity: "starttls", smtpConfigured: true, smtpVerified: true,
  signatureImageConfigured: true, signatureImageName: "<firma>.png", signatureImageData: null,
};

function composeState(page) {
  return page.evaluate(() => ({
    context: document.getElementById("email-compose-context").textContent,
    recipients: document.getElementById("email-compose-recipients").value,
    subject: document.getElementById("email-compose-subject").value,
    body: document.getElementById("email-compose-body").value,
    signature: document.getElementById("email-compose-signature-text").textContent,
    image: document.getElementById("email-compose-signature-image-status").textContent,
    files: [...document.querySelectorAll('#email-compose-file-options input[name="email-file"]')].map((box) => [box.value, box.checked, box.parentElement.textContent]),
    empty: document.querySelector("#email-compose-file-options .selection-message")?.textContent ?? null,
  }));
}

test("composing an e-mail: a late configuration keeps what the user typed; checks; the record sent", async (t) => {
  const files = [declarationFile(11, { file_name: "<acuse>.pdf" }), declarationFile(12, { file_name: "", document_type: "formato" })];
  const { page, bridge, assertClean } = await openClients(t, {
    list: LIST,
    setup(b) {
      b.on("get_clients", (args) => clientsReply({ month: args.month, active: [clientRow(7, "Comercial Norte")] }));
      b.answer(
        "get_client_detail",
        detailReply({
          client: identity({ client_name: "Norte <SA>", email: "norte@ejemplo.com" }),
          obligations: [obligation({ id: 1, files }), obligation({ id: 2, code: "ISR_X", files: [files[0]] }), obligation({ id: 3, informative: true, files: [declarationFile(13)] })],
        }),
      );
      b.defer("get_email_configuration");
      b.defer("send_email");
    },
  });
  // January: the declared month is December of the year before.
  await page.click('[data-client-month="1"]');
  await bridge.waitForCall("get_clients", 2);
  await openDetail(page);
  await page.click("#send-email-button");
  await page.locator("#email-compose-dialog[open]").waitFor();
  const config = await bridge.waitForCall("get_email_configuration");
  assert.deepEqual(await composeState(page), {
    context: "Norte <SA> · Diciembre 2025",
    recipients: "norte@ejemplo.com",
    subject: "Declaración Diciembre 2025",
    body: 'Muy buen día\nEnvío declaración correspondiente a "Diciembre 2025"\nSaludos.',
    signature: "Sin firma de texto",
    image: "Sin imagen de firma.",
    files: [
      ["11", false, "<acuse>.pdf"],
      ["12", false, "PDF sin nombre"],
    ],
    empty: null,
  });

  await page.fill("#email-compose-subject", "Mi asunto");
  config.resolve(CONFIG);
  await page.locator("#email-compose-signature-text", { hasText: "Ana López" }).waitFor();
  const filled = await composeState(page);
  assert.equal(filled.subject, "Mi asunto", "typed before the configuration arrived: kept");
  assert.equal(filled.body, "Hola,\nadjunto Diciembre 2025 (Diciembre 2025).", "untouched: filled from the configuration");
  assert.equal(filled.signature, "Ana López\nContadora");
  assert.equal(filled.image, "Imagen de firma configurada: <firma>.png");

  const send = () => page.click("#email-compose-submit");
  const error = () => page.locator("#email-compose-error").evaluate((el) => (el.hidden ? null : el.textContent));
  for (const recipients of ["", " ; ", "norte@ejemplo.com; otro@ejemplo", "sin-arroba.com", "a b@ejemplo.com"]) {
    await page.fill("#email-compose-recipients", recipients);
    await send();
    assert.equal(await error(), "Captura destinatarios válidos separados con punto y coma (;).", `refused: "${recipients}"`);
  }
  await page.fill("#email-compose-recipients", "  uno@ejemplo.com ;dos@ejemplo.mx ;  ");
  await page.fill("#email-compose-subject", "   ");
  await send();
  assert.equal(await error(), "El asunto y el cuerpo del correo son obligatorios.");
  assert.equal(bridge.named("send_email").length, 0);

  await page.fill("#email-compose-subject", "  Declaración  ");
  await page.check('input[name="email-file"][value="12"]');
  await send();
  const first = await bridge.waitForCall("send_email");
  assert.deepEqual(first.args, {
    url: BASE_URL,
    input: {
      clientId: 7,
      year: 2026,
      month: 1,
      recipients: "uno@ejemplo.com;dos@ejemplo.mx",
      subject: "Declaración",
      body: "Hola,\nadjunto Diciembre 2025 (Diciembre 2025).",
      attachmentIds: [12],
    },
  });
  assert.equal(await page.locator("#email-compose-submit").isDisabled(), true);
  assert.equal(await page.locator("#email-compose-result").textContent(), "Enviando correo y archivos seleccionados…");
  first.reject("El envío del correo respondió con HTTP 502 Bad Gateway");
  await page.locator("#email-compose-error", { hasText: "HTTP 502" }).waitFor();
  assert.equal(await page.locator("#email-compose-result").isHidden(), true);
  assert.equal(await page.locator("#email-compose-dialog").isVisible(), true);
  assert.equal(await page.locator("#email-compose-submit").isDisabled(), false);

  const calls = (await standInCalls(page)).length;
  const lists = bridge.named("get_clients").length;
  await send();
  (await bridge.waitForCall("send_email", 2)).resolve({ message: "", recipients: 2, attachments: 1 });
  await page.locator("#email-compose-dialog").waitFor({ state: "hidden" });
  await page.locator("#toast", { hasText: "Correo enviado correctamente." }).waitFor();
  await bridge.waitForCall("get_clients", lists + 1);
  await assertStandInCalls(page, calls, [["loadDashboard"], ["loadEmailLog"]]);

  // Opened again, with the configuration now held: filled at once, nothing asked.
  await page.click("#send-email-button");
  await page.locator("#email-compose-dialog[open]").waitFor();
  const again = await composeState(page);
  assert.equal(again.subject, "Declaración Diciembre 2025");
  assert.equal(again.body, "Hola,\nadjunto Diciembre 2025 (Diciembre 2025).");
  assert.equal(await page.locator("#email-compose-error").isHidden(), true);
  assert.equal(bridge.named("get_email_configuration").length, 1);
  await page.click("#cancel-email-compose");
  await page.locator("#email-compose-dialog").waitFor({ state: "hidden" });
  assertClean();
});

test("a client without linked PDFs is told so", async (t) => {
  const { page, assertClean } = await openClients(t, {
    list: LIST,
    setup(b) {
      b.answer("get_client_detail", detailReply({ client: identity({ email: null }), obligations: [obligation()] }));
      b.answer("get_email_configuration", { ...CONFIG, messageTemplate: "", signature: "", signatureImageConfigured: true, signatureImageName: null });
    },
  });
  await openDetail(page);
  await page.click("#send-email-button");
  await page.locator("#email-compose-signature-image-status", { hasText: "Imagen de firma configurada." }).waitFor();
  const state = await composeState(page);
  assert.equal(state.recipients, "");
  assert.equal(state.context, "Comercial Norte · Febrero 2026");
  assert.equal(state.body, 'Muy buen día\nEnvío declaración correspondiente a "Febrero 2026"\nSaludos.');
  assert.equal(state.signature, "Sin firma de texto");
  assert.equal(state.empty, "No hay PDF enlazados a las obligaciones de este periodo.");
  await page.keyboard.press("Escape");
  await page.locator("#email-compose-dialog").waitFor({ state: "hidden" });
  assertClean();
});

// The detail of a client with an address, its sends held by the test.
async function openDetailWithHeldSends(t) {
  const opened = await openClients(t, {
    list: LIST,
    setup(b) {
      b.answer("get_client_detail", detailReply({ client: identity({ client_name: "Comercial Norte", email: "norte@ejemplo.com" }) }));
      b.answer("get_email_configuration", CONFIG);
    },
  });
  const sends = opened.bridge.hold("send_email");
  await openDetail(opened.page);
  return { ...opened, sends };
}

test("an e-mail send that ends after its dialog was closed leaves the dialog opened since alone; the list still reloads", async (t) => {
  const { page, bridge, assertClean, sends } = await openDetailWithHeldSends(t);
  const state = () =>
    page.evaluate(() => [
      document.getElementById("email-compose-dialog").open,
      document.getElementById("email-compose-subject").value,
      document.getElementById("email-compose-error").textContent,
      document.getElementById("email-compose-result").textContent,
      document.getElementById("email-compose-submit").disabled,
    ]);
  for (const { release, reloads } of [
    { release: (held) => held.answer({ message: "Correo enviado a norte@ejemplo.com." }), reloads: true },
    { release: (held) => held.fail("El servidor de correo rechazó el mensaje."), reloads: false },
  ]) {
    await page.click("#send-email-button");
    await page.locator("#email-compose-dialog[open]").waitFor();
    await page.click("#email-compose-submit");
    const held = await sends.next();
    await page.click("#cancel-email-compose");
    await page.click("#send-email-button");
    await page.locator("#email-compose-dialog[open]").waitFor();
    await page.fill("#email-compose-subject", "Lo que el usuario escribe");
    const lists = bridge.named("get_clients").length;
    release(held);
    await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 100)));
    assert.deepEqual(await state(page), [true, "Lo que el usuario escribe", "", "", false]);
    assert.equal(await page.locator("#toast", { hasText: "Correo enviado a" }).count(), 0, "no toast over a dialog that sent nothing");
    if (reloads) await bridge.waitForCall("get_clients", lists + 1);
    await page.click("#cancel-email-compose");
  }
  assertClean();
});

test("an e-mail send whose dialog was closed, with no other dialog opened since, still toasts its outcome", async (t) => {
  const { page, assertClean, sends } = await openDetailWithHeldSends(t);
  for (const [name, close, release, toast] of [
    ["sent, closed with Cancelar", () => page.click("#cancel-email-compose"), (held) => held.answer({ message: "Correo enviado a norte@ejemplo.com." }), "Correo enviado a norte@ejemplo.com."],
    ["refused, closed with Escape", () => page.keyboard.press("Escape"), (held) => held.fail("El servidor de correo rechazó el mensaje."), "El servidor de correo rechazó el mensaje."],
  ]) {
    await page.click("#send-email-button");
    await page.locator("#email-compose-dialog[open]").waitFor();
    await page.click("#email-compose-submit");
    const held = await sends.next();
    await close();
    await page.locator("#email-compose-dialog").waitFor({ state: "hidden" });
    release(held);
    await page.locator("#toast.is-visible", { hasText: toast }).waitFor();
    assert.equal(await page.locator("#email-compose-dialog").evaluate((dialog) => dialog.open), false, name);
  }
  assertClean();
});
