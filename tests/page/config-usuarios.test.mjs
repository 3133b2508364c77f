// The Usuarios tab: the users list and its selection, registering, password
// resets, deletion, the clients a user may see, and the main
// administrator's own password.
import assert from "node:assert/strict";
import { test } from "node:test";
import {
  BASE_URL, callOperation, clientRow, clientsReply, CLERK, line, MASTER, MONTH, openConfiguration, TODAY, user, YEAR,
} from "./support/config-cuentas-fixture.mjs";

const ANA = user(1, "ana", "administrador", []);
const LUIS = user(2, "luis <b>", "usuario", [7, 9, 11]);
const MARTA = user(3, "marta", "usuario", []);
const CLIENTS = clientsReply({
  active: [clientRow(11, "Zeta Servicios"), clientRow(7, "Comercial Norte", { rfc: "CNO010101AB1" })],
  inactive: [clientRow(9, "Ábaco Inactivo", { active: false })],
});

function listed(page) {
  return page.locator("#users-list .user-list-item").evaluateAll((items) =>
    items.map((item) => [item.dataset.managedUserId, item.getAttribute("role"), item.classList.contains("is-selected"), item.textContent]),
  );
}

function selection(page) {
  return page.evaluate(() => {
    const $ = (id) => document.getElementById(id);
    return {
      shown: [!$("managed-user-password-panel").hidden, !$("user-clients-section").hidden],
      names: [$("selected-user-name").textContent, $("user-clients-selected-name").textContent],
      role: $("selected-user-role").textContent,
      remove: $("user-delete-submit").textContent,
      save: !$("user-clients-submit").hidden,
      options: [...document.querySelectorAll("#user-client-options .user-client-option")].map((box) => [
        box.dataset.managedClientId, box.closest("label").textContent, box.checked, box.disabled,
      ]),
      note: $("user-clients-message").hidden ? null : $("user-clients-message").textContent,
    };
  });
}

async function openUsers(t, { users = [ANA, LUIS, MARTA], clients = CLIENTS, signedIn, setup } = {}) {
  const opened = await openConfiguration(t, {
    tab: "usuarios-panel",
    user: signedIn,
    setup(bridge) {
      bridge.answer("get_users", users);
      bridge.answer("get_clients", clients);
      setup?.(bridge);
    },
  });
  if (users.length) await opened.page.locator("#users-list .user-list-item").first().waitFor();
  return opened;
}

// Accepts (or dismisses) the next confirmation box and answers its question.
function nextConfirm(page, accept) {
  return new Promise((resolve) =>
    page.once("dialog", async (dialog) => {
      resolve(dialog.message());
      await (accept ? dialog.accept() : dialog.dismiss());
    }),
  );
}

