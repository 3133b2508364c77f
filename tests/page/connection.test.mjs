// The connection screen: discovery, the check of a server, sign-in and
// registration, what is kept in local storage, and the races between checks.
import assert from "node:assert/strict";
import { test } from "node:test";
import { discovered, health, openPage, shownText, standardStart } from "./support/harness.mjs";

const A = discovered("Despacho", "192.168.1.20", 8766);
const B = discovered("Sucursal", "192.168.1.30", 8766);
const URL_A = "http://192.168.1.20:8766";
const URL_B = "http://192.168.1.30:8766";
const RECORD_A = '{"serverName":"Despacho","ipFallback":"192.168.1.20","apiPort":8766}';
const RECORD_B = '{"serverName":"Sucursal","ipFallback":"192.168.1.30","apiPort":8766}';
const CHECK_FAILED = "No fue posible consultar el servidor seleccionado.";

async function resultLine(page, id) {
  return page.locator(`#${id}`).evaluate((el) => ({ text: el.textContent, state: el.dataset.state, hidden: el.hidden }));
}

async function card(page) {
  return page.evaluate(() => ({
    title: document.querySelector("#authentication-title").textContent,
    description: document.querySelector("#authentication-description").hidden
      ? null
      : document.querySelector("#authentication-description").textContent,
    formHidden: document.querySelector("#authentication-form").hidden,
    submitDisabled: document.querySelector("#authentication-submit").disabled,
    submitText: document.querySelector("#authentication-submit").textContent,
  }));
}

async function waitForForm(page) {
  await page.locator("#authentication-form").waitFor({ state: "visible" });
}

test("first start with nothing saved and no backend answering", async (t) => {
  const { page, bridge, storage, assertClean } = await openPage(t, { setup: (b) => standardStart(b) });
  await page.locator("#discover-server:not([disabled]):not([aria-disabled='true'])").waitFor();
  assert.deepEqual(await resultLine(page, "connection-result"), {
    text: "No hay servidores guardados ni encontrados. Verifica el servicio y actualiza la búsqueda.",
    state: "error",
    hidden: false,
  });
  assert.equal(await page.locator("#server-list .server-empty strong").textContent(), "No se encontraron servidores.");
  assert.equal(
    await page.locator("#server-list .server-empty span").textContent(),
    "Verifica que el servicio esté iniciado y actualiza la búsqueda.",
  );
  assert.deepEqual(await card(page), {
    title: "Iniciar sesión",
    description: "Captura tus credenciales para consultar el sistema.",
    formHidden: true,
    submitDisabled: true,
    submitText: "Ingresar",
  });
  assert.equal(await page.locator("#discover-server").textContent(), "Encontrar servidores");
  assert.deepEqual(bridge.calls, [
    { name: "get_system_version", hasArgs: false, args: undefined },
    { name: "discover_servers", hasArgs: false, args: undefined },
  ]);
  assert.deepEqual(await storage(), { "quelvar.servers": "[]" });
  assertClean();
});

