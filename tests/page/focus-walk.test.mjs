// The keyboard's walk through every part of the page in Chromium: each view
// and each tab of Configuración, every enabled button, box and row acted on
// by Enter or Space, the backend's writes answered late (the first of each
// part with an error). See support/focus-walk.mjs for what is judged; the
// same walk runs in the real window (tests/e2e/focus-walk.test.mjs).
import assert from "node:assert/strict";
import { test } from "node:test";
import { isRead, officeRead, officeWrite, PARTS, walkPart } from "./support/focus-walk.mjs";
import { signIn } from "./support/harness.mjs";

// FOCUS_WALK_SIZE=800x600 walks at that size alone.
const SIZES = [
  { width: 800, height: 600 },
  { width: 1280, height: 900 },
].filter(({ width, height }) => !process.env.FOCUS_WALK_SIZE || process.env.FOCUS_WALK_SIZE === `${width}x${height}`);
const REFUSAL = "El servidor rechazó el cambio (respuesta de prueba).";

async function walkIn(t, name, size) {
  const held = [];
  const { page, bridge, errors } = await signIn(t, {
    viewport: size,
    setup(b) {
      for (const command of [
        "get_clients", "get_client_detail", "get_informative_clients", "get_pending_tasks", "get_dashboard", "get_exercises",
        "get_iva_favor", "get_users", "get_scan_status", "get_scan_configuration", "get_database_backup_configuration",
        "get_email_configuration", "get_email_log", "get_regimenes", "get_obligaciones", "download_client_template",
        "download_backup", "poll_email_oauth",
      ]) {
        b.on(command, (args) => {
          const reply = officeRead(command, args);
          if (reply === undefined) throw `sin respuesta de prueba para ${command}`;
          return reply;
        });
      }
      const writes = [
        "create_user", "reset_user_password", "delete_user", "change_own_password", "set_user_clients", "update_scan_configuration",
        "save_database_backup_configuration", "run_database_backup", "run_scan", "run_client_scan", "stop_scan", "pick_working_folder",
        "pick_backup_folder", "save_email_configuration", "send_email", "start_email_oauth", "open_external_url", "import_clients",
        "restore_backup", "create_pending_task", "update_pending_task_status", "archive_pending_task", "delete_archived_pending_task",
        "enable_exercise", "select_iva_favor_declaration", "add_iva_favor_manual_movement", "create_client", "update_client",
        "update_informative_obligations", "delete_client", "generate_obligations", "update_obligations", "update_declaration_status",
        "open_local_file", "open_local_location",
      ];
      for (const command of writes) {
        assert.ok(!isRead(command), command);
        b.on(command, () => new Promise((resolve, reject) => held.push({ command, resolve, reject })));
      }
    },
    user: { id: 1, username: "admin", role: "administrador", isMaster: true },
  });
  const user = {
    async open(part) {
      await page.click(`[data-dashboard-view="${part.view}"]`);
      await page.locator(`#view-${part.view}`).waitFor({ state: "visible" });
      if (part.tab) {
        await page.click(part.way);
        await page.locator(`#${part.tab}`).waitFor({ state: "visible" });
      }
      if (part.open) {
        await page.click(part.open);
        await page.locator(`${part.region} h2`).waitFor();
      }
      await page.focus(part.way);
      await this.quiet();
    },
    press: (key) => page.keyboard.press(key === " " ? "Space" : key),
    inPage: (fn, arg) => page.evaluate(fn, arg),
    async quiet() {
      await bridge.quiet(page);
      await page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
      await bridge.quiet(page);
    },
    held: () => held.length,
    release(fail) {
      const call = held.shift();
      if (fail) call.reject(REFUSAL);
      else call.resolve(officeWrite(call.command));
    },
    nativeDialog: async () => false,
  };
  const outcome = await walkPart(user, name, { log: process.env.FOCUS_WALK_TRACE ? console.log : undefined });
  // Whatever a part left waiting ends, so that nothing is held past the test.
  while (held.length) user.release(false);
  console.log(`${name} at ${size.width}×${size.height}: acted on ${outcome.acted} controls`);
  assert.deepEqual(errors, [], "uncaught errors in the page");
  return outcome;
}

for (const name of Object.keys(PARTS)) {
  test(`${name}: every button, box and row acted on by the keyboard keeps the focus, through late answers and a refusal, at 800×600 and 1280×900`, async (t) => {
    const faults = [];
    for (const size of SIZES) {
      const outcome = await walkIn(t, name, size);
      assert.ok(outcome.acted > 0, `nothing to act on in ${name}`);
      faults.push(...outcome.faults.map((fault) => `${size.width}×${size.height}: ${fault}`));
    }
    assert.deepEqual(faults, []);
  });
}