test("the list, the selected user and the clients that user may see", async (t) => {
  const { page, bridge, assertClean } = await openUsers(t);
  assert.deepEqual(bridge.named("get_clients").at(-1).args, { url: BASE_URL, year: YEAR, month: MONTH });
  assert.deepEqual(bridge.named("get_users").at(-1).args, { url: BASE_URL });
  assert.deepEqual(await listed(page), [
    ["1", "row", true, "ana AdministradorAcceso total"],
    ["2", "row", false, "luis <b> Usuario3 contribuyente(s)"],
    ["3", "row", false, "marta Usuario0 contribuyente(s)"],
  ]);
  assert.equal(await line(page, "users-list-message"), null);
  // An administrator sees every client, ticked and locked.
  assert.deepEqual(await selection(page), {
    shown: [true, true],
    names: ["ana", "ana"],
    role: "Administrador · puede consultar todos los contribuyentes",
    remove: "Eliminar administrador",
    save: false,
    options: [["9", "Ábaco Inactivo", true, true], ["7", "Comercial Norte · CNO010101AB1", true, true], ["11", "Zeta Servicios", true, true]],
    note: "Los administradores pueden consultar todos los contribuyentes; las casillas no requieren asignación.",
  });

  await page.fill("#user-new-password", "a medias");
  await page.click('[data-managed-user-id="2"]');
  assert.deepEqual((await listed(page)).map((row) => row[2]), [false, true, false]);
  assert.equal(await page.inputValue("#user-new-password"), "", "selecting another user empties the password fields");
  assert.deepEqual(await selection(page), {
    shown: [true, true],
    names: ["luis <b>", "luis <b>"],
    role: "Usuario · solo consulta los contribuyentes asignados",
    remove: "Eliminar usuario",
    save: true,
    options: [["9", "Ábaco Inactivo", true, false], ["7", "Comercial Norte · CNO010101AB1", true, false], ["11", "Zeta Servicios", true, false]],
    note: null,
  });

  await page.uncheck('.user-client-option[data-managed-client-id="11"]');
  bridge.defer("set_user_clients");
  await page.click("#user-clients-submit");
  const save = await bridge.waitForCall("set_user_clients");
  assert.deepEqual(save.args, { url: BASE_URL, userId: 2, clientIds: [9, 7] });
  assert.deepEqual([await line(page, "user-clients-message"), await page.locator("#user-clients-submit").isDisabled()], [["Guardando asignaciones…", "info"], true]);
  save.resolve({ ...LUIS, clientIds: [9, 7] });
  await page.locator("#user-clients-message", { hasText: "Contribuyentes asignados correctamente." }).waitFor();
  assert.deepEqual((await listed(page))[1], ["2", "row", true, "luis <b> Usuario2 contribuyente(s)"]);
  assert.deepEqual((await selection(page)).options.map((o) => o[2]), [true, true, false]);
  assert.equal(await page.locator("#user-clients-submit").isDisabled(), false);
  assert.equal(bridge.named("get_users").length, 1, "a save does not reload the list");

  bridge.fail("set_user_clients", "La asignación de contribuyentes respondió con HTTP 404 Not Found");
  await page.click("#user-clients-submit");
  await page.locator("#user-clients-message", { hasText: "HTTP 404" }).waitFor();
  assert.deepEqual(await line(page, "user-clients-message"), ["La asignación de contribuyentes respondió con HTTP 404 Not Found", "error"]);
  assert.equal(await page.locator("#user-clients-submit").isDisabled(), false);
  assertClean();
});

test("registering sends the form as typed; the backend judges it", async (t) => {
  const { page, bridge, assertClean } = await openUsers(t);
  await page.fill("#user-create-name", "  pepe ");
  await page.fill("#user-create-password", " 123");
  await page.selectOption("#user-create-role", "administrador");
  bridge.defer("create_user");
  await page.click("#user-create-submit");
  const create = await bridge.waitForCall("create_user");
  assert.deepEqual(create.args, { url: BASE_URL, input: { username: "pepe", password: " 123", role: "administrador" } });
  assert.deepEqual([await line(page, "user-create-message"), await page.locator("#user-create-submit").isDisabled()], [["Registrando usuario…", "info"], true]);
  create.reject("La contraseña debe tener al menos 6 caracteres.");
  await page.locator("#user-create-message", { hasText: "al menos 6" }).waitFor();
  assert.deepEqual(await line(page, "user-create-message"), ["La contraseña debe tener al menos 6 caracteres.", "error"]);
  assert.deepEqual([await page.inputValue("#user-create-name"), await page.locator("#user-create-submit").isDisabled()], ["  pepe ", false]);

  bridge.answer("create_user", user(4, "pepe", "administrador"));
  bridge.answer("get_users", [ANA, LUIS, MARTA, user(4, "pepe", "administrador")]);
  await page.fill("#user-create-password", "secreto");
  await page.click("#user-create-submit");
  await page.locator('[data-managed-user-id="4"]').waitFor();
  assert.deepEqual(await line(page, "user-create-message"), ["Usuario registrado correctamente.", "info"]);
  assert.deepEqual(
    await page.evaluate(() => ["user-create-name", "user-create-password", "user-create-role"].map((id) => document.getElementById(id).value)),
    ["", "", "usuario"],
  );
  assert.deepEqual((await listed(page)).map((row) => row[2]), [true, false, false, false], "the selection survives the reload");
  assertClean();
});