test("a discovered server is checked and offers the sign-in form; storage keeps exact records", async (t) => {
  const { page, bridge, storage, assertClean } = await openPage(t, {
    setup(b) {
      standardStart(b, { servers: [{ ...A, backend_version: null, protocol_version: 1 }] });
      b.answer("check_backend", health("Despacho Central", { backend: "1.0.0" }));
      b.answer("get_auth_status", { setupRequired: false });
    },
  });
  await waitForForm(page);
  assert.deepEqual(bridge.names(), ["get_system_version", "discover_servers", "check_backend", "get_auth_status"]);
  assert.deepEqual(bridge.named("check_backend")[0].args, { url: URL_A });
  assert.deepEqual(bridge.named("get_auth_status")[0].args, { url: URL_A });
  assert.deepEqual(await card(page), {
    title: "Iniciar sesión",
    description: "Captura tus credenciales para consultar el sistema.",
    formHidden: false,
    submitDisabled: false,
    submitText: "Ingresar",
  });
  assert.equal(await page.locator("#authentication-confirm-field").isHidden(), true);
  assert.equal(await page.locator("#authentication-password").getAttribute("autocomplete"), "current-password");
  assert.equal(await page.locator("#authentication-password").getAttribute("minlength"), null);
  assert.equal(await page.evaluate(() => document.activeElement.id), "authentication-username");
  // Choosing the server after discovery cleared the line.
  assert.deepEqual(await resultLine(page, "connection-result"), { text: "", state: "info", hidden: true });
  assert.equal(await shownText(page, "#authentication-result"), null);
  // The health answer renamed the server and filled its backend version.
  assert.deepEqual(await storage(), {
    "quelvar.servers":
      '[{"server_name":"Despacho Central","api_port":8766,"host":"192.168.1.20","protocol_version":1,"backend_version":"1.0.0"}]',
    "quelvar.connection": RECORD_A,
  });
  assert.match(await page.locator(".server-option.is-selected").textContent(), /Despacho Central.*Backend: v1\.0\.0.*✓/);
  assertClean();
});

test("a saved last connection is checked at once, and discovery preferring it checks nothing twice", async (t) => {
  const { page, bridge, assertClean } = await openPage(t, {
    storage: { "quelvar.connection": RECORD_A },
    setup(b) {
      b.answer("get_system_version", "1.0.0");
      b.defer("discover_servers");
      b.answer("check_backend", health("Despacho"));
      b.answer("get_auth_status", { setupRequired: false });
    },
  });
  const discovery = await bridge.waitForCall("discover_servers");
  // Checked while discovery still runs.
  await waitForForm(page);
  assert.equal(await page.locator("#discover-server").textContent(), "Detectando…");
  assert.equal(await page.locator("#discover-server").isDisabled(), true);
  assert.deepEqual(await resultLine(page, "connection-result"), {
    text: "Actualizando servidores encontrados en la red local…",
    state: "info",
    hidden: false,
  });
  discovery.resolve([A, B]);
  await page.locator("#discover-server:not([disabled]):not([aria-disabled='true'])").waitFor();
  assert.equal(await page.locator("#discover-server").textContent(), "Encontrar servidores");
  assert.deepEqual(bridge.names(), ["get_system_version", "check_backend", "discover_servers", "get_auth_status"]);
  // The success text of discovery is written but never displayed.
  assert.deepEqual(await resultLine(page, "connection-result"), {
    text: "Servidores disponibles: 2. Selecciona uno e ingresa tus credenciales.",
    state: "success",
    hidden: false,
  });
  assert.equal(await page.locator("#connection-result").isVisible(), false);
  assert.equal(await page.locator(".server-option").count(), 2);
  assert.equal(await page.locator(".server-option.is-selected strong").textContent(), "Despacho");
  assert.equal(await page.locator("#authentication-form").isVisible(), true);
  assertClean();
});

