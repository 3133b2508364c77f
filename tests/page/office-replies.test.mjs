// The benchmarks' large office as the fake backend serves it to the real
// window: each reply goes through the program's own command and records
// (quelvar_cli against the fake backend on 127.0.0.1), so that what the
// benchmarks measure is a reply the program lets through.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { mkdtemp, rm } from "node:fs/promises";
import os from "node:os";
import path from "node:path";
import { test } from "node:test";
import { promisify } from "node:util";
import { nearMonths, OFFICE, officeRoutes } from "../../bench/support/office-routes.mjs";
import { startBackend } from "../e2e/lib/processes.mjs";
import { buildDir } from "./support/command-table.mjs";

const run = promisify(execFile);
const YEAR = 2026;
const MONTH = 3;
const DETAIL = 7;

async function command(name, args) {
  try {
    const { stdout } = await run(path.join(buildDir(), "quelvar_cli"), [name, JSON.stringify(args)], {
      maxBuffer: 256 * 1024 * 1024,
      timeout: 60_000,
    });
    return JSON.parse(stdout);
  } catch (err) {
    throw new Error(`${name} was refused: ${err.stdout || err.message}`);
  }
}

test("every reply of the benchmarks' office is one the program accepts, at full size", async (t) => {
  const dir = await mkdtemp(path.join(os.tmpdir(), "quelvar-office-"));
  const backend = await startBackend(officeRoutes(0, { year: YEAR, month: MONTH, detailIds: [DETAIL] }), {
    bind: "127.0.0.1",
    host: "127.0.0.1",
    bin: path.join(buildDir(), "fake_backend"),
    dir,
  });
  t.after(async () => {
    await backend.stop();
    await rm(dir, { recursive: true, force: true });
  });
  const url = backend.url;
  const period = { url, year: YEAR, month: MONTH };
  const length = (list) => (Array.isArray(list) ? list.length : -1);
  const cases = [
    ["get_clients", period, (r) => length(r.active) + length(r.inactive), OFFICE.clients],
    ["get_client_detail", { ...period, clientId: DETAIL }, (r) => length(r.obligations), OFFICE.obligations],
    ["get_client_detail", { ...period, clientId: DETAIL }, (r) => typeof r.obligations[0].files[0].amount_due, "string"],
    ["get_pending_tasks", { url, archived: false }, length, OFFICE.tasks],
    ["get_pending_tasks", { url, archived: true }, length, OFFICE.archived],
    ["get_informative_clients", period, (r) => length(r.active) + length(r.inactive), OFFICE.clients],
    ["get_users", { url }, length, OFFICE.users],
    ["get_iva_favor", { url }, (r) => length(r.declarations), OFFICE.iva.filings],
    ...nearMonths(MONTH).map((month) => ["get_dashboard", { ...period, month }, (r) => [r.month, length(r.calendar)], [month, OFFICE.entries]]),
    ["get_exercises", { url }, (r) => r.current_year, YEAR],
    ["get_scan_status", { url }, (r) => r.state, "completed"],
    ["get_scan_configuration", { url }, (r) => r.configuration?.configured, false],
    ["get_database_backup_configuration", { url }, (r) => r.retentionDays, 30],
    ["get_email_configuration", { url }, (r) => r.provider, "otro"],
  ];
  for (const [name, args, read, expected] of cases) {
    assert.deepEqual(read(await command(name, args)), expected, `${name} ${JSON.stringify({ ...args, url: undefined })}`);
  }
});