test("resetting the selected user's password and deleting users", async (t) => {
  const { page, bridge, assertClean } = await openUsers(t);
  await page.click('[data-managed-user-id="2"]');
  await page.fill("#user-new-password", "nueva-1");
  await page.fill("#user-confirm-password", "nueva-2");
  await page.click("#user-password-submit");
  assert.deepEqual(await line(page, "user-password-message"), ["Las contraseñas no coinciden.", "error"]);
  assert.deepEqual(bridge.named("reset_user_password"), []);

  await page.fill("#user-confirm-password", "nueva-1");
  bridge.defer("reset_user_password");
  await page.click("#user-password-submit");
  const reset = await bridge.waitForCall("reset_user_password");
  assert.deepEqual(reset.args, { url: BASE_URL, userId: 2, password: "nueva-1" });
  assert.deepEqual([await line(page, "user-password-message"), await page.locator("#user-password-submit").isDisabled()], [["Guardando nueva contraseña…", "info"], true]);
  reset.resolve(null);
  await page.locator("#user-password-message", { hasText: "Contraseña restablecida correctamente." }).waitFor();
  assert.deepEqual([await page.inputValue("#user-new-password"), await page.inputValue("#user-confirm-password")], ["", ""]);
  assert.equal(bridge.named("get_users").length, 1, "a reset does not reload the list");

  await page.fill("#user-new-password", "x");
  await page.fill("#user-confirm-password", "x");
  bridge.fail("reset_user_password", "El cambio de contraseña respondió con HTTP 400 Bad Request");
  await page.click("#user-password-submit");
  await page.locator("#user-password-message", { hasText: "HTTP 400" }).waitFor();
  assert.equal(await page.locator("#user-password-submit").isDisabled(), false);

  // Declining the question sends nothing.
  let question = nextConfirm(page, false);
  await page.click("#user-delete-submit");
  assert.equal(await question, '¿Eliminar al usuario "luis <b>"? También se quitarán sus contribuyentes asignados y no podrá iniciar sesión.');
  assert.deepEqual(bridge.named("delete_user"), []);

  bridge.fail("delete_user", "La eliminación del usuario respondió con HTTP 409 Conflict");
  question = nextConfirm(page, true);
  await page.click("#user-delete-submit");
  await question;
  await page.locator("#user-password-message", { hasText: "HTTP 409" }).waitFor();
  assert.deepEqual(await line(page, "user-password-message"), ["La eliminación del usuario respondió con HTTP 409 Conflict", "error"]);
  assert.equal(await page.locator("#user-delete-submit").isDisabled(), false);

  bridge.defer("delete_user");
  question = nextConfirm(page, true);
  await page.click("#user-delete-submit");
  await question;
  const removal = await bridge.waitForCall("delete_user", 2);
  assert.deepEqual(removal.args, { url: BASE_URL, userId: 2 });
  assert.deepEqual([await line(page, "user-password-message"), await page.locator("#user-delete-submit").isDisabled()], [["Eliminando usuario…", "info"], true]);
  bridge.answer("get_users", [ANA, MARTA]);
  removal.resolve(null);
  await page.locator("#users-list-message", { hasText: "Usuario eliminado correctamente." }).waitFor();
  assert.deepEqual((await listed(page)).map((row) => [row[0], row[2]]), [["1", true], ["3", false]]);
  assert.equal(await page.locator("#user-delete-submit").isDisabled(), false);

  // Deleting an administrator; a failed reload keeps its own message.
  bridge.answer("delete_user", null);
  bridge.fail("get_users", "Los usuarios respondieron con HTTP 500 Internal Server Error");
  question = nextConfirm(page, true);
  await page.click("#user-delete-submit");
  assert.equal(await question, '¿Eliminar al administrador "ana"? También se quitarán sus contribuyentes asignados y no podrá iniciar sesión.');
  await page.locator("#users-list-message", { hasText: "HTTP 500" }).waitFor();
  assert.deepEqual(await line(page, "users-list-message"), ["Los usuarios respondieron con HTTP 500 Internal Server Error", "error"]);

  // The last user gone: the empty-list text, not the success text.
  bridge.answer("get_users", [MARTA]);
  await callOperation(page, "loadUsers");
  bridge.answer("get_users", []);
  question = nextConfirm(page, true);
  await page.click("#user-delete-submit");
  await question;
  await bridge.waitForCall("delete_user", 4);
  await page.locator("#users-list .user-list-item").first().waitFor({ state: "detached" });
  await bridge.quiet(page);
  assert.deepEqual(await line(page, "users-list-message"), ["No hay usuarios registrados.", "info"]);
  assert.deepEqual((await selection(page)).shown, [false, false]);
  assertClean();
});