test("registration: confirmation, marks, mismatch refused locally, short password left to the backend", async (t) => {
  const { page, bridge, storage, assertClean } = await openPage(t, {
    setup(b) {
      standardStart(b, { servers: [A] });
      b.answer("check_backend", health("Despacho"));
      b.answer("get_auth_status", { setupRequired: true });
      b.defer("setup_admin");
    },
  });
  await waitForForm(page);
  assert.deepEqual(await card(page), {
    title: "Registrar administrador inicial",
    description:
      "Configuración inicial después de instalar el sistema. Define el nombre y confirma la contraseña del administrador; este registro solo se realiza una vez.",
    formHidden: false,
    submitDisabled: false,
    submitText: "Registrar administrador inicial",
  });
  const marks = await page.evaluate(() => {
    const pass = document.querySelector("#authentication-password");
    const confirm = document.querySelector("#authentication-confirm-password");
    return {
      confirmShown: !document.querySelector("#authentication-confirm-field").hidden,
      confirmEnabled: !confirm.disabled,
      confirmRequired: confirm.required,
      minLengths: [pass.getAttribute("minlength"), confirm.getAttribute("minlength")],
      autocomplete: pass.getAttribute("autocomplete"),
    };
  });
  assert.deepEqual(marks, {
    confirmShown: true,
    confirmEnabled: true,
    confirmRequired: true,
    minLengths: ["6", "6"],
    autocomplete: "new-password",
  });

  await page.fill("#authentication-username", "  admin  ");
  await page.fill("#authentication-password", "abcde");
  await page.fill("#authentication-confirm-password", "abcdf");
  await page.click("#authentication-submit");
  assert.deepEqual(await resultLine(page, "authentication-result"), {
    text: "Las contraseñas no coinciden.",
    state: "error",
    hidden: false,
  });
  assert.equal(bridge.named("setup_admin").length, 0);

  await page.fill("#authentication-confirm-password", "abcde");
  await page.click("#authentication-submit");
  const call = await bridge.waitForCall("setup_admin");
  assert.deepEqual(call.args, {
    url: URL_A,
    input: { username: "admin", password: "abcde", confirmPassword: "abcde" },
  });
  assert.equal(await page.locator("#authentication-submit").isDisabled(), true);
  assert.equal((await resultLine(page, "authentication-result")).text, "Registrando administrador…");
  call.reject("La contraseña debe tener al menos 6 caracteres");
  await page.locator("#authentication-submit:not([disabled]):not([aria-disabled='true'])").waitFor();
  assert.deepEqual(await resultLine(page, "authentication-result"), {
    text: "La contraseña debe tener al menos 6 caracteres",
    state: "error",
    hidden: false,
  });
  assert.equal((await storage())["quelvar.connection"], RECORD_A);
  assertClean();
});

test("sign-in sends no confirmation, shows the native failure as received, and opens the shell", async (t) => {
  const { page, bridge, storage, assertClean } = await openPage(t, {
    storage: { "quelvar.connection": RECORD_B },
    setup(b) {
      standardStart(b, { servers: [A] });
      b.answer("check_backend", health("Sucursal"));
      b.answer("get_auth_status", { setupRequired: false });
      b.defer("login");
    },
  });
  await waitForForm(page);
  await page.fill("#authentication-username", " ana ");
  await page.fill("#authentication-password", " clave ");
  await page.click("#authentication-submit");
  let call = await bridge.waitForCall("login");
  assert.deepEqual(call.args, { url: URL_B, input: { username: "ana", password: " clave ", confirmPassword: null } });
  assert.equal((await resultLine(page, "authentication-result")).text, "Iniciando sesión…");
  assert.equal(await page.locator("#authentication-submit").isDisabled(), true);
  call.reject("Usuario o contraseña incorrectos");
  await page.locator("#authentication-submit:not([disabled]):not([aria-disabled='true'])").waitFor();
  assert.deepEqual(await resultLine(page, "authentication-result"), {
    text: "Usuario o contraseña incorrectos",
    state: "error",
    hidden: false,
  });

  await page.click("#authentication-submit");
  call = await bridge.waitForCall("login", 2);
  call.resolve({ id: 4, username: "ana", role: "usuario", isMaster: false });
  await page.locator("#dashboard-screen").waitFor({ state: "visible" });
  assert.equal(await page.locator("#connection-screen").isHidden(), true);
  assert.equal(await page.locator("#authentication-card").isHidden(), true);
  assert.equal(await page.inputValue("#authentication-password"), "");
  assert.equal(await page.inputValue("#authentication-username"), " ana ");
  assert.equal((await storage())["quelvar.connection"], RECORD_B);
  assertClean();
});

