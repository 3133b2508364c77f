// Fixture of the Correo, Usuarios and Sistema tab tests: a signed-in page on
// the Configuración view with one tab shown, and records shaped like the
// native replies.
import { clientRow, clientsReply, YEAR } from "./clients-fixture.mjs";
import { answerBackground as answerViews, showView, signInWithProbe, TODAY } from "./probe-page.mjs";

export { BASE_URL, callOperation, clientRow, clientsReply, MONTH, TODAY, YEAR } from "./clients-fixture.mjs";

export const ADMIN = { id: 1, username: "ana", role: "administrador", isMaster: false };
export const MASTER = { id: 1, username: "ana", role: "administrador", isMaster: true };
export const CLERK = { id: 2, username: "luis", role: "usuario", isMaster: false };

export function emailConfiguration(overrides = {}) {
  return {
    provider: "otro",
    email: "despacho@ejemplo.com",
    signature: "Despacho Contable",
    messageTemplate: "",
    smtpHost: "mail.ejemplo.com",
    smtpPort: 465,
    smtpSecurity: "ssl",
    smtpConfigured: false,
    smtpVerified: false,
    signatureImageConfigured: false,
    signatureImageName: null,
    signatureImageData: null,
    ...overrides,
  };
}

export function user(id, username, role = "usuario", clientIds = []) {
  return { id, username, role, clientIds, active: true };
}

export function exerciseReply(available, options = [], extra = {}) {
  return { protocol_version: 1, data_status: "ready", current_year: YEAR, available, options, ...extra };
}

function answerBackground(bridge) {
  answerViews(bridge);
  bridge.answer("get_scan_configuration", {
    protocolVersion: 1, dataStatus: "ready",
    configuration: { configured: false, localPath: null, sharedPath: null, sharedResource: false, markers: [], warning: null },
  });
  bridge.answer("get_database_backup_configuration", {
    primaryFolder: "", dailyTime: "02:00", retentionDays: 7, automatedEnabled: true, lastResult: null, lastError: null, lastSuccessAt: null, warnings: [],
  });
  bridge.answer("get_email_configuration", emailConfiguration());
  bridge.answer("get_users", []);
  bridge.answer("get_clients", clientsReply({ active: [clientRow(7, "Comercial Norte")] }));
}

// Signs in, enters the Configuración view and shows `tab`. setup(bridge)
// may override any answer before the page loads; clock: the fake clock's
// start (null: the real clock).
export async function openConfiguration(t, { tab, user: signedUser = ADMIN, setup, clock = TODAY, viewport } = {}) {
  const opened = await signInWithProbe(t, {
    probe: "config-cuentas-probe.js",
    user: signedUser,
    clock: clock ?? undefined,
    viewport,
    setup(bridge) {
      answerBackground(bridge);
      setup?.(bridge);
    },
  });
  const { page } = opened;
  await showView(page, "configuracion");
  if (tab) {
    await page.evaluate((id) => window.__quelvarTest.call("selectConfigurationTab", id), tab);
    await page.locator(`#${tab}`).waitFor({ state: "visible" });
  }
  return opened;
}

// A result line as the user sees it: [text, data-state], or null when hidden.
export function line(page, id) {
  return page.locator(`#${id}`).evaluate((el) => (el.hidden ? null : [el.textContent, el.dataset.state ?? null]));
}

// The bytes of a w × h PNG (or JPEG) drawn by the page's own canvas.
export async function imageBytes(page, width, height, type = "image/png") {
  const base64 = await page.evaluate(
    ([w, h, mime]) => {
      const canvas = document.createElement("canvas");
      canvas.width = w;
      canvas.height = h;
      const context = canvas.getContext("2d");
      context.fillStyle = "#147d78";
      context.fillRect(0, 0, w, h);
      return canvas.toDataURL(mime).split(",")[1];
    },
    [width, height, type],
  );
  return Buffer.from(base64, "base64");
}