test("reloads keep the selection while it exists; failed and stale loads; no clients", async (t) => {
  const { page, bridge, assertClean } = await openUsers(t);
  await page.click('[data-managed-user-id="3"]');
  assert.equal(await callOperation(page, "loadUsers"), true);
  assert.deepEqual((await listed(page)).map((row) => row[2]), [false, false, true]);

  bridge.answer("get_users", [ANA, LUIS]);
  await callOperation(page, "loadUsers");
  assert.deepEqual((await listed(page)).map((row) => row[2]), [true, false], "a user gone from the list gives way to the first");

  // Only the newest of two loads is drawn.
  bridge.defer("get_users");
  const older = callOperation(page, "loadUsers");
  const first = await bridge.waitForCall("get_users", 4);
  assert.deepEqual(await line(page, "users-list-message"), ["Consultando usuarios…", "info"]);
  const newer = callOperation(page, "loadUsers");
  const second = await bridge.waitForCall("get_users", 5);
  second.resolve([MARTA]);
  assert.equal(await newer, true);
  first.resolve([ANA, LUIS, MARTA]);
  assert.equal(await older, false);
  assert.deepEqual((await listed(page)).map((row) => row[0]), ["3"]);

  // Either call failing empties the list and hides both panels.
  bridge.answer("get_users", [ANA, LUIS]);
  bridge.fail("get_clients", "La respuesta de contribuyentes no es válida: EOF");
  assert.equal(await callOperation(page, "loadUsers"), false);
  assert.deepEqual(await listed(page), []);
  assert.deepEqual(await line(page, "users-list-message"), ["La respuesta de contribuyentes no es válida: EOF", "error"]);
  assert.deepEqual((await selection(page)).shown, [false, false]);

  bridge.answer("get_clients", clientsReply());
  await callOperation(page, "loadUsers");
  await page.click('[data-managed-user-id="2"]');
  assert.deepEqual(
    await page.locator("#user-client-options").evaluate((area) => [...area.children].map((el) => [el.tagName, el.className, el.textContent])),
    [["P", "help", "No hay contribuyentes registrados."]],
  );
  assert.equal(await page.locator("#user-clients-submit").isHidden(), false);
  assertClean();
});

test("the main administrator changes the own password", async (t) => {
  const { page, bridge, assertClean } = await openUsers(t, { signedIn: MASTER });
  assert.equal(await page.locator("#admin-password-section").isVisible(), true);
  await page.fill("#admin-current-password", "anterior");
  await page.fill("#admin-new-password", "nueva-1");
  await page.fill("#admin-confirm-password", "nueva-2");
  await page.click("#admin-password-submit");
  assert.deepEqual(await line(page, "admin-password-message"), ["Las contraseñas nuevas no coinciden.", "error"]);
  assert.deepEqual(bridge.named("change_own_password"), []);

  await page.fill("#admin-confirm-password", "nueva-1");
  bridge.fail("change_own_password", "La contraseña actual no es correcta.");
  await page.click("#admin-password-submit");
  await page.locator("#admin-password-message", { hasText: "no es correcta" }).waitFor();
  assert.deepEqual(bridge.named("change_own_password")[0].args, { url: BASE_URL, currentPassword: "anterior", newPassword: "nueva-1" });
  assert.equal(await page.inputValue("#admin-current-password"), "anterior");

  bridge.defer("change_own_password");
  await page.click("#admin-password-submit");
  const change = await bridge.waitForCall("change_own_password", 2);
  assert.deepEqual([await line(page, "admin-password-message"), await page.locator("#admin-password-submit").isDisabled()], [["Actualizando contraseña…", "info"], true]);
  change.resolve(null);
  await page.locator("#admin-password-message", { hasText: "Tu contraseña se actualizó correctamente." }).waitFor();
  assert.deepEqual(
    await page.evaluate(() => ["admin-current-password", "admin-new-password", "admin-confirm-password"].map((id) => document.getElementById(id).value)),
    ["", "", ""],
  );
  assert.equal(await page.locator("#admin-password-submit").isDisabled(), false);
  assertClean();
});

test("a user of role usuario never asks for the users", async (t) => {
  const { page, bridge, assertClean } = await openConfiguration(t, { user: CLERK });
  assert.equal(await callOperation(page, "loadUsers"), false);
  assert.deepEqual(bridge.named("get_users"), []);
  assertClean();
});