test("compatibility of the health answer: protocol and client version", async (t) => {
  const cases = [
    {
      name: "protocol 2",
      version: "1.0.0",
      health: { protocol: 2, backend: "1.0.0" },
      message:
        "El servidor requiere el protocolo 2, pero este cliente utiliza el protocolo 1. Actualiza Quelvar para continuar.",
    },
    {
      name: "backend newer than the client",
      version: "1.0.0",
      health: { protocol: 1, backend: " 1.0.1 " },
      message: "El backend del servidor es 1.0.1 y este cliente es 1.0.0. Actualiza el cliente antes de conectarte.",
    },
    { name: "client newer than the backend", version: "1.0.1", health: { protocol: 1, backend: "1.0.0" }, message: null },
    { name: "pre-release backend", version: "1.0.0", health: { protocol: 1, backend: "1.0.0-rc2" }, message: null },
    { name: "unknown protocol", version: "1.0.0", health: { protocol: 0, backend: "" }, message: null },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t) => {
      const { page, bridge, storage, assertClean } = await openPage(t, {
        setup(b) {
          standardStart(b, { version: c.version, servers: [{ ...A, backend_version: "" }] });
          b.answer("check_backend", health("Despacho", c.health));
          b.answer("get_auth_status", { setupRequired: false });
        },
      });
      await page.locator("#discover-server:not([disabled]):not([aria-disabled='true'])").waitFor();
      if (c.message === null) {
        await waitForForm(page);
        assert.equal(await page.locator("#authentication-title").textContent(), "Iniciar sesión");
      } else {
        await page.locator("#authentication-title", { hasText: "Versión incompatible" }).waitFor();
        assert.deepEqual(await card(page), {
          title: "Versión incompatible",
          description: c.message,
          formHidden: true,
          submitDisabled: true,
          submitText: "Ingresar",
        });
        assert.deepEqual(await resultLine(page, "authentication-result"), { text: c.message, state: "error", hidden: false });
        assert.deepEqual(await resultLine(page, "connection-result"), { text: c.message, state: "error", hidden: false });
        assert.equal(bridge.named("get_auth_status").length, 0);
        // The record is written before the test, and the list now warns about the server.
        assert.equal((await storage())["quelvar.connection"], RECORD_A);
        assert.equal(await page.locator(".server-option-warning").textContent(), c.message);
      }
      assertClean();
    });
  }
});

test("a failed check shows the fixed text in both lines and keeps the form hidden", async (t) => {
  for (const failing of ["check_backend", "get_auth_status"]) {
    await t.test(failing, async (t) => {
      const { page, assertClean } = await openPage(t, {
        setup(b) {
          standardStart(b, { servers: [A] });
          b.answer("check_backend", health("Despacho"));
          b.answer("get_auth_status", { setupRequired: false });
          b.fail(failing, "No se pudo conectar con el backend en http://192.168.1.20:8766");
        },
      });
      await page.locator("#discover-server:not([disabled]):not([aria-disabled='true'])").waitFor();
      await page.locator("#authentication-result", { hasText: CHECK_FAILED }).waitFor();
      assert.deepEqual(await resultLine(page, "authentication-result"), { text: CHECK_FAILED, state: "error", hidden: false });
      assert.deepEqual(await resultLine(page, "connection-result"), { text: CHECK_FAILED, state: "error", hidden: false });
      const state = await card(page);
      assert.equal(state.title, "Iniciar sesión");
      assert.equal(state.formHidden, true);
      assert.equal(state.submitDisabled, true);
      assertClean();
    });
  }
});

