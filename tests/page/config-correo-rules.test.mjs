// The rules of the Correo tab that need no document; they run in node itself.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  authorizationNote,
  emailLogCount,
  isValidSenderAddress,
  loadedConfigurationStatus,
  pollWaitSeconds,
  portNumber,
  savedConfigurationStatus,
  secondsOr,
  signatureImageSize,
  sleepMilliseconds,
  signatureImageStatus,
} from "../../src/ui/page/js/views/configuracion/config-correo-rules.js";

test("the sender address needs a name, an @ and a dotted domain without blanks", () => {
  const cases = [
    ["ana@despacho.mx", true],
    ["  ana@despacho.com.mx  ", true],
    ["a@b.c", true],
    ["ana@despacho", false],
    ["ana@.mx", false],
    ["ana@despacho.", false],
    ["@despacho.mx", false],
    ["ana@@despacho.mx", false],
    ["ana lopez@despacho.mx", false],
    ["ana@despacho.mx otro", false],
    ["", false],
    [null, false],
  ];
  for (const [address, valid] of cases) assert.equal(isValidSenderAddress(address), valid, String(address));
});

test("signature images are reduced into 600 × 180 px and never enlarged", () => {
  const cases = [
    [[1200, 200], { reduced: true, width: 600, height: 100 }],
    [[300, 90], { reduced: false, width: 300, height: 90 }],
    [[100, 400], { reduced: true, width: 45, height: 180 }],
    [[600, 180], { reduced: false, width: 600, height: 180 }],
    [[601, 1], { reduced: true, width: 600, height: 1 }],
    [[100000, 1], { reduced: true, width: 600, height: 1 }],
  ];
  for (const [[width, height], expected] of cases) assert.deepEqual(signatureImageSize(width, height), expected, `${width}×${height}`);
});

test("the waits of the authorisation follow the backend but never go below 2 s", () => {
  const cases = [
    // [interval, current wait, next wait]
    [1, 5, 2],
    [undefined, 5, 5],
    [0, 5, 5],
    ["7", 5, 5],
    [10, 2, 10],
    [0, 10, 10],
    [null, 3, 3],
    [3, 10, 3],
  ];
  for (const [interval, current, next] of cases) assert.equal(pollWaitSeconds(interval, current), next, `${interval} after ${current}`);
  assert.equal(secondsOr(undefined, 900), 900);
  assert.equal(secondsOr(0, 900), 900);
  assert.equal(secondsOr(120, 900), 120);
});

test("each sleep of the authorisation ends by the code's expiry, never below 2 s, and fits a timer", () => {
  const now = 1_000_000;
  const cases = [
    // [wait s, deadline, ms]
    [5, now + 900_000, 5000],
    [600, now + 30_000, 30_000],
    [5, now + 500, 2000],
    [5, now - 10_000, 2000],
    // An interval too long for a browser timer would fire at once, in a tight loop.
    [2_147_484, now + 900_000, 900_000],
    [2_147_484, now + 10 ** 13, 2_147_483_647],
  ];
  for (const [wait, deadline, expected] of cases) assert.equal(sleepMilliseconds(wait, deadline, now), expected, `${wait} s`);
});

test("texts built from an e-mail configuration", () => {
  const cases = [
    [loadedConfigurationStatus({ provider: "outlook", smtpVerified: true, smtpConfigured: true }), "Cuenta Microsoft autorizada."],
    [loadedConfigurationStatus({ provider: "gmail", smtpVerified: true }), "Cuenta SMTP verificada."],
    [loadedConfigurationStatus({ provider: "gmail", smtpVerified: false, smtpConfigured: true }), "Configuración guardada; falta verificar la conexión SMTP."],
    [loadedConfigurationStatus({ provider: "hotmail" }), "Sin cuenta SMTP configurada."],
    [savedConfigurationStatus({ smtpConfigured: true }), "Configuración de correo guardada. Falta verificar la conexión SMTP desde el módulo de envío."],
    [savedConfigurationStatus({ smtpConfigured: false }), "Configuración de correo guardada sin contraseña de aplicación."],
    [signatureImageStatus({ signatureImageConfigured: true, signatureImageName: "firma.png" }), "Imagen de firma configurada: firma.png"],
    [signatureImageStatus({ signatureImageConfigured: true, signatureImageName: null }), "Imagen de firma configurada."],
    [signatureImageStatus({ signatureImageConfigured: false, signatureImageName: "vieja.png" }), "No hay imagen de firma."],
    [authorizationNote("hotmail", true), "Cuenta Microsoft autorizada para el envío."],
    [authorizationNote("outlook", false), "Cuenta Microsoft pendiente de autorización."],
    [authorizationNote("gmail", true), "Los demás proveedores se conectan mediante SMTP."],
    [authorizationNote("otro", false), "Los demás proveedores se conectan mediante SMTP."],
    [emailLogCount(1), "1 envío registrado."],
    [emailLogCount(2), "2 envíos registrados."],
  ];
  for (const [actual, expected] of cases) assert.equal(actual, expected);
});

test("the SMTP port is empty (sent as 0) or a whole number 1-65535; anything else is refused in Spanish", () => {
  assert.deepEqual(["", "  ", "587", " 1 ", "65535"].map(portNumber), [0, 0, 587, 1, 65535]);
  for (const typed of ["0", "65536", "70000", "25.5", "-1", "1e3", "abc"]) {
    assert.throws(() => portNumber(typed), { message: "El puerto SMTP debe ser un número entero entre 1 y 65535." }, typed);
  }
});