test("a reset that answers after another user was chosen leaves that user's panel alone", async (t) => {
  const { page, bridge, assertClean } = await openUsers(t);
  const held = bridge.hold("reset_user_password");
  await page.click('[data-managed-user-id="2"]');
  await page.fill("#user-new-password", "nueva-1");
  await page.fill("#user-confirm-password", "nueva-1");
  await page.click("#user-password-submit");
  const reset = await held.next();
  await page.click('[data-managed-user-id="3"]');
  await page.fill("#user-new-password", "a medias");
  reset.answer(null);
  await page.locator("#user-password-submit:not([disabled]):not([aria-disabled='true'])").waitFor();
  await bridge.quiet(page);
  assert.equal(await page.inputValue("#user-new-password"), "a medias");
  assert.equal(await line(page, "user-password-message"), null);

  // A failure answered after the choice changed is not shown against the other user either.
  await page.fill("#user-confirm-password", "a medias");
  await page.click("#user-password-submit");
  const second = await held.next();
  await page.click('[data-managed-user-id="1"]');
  second.fail("El cambio de contraseña respondió con HTTP 400 Bad Request");
  await page.locator("#user-password-submit:not([disabled]):not([aria-disabled='true'])").waitFor();
  await bridge.quiet(page);
  assert.equal(await line(page, "user-password-message"), null);
  assertClean();
});

test("a long client list: the first boxes at once, and a save sends every ticked client, drawn yet or not", async (t) => {
  const many = Array.from({ length: 400 }, (_, i) => clientRow(i + 1, `Cliente ${String(i + 1).padStart(3, "0")}`));
  const assigned = many.filter((_, i) => i % 2 === 0).map((client) => client.id);
  const { page, bridge, context, assertClean } = await openUsers(t, {
    users: [ANA, user(2, "luis", "usuario", assigned)],
    clients: clientsReply({ active: many }),
  });
  // With time standing still no later frame comes: only the first rows are drawn.
  await context.clock.pauseAt(new Date(TODAY.getTime() + 60_000));
  await page.click('[data-managed-user-id="2"]');
  const drawn = await page.locator("#user-client-options .user-client-option").count();
  assert.ok(drawn > 0 && drawn < many.length, `${drawn} boxes drawn at once`);
  await page.uncheck('.user-client-option[data-managed-client-id="1"]');
  await page.check('.user-client-option[data-managed-client-id="2"]');
  bridge.defer("set_user_clients");
  await page.click("#user-clients-submit");
  const save = await bridge.waitForCall("set_user_clients");
  assert.deepEqual(save.args.clientIds, [2, ...assigned.filter((id) => id !== 1)]);
  assertClean();
});

test("a reload or a save that answers after the user edited the selected user's panel keeps those edits", async (t) => {
  const { page, bridge, assertClean } = await openUsers(t);
  await page.click('[data-managed-user-id="2"]');
  const ticks = async () => (await selection(page)).options.map(([id, , checked]) => [id, checked]);
  const passwords = () => page.evaluate(() => ["user-new-password", "user-confirm-password"].map((id) => document.getElementById(id).value));
  assert.deepEqual(await ticks(page), [["9", true], ["7", true], ["11", true]]);

  // A reload: the boxes and the password the user changed meanwhile stay.
  const users = bridge.hold("get_users");
  const reload = callOperation(page, "loadUsers");
  const load = await users.next();
  await page.uncheck('[data-managed-client-id="7"]');
  await page.fill("#user-new-password", "Nueva#2026");
  load.answer([ANA, LUIS, MARTA]);
  assert.equal(await reload, true);
  assert.deepEqual(await ticks(page), [["9", true], ["7", false], ["11", true]]);
  assert.deepEqual(await passwords(), ["Nueva#2026", ""]);

  // A save of the boxes: a box changed while it was on its way stays as the user left it.
  const saves = bridge.hold("set_user_clients");
  await page.click("#user-clients-submit");
  const save = await saves.next();
  assert.deepEqual(save.args.clientIds, [9, 11]);
  await page.uncheck('[data-managed-client-id="11"]');
  save.answer(user(2, "luis <b>", "usuario", [9, 11]));
  await page.locator("#user-clients-message", { hasText: "Contribuyentes asignados correctamente." }).waitFor();
  assert.deepEqual(await ticks(page), [["9", true], ["7", false], ["11", false]]);

  // Choosing another user and back starts from what is stored.
  bridge.answer("get_users", [ANA, user(2, "luis <b>", "usuario", [9, 11]), MARTA]);
  await callOperation(page, "loadUsers");
  await page.click('[data-managed-user-id="3"]');
  await page.click('[data-managed-user-id="2"]');
  assert.deepEqual(await ticks(page), [["9", true], ["7", false], ["11", true]]);
  assert.deepEqual(await passwords(), ["", ""]);
  assertClean();
});