test("choosing B while A's check is pending drops A's answer, checks B and logs out of A", async (t) => {
  const { page, bridge, storage, assertClean } = await openPage(t, {
    setup(b) {
      standardStart(b, { servers: [A, B] });
      b.defer("check_backend");
      b.answer("get_auth_status", { setupRequired: false });
      b.answer("logout", null);
      b.answer("login", { id: 1, username: "ana", role: "administrador", isMaster: true });
    },
  });
  const checkA = await bridge.waitForCall("check_backend");
  assert.deepEqual(checkA.args, { url: URL_A });
  assert.equal((await resultLine(page, "authentication-result")).text, "Consultando el estado del servidor…");

  await page.click(".server-option:has-text('Sucursal')");
  const checkB = await bridge.waitForCall("check_backend", 2);
  assert.deepEqual(checkB.args, { url: URL_B });
  assert.deepEqual(bridge.named("logout").map((c) => c.args), [{ url: URL_A }]);

  checkA.resolve(health("Despacho"));
  checkB.resolve(health("Sucursal"));
  await waitForForm(page);
  assert.deepEqual(bridge.named("get_auth_status").map((c) => c.args), [{ url: URL_B }]);
  assert.equal((await storage())["quelvar.connection"], RECORD_B);
  assert.equal(await page.locator(".server-option.is-selected strong").textContent(), "Sucursal");

  await page.fill("#authentication-username", "ana");
  await page.fill("#authentication-password", "secreto");
  await page.click("#authentication-submit");
  assert.deepEqual((await bridge.waitForCall("login")).args.url, URL_B);
  await page.locator("#dashboard-screen").waitFor({ state: "visible" });
  assertClean();
});

test("choosing an incompatible server makes a pending check of another server stale", async (t) => {
  const old = discovered("Antiguo", "192.168.1.40", 8766, { protocol: 2 });
  const { page, bridge, storage, assertClean } = await openPage(t, {
    setup(b) {
      standardStart(b, { servers: [A, old] });
      b.defer("check_backend");
      b.answer("get_auth_status", { setupRequired: false });
    },
  });
  const checkA = await bridge.waitForCall("check_backend");
  await page.click(".server-option:has-text('Antiguo')");
  const message =
    "El servidor requiere el protocolo 2, pero este cliente utiliza el protocolo 1. Actualiza Quelvar para continuar.";
  await page.locator("#authentication-title", { hasText: "Versión incompatible" }).waitFor();

  checkA.resolve(health("Despacho"));
  // Let the late answer arrive and be dropped.
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
  assert.deepEqual(await card(page), {
    title: "Versión incompatible",
    description: message,
    formHidden: true,
    submitDisabled: true,
    submitText: "Ingresar",
  });
  assert.deepEqual(await resultLine(page, "connection-result"), { text: message, state: "error", hidden: false });
  assert.equal(await page.locator(".server-option.is-selected strong").textContent(), "Antiguo");
  // Nothing is sent for the incompatible choice, and A's answer left no trace.
  assert.deepEqual(bridge.names(), ["get_system_version", "discover_servers", "check_backend"]);
  assert.equal((await storage())["quelvar.connection"], undefined);
  // The form cannot be submitted for A behind the user's back.
  await page.evaluate(() => document.querySelector("#authentication-form").requestSubmit());
  assert.equal(bridge.named("login").length, 0);
  assertClean();
});

test("one sign-in at a time: while it runs no other server is chosen and no second one is sent", async (t) => {
  const { page, bridge, storage, assertClean } = await openPage(t, {
    setup(b) {
      standardStart(b, { servers: [A, B] });
      b.on("check_backend", (args) => health(args.url === URL_A ? "Despacho" : "Sucursal"));
      b.answer("get_auth_status", { setupRequired: false });
      b.answer("logout", null);
    },
  });
  const logins = bridge.hold("login");
  const signIn = async () => {
    await waitForForm(page);
    await page.fill("#authentication-username", "ana");
    await page.fill("#authentication-password", "secreto");
    await page.click("#authentication-submit");
    return logins.next();
  };
  const first = await signIn();
  assert.equal(first.args.url, URL_A);
  // While A answers slowly the user picks B and sends the form again.
  await page.click(".server-option:has-text('Sucursal')");
  assert.deepEqual(await resultLine(page, "connection-result"), {
    text: "Espera a que termine el inicio de sesión en curso.",
    state: "info",
    hidden: false,
  });
  await page.evaluate(() => document.querySelector("#authentication-form").requestSubmit());
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
  assert.deepEqual(bridge.named("check_backend").map((c) => c.args.url), [URL_A]);
  assert.deepEqual(bridge.named("logout"), []);
  assert.equal(logins.calls.length, 1);
  assert.equal(await page.locator(".server-option.is-selected strong").textContent(), "Despacho");

  // Once A has refused, B can be chosen and signed into.
  first.fail("Usuario o contraseña incorrectos");
  await page.locator("#authentication-result", { hasText: "Usuario o contraseña incorrectos" }).waitFor();
  assert.equal((await resultLine(page, "connection-result")).hidden, true);
  await page.click(".server-option:has-text('Sucursal')");
  await bridge.waitForCall("check_backend", 2);
  const second = await signIn();
  assert.equal(second.args.url, URL_B);
  assert.deepEqual(bridge.named("logout").map((c) => c.args.url), [URL_A]);
  second.answer({ id: 1, username: "ana", role: "administrador", isMaster: false });
  await page.locator("#dashboard-screen").waitFor({ state: "visible" });
  assert.equal(await page.locator("#sidebar-server-name").textContent(), "Sucursal");
  assert.equal((await storage())["quelvar.connection"], RECORD_B);
  assertClean();
});

test("a discovery that ends after sign-in chooses nothing and sends no logout", async (t) => {
  const { page, bridge, assertClean } = await openPage(t, {
    storage: { "quelvar.servers": JSON.stringify([A, B]), "quelvar.connection": RECORD_A },
    setup(b) {
      b.answer("get_system_version", "1.0.0");
      b.defer("discover_servers");
      b.on("check_backend", (args, call) =>
        args.url === URL_A ? health("Despacho") : new Promise((resolve) => (call.resolve = resolve)),
      );
      b.answer("get_auth_status", { setupRequired: false });
      b.answer("logout", null);
      b.defer("login");
    },
  });
  await waitForForm(page);
  await page.fill("#authentication-username", "ana");
  await page.fill("#authentication-password", "secreto");
  await page.click("#authentication-submit");
  const login = await bridge.waitForCall("login");
  login.resolve({ id: 1, username: "ana", role: "usuario", isMaster: false });
  await page.locator("#dashboard-screen").waitFor({ state: "visible" });
  // Discovery now prefers A, the server in use: no logout may reach the shared session.
  (await bridge.waitForCall("discover_servers")).resolve([A, B]);
  await page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 50)));
  assert.deepEqual(bridge.named("logout"), []);
  assert.deepEqual(bridge.named("check_backend").map((c) => c.args.url), [URL_A]);
  assert.equal(await page.locator("#dashboard-screen").isVisible(), true);
  assertClean();
});

test("stored servers: unreadable values, merging by host, and the preferred server", async (t) => {
  const cases = [
    {
      name: "servers text that is not JSON is removed; the last connection alone is listed",
      storage: { "quelvar.servers": "{no json", "quelvar.connection": RECORD_B },
      listed: ["Sucursal"],
      selected: "Sucursal",
      serversAfterStart: null,
    },
    {
      name: "an array holding null is removed",
      storage: { "quelvar.servers": JSON.stringify([A, null]) },
      listed: [],
      serversAfterStart: null,
    },
    {
      name: "a value that is no array is ignored and kept",
      storage: { "quelvar.servers": '{"server_name":"x"}' },
      listed: [],
      serversAfterStart: '{"server_name":"x"}',
    },
    {
      name: "unreadable last connection is removed",
      storage: { "quelvar.servers": JSON.stringify([A]), "quelvar.connection": "nope" },
      listed: ["Despacho"],
      selected: "Despacho",
      connectionAfterStart: null,
    },
    {
      name: "the saved last connection is preferred even when listed second, and overrides its saved entry",
      storage: {
        "quelvar.servers": JSON.stringify([A, { ...B, backend_version: "0.9.0", extra: 1 }]),
        "quelvar.connection": RECORD_B,
      },
      listed: ["Despacho", "Sucursal"],
      selected: "Sucursal",
      versions: ["Backend: v1.0.0", "Backend: no disponible"],
    },
    {
      name: "entries without a name or a port are dropped; a host-less entry uses its name",
      storage: {
        "quelvar.servers": JSON.stringify([
          { server_name: "", api_port: 1, host: "h" },
          { server_name: "Cero", api_port: 0, host: "h0" },
          { server_name: "Solo", api_port: "9000" },
        ]),
      },
      listed: ["Solo"],
      selected: "Solo",
    },
  ];
  for (const c of cases) {
    await t.test(c.name, async (t) => {
      const { page, bridge, storage, assertClean } = await openPage(t, {
        storage: c.storage,
        load: false,
        setup(b) {
          b.answer("get_system_version", "1.0.0");
          b.defer("discover_servers");
          b.defer("check_backend");
        },
      });
      await page.goto(page.url().replace(/\/blank$/, "/"));
      await bridge.waitForCall("discover_servers");
      const names = await page.locator(".server-option strong").allTextContents();
      assert.deepEqual(names, c.listed);
      if (c.selected) assert.equal(await page.locator(".server-option.is-selected strong").textContent(), c.selected);
      if (c.versions) {
        assert.deepEqual(
          await page.locator(".server-option-text > span:not(.server-option-warning)").allTextContents(),
          c.versions,
        );
      }
      const saved = await storage();
      if ("serversAfterStart" in c) assert.equal(saved["quelvar.servers"], c.serversAfterStart ?? undefined);
      if ("connectionAfterStart" in c) assert.equal(saved["quelvar.connection"], c.connectionAfterStart ?? undefined);
      if (c.selected) {
        const check = await bridge.waitForCall("check_backend");
        assert.ok(check.args.url.endsWith(c.selected === "Solo" ? "//Solo:9000" : ""), check.args.url);
      } else {
        assert.equal(bridge.named("check_backend").length, 0);
      }
      assertClean();
    });
  }
});

test("discovery merges by host: another port on the same host replaces the saved entry", async (t) => {
  const { page, storage, assertClean } = await openPage(t, {
    storage: { "quelvar.servers": JSON.stringify([discovered("Viejo", "192.168.1.20", 8766), B]) },
    setup(b) {
      standardStart(b, { servers: [discovered("Nuevo", "192.168.1.20", 9000, { backend: null })] });
      b.answer("check_backend", health("Nuevo", { port: 9000 }));
      b.answer("get_auth_status", { setupRequired: false });
    },
  });
  await page.locator("#discover-server:not([disabled]):not([aria-disabled='true'])").waitFor();
  await waitForForm(page);
  assert.deepEqual(await page.locator(".server-option strong").allTextContents(), ["Nuevo", "Sucursal"]);
  assert.deepEqual(JSON.parse((await storage())["quelvar.servers"]), [
    { server_name: "Nuevo", api_port: 9000, host: "192.168.1.20", protocol_version: 1, backend_version: "1.0.0" },
    { server_name: "Sucursal", api_port: 8766, host: "192.168.1.30", protocol_version: 1, backend_version: "1.0.0" },
  ]);
  assertClean();
});

test("a failed discovery shows the saved servers or the detection failure", async (t) => {
  for (const withSaved of [true, false]) {
    await t.test(withSaved ? "servers known" : "none known", async (t) => {
      const { page, assertClean } = await openPage(t, {
        storage: withSaved ? { "quelvar.servers": JSON.stringify([A]) } : undefined,
        setup(b) {
          b.answer("get_system_version", "1.0.0");
          b.fail("discover_servers", "No se pudo enviar la búsqueda de servidores: Network is unreachable (os error 101)");
          b.defer("check_backend");
        },
      });
      await page.locator("#connection-result[data-state='error']").waitFor();
      assert.equal(
        await page.locator("#connection-result").textContent(),
        withSaved
          ? "No se pudo actualizar la red; se muestran los servidores guardados. No se pudo enviar la búsqueda de servidores: Network is unreachable (os error 101)"
          : "No se pudo detectar el servidor: No se pudo enviar la búsqueda de servidores: Network is unreachable (os error 101)",
      );
      assert.equal(await page.locator("#discover-server").textContent(), "Encontrar servidores");
      assert.equal(await page.locator(".server-option").count(), withSaved ? 1 : 0);
      assertClean();
    });
  }
});

test("the server list escapes names and marks incompatible entries", async (t) => {
  const evil = discovered('<img src=x onerror="window.__owned=1">', "10.0.0.9", 8766, { protocol: 3, backend: "<b>2</b>" });
  const { page, assertClean } = await openPage(t, {
    setup(b) {
      standardStart(b, { servers: [A, evil] });
      b.answer("check_backend", health("Despacho"));
      b.answer("get_auth_status", { setupRequired: false });
    },
  });
  await waitForForm(page);
  const options = await page.locator(".server-option").evaluateAll((els) =>
    els.map((el) => ({
      text: el.textContent,
      selected: el.getAttribute("aria-selected"),
      role: el.getAttribute("role"),
      warning: el.querySelector(".server-option-warning")?.textContent ?? null,
    })),
  );
  assert.deepEqual(options, [
    { text: "▣DespachoBackend: v1.0.0✓", selected: "true", role: "option", warning: null },
    {
      text:
        '▣<img src=x onerror="window.__owned=1">Backend: v<b>2</b>' +
        "El servidor requiere el protocolo 3, pero este cliente utiliza el protocolo 1. Actualiza Quelvar para continuar.",
      selected: "false",
      role: "option",
      warning:
        "El servidor requiere el protocolo 3, pero este cliente utiliza el protocolo 1. Actualiza Quelvar para continuar.",
    },
  ]);
  assert.equal(await page.evaluate(() => window.__owned), undefined);
  assertClean();
});

test("without the desktop bridge the page says so instead of failing silently", async (t) => {
  const { page, errors } = await openPage(t, { bridge: false });
  await page.locator("#connection-result[data-state='error']").waitFor();
  assert.equal(
    await page.locator("#connection-result").textContent(),
    "No se pudo detectar el servidor: Error: No se encontró el enlace con la aplicación de escritorio; abre Quelvar desde su programa.",
  );
  assert.deepEqual(errors, []);
});

test("at 800×600 a failed sign-in or registration brings its message into view", async (t) => {
  const cases = [
    ["sign-in refused by the backend", false, "secreto1", (b) => b.fail("login", "Usuario o contraseña incorrectos")],
    ["registration with passwords that differ", true, "otra-clave", () => {}],
    ["registration refused by the backend", true, "secreto1", (b) => b.fail("setup_admin", "El administrador inicial ya existe")],
  ];
  for (const [label, setupRequired, confirmation, refuse] of cases) {
    await t.test(label, async (t) => {
      const { page, assertClean } = await openPage(t, {
        viewport: { width: 800, height: 600 },
        setup(b) {
          standardStart(b, { servers: [A] });
          b.answer("check_backend", health("Despacho"));
          b.answer("get_auth_status", { setupRequired });
          refuse(b);
        },
      });
      await waitForForm(page);
      await page.fill("#authentication-username", "ana");
      await page.fill("#authentication-password", "secreto1");
      if (setupRequired) await page.fill("#authentication-confirm-password", confirmation);
      // The user pressed Enter while looking at the top of the screen.
      await page.evaluate(() => window.scrollTo(0, 0));
      await page.keyboard.press("Enter");
      await page.locator('#authentication-result[data-state="error"]').waitFor();
      const line = await page.locator("#authentication-result").evaluate((el) => {
        const box = el.getBoundingClientRect();
        return { text: el.textContent, top: box.top, bottom: box.bottom, height: innerHeight };
      });
      assert.notEqual(line.text, "");
      // Within the window, give or take the fraction of a pixel that layout rounds.
      assert.ok(line.top >= -1 && line.bottom <= line.height + 1, `the message lies at ${line.top}–${line.bottom} of ${line.height}`);
      assertClean();
    });
  }
});
