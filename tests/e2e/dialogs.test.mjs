// The program's own dialogs: the two folder pickers, saving a file the page
// hands over as a download, and the page's confirmations.
import assert from "node:assert/strict";
import { execFile } from "node:child_process";
import { existsSync, mkdirSync, readFileSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { after, before, describe, it } from "node:test";
import { promisify } from "node:util";

import { QUELVAR, WORK, dialogGone, keys, waitForDialog } from "./lib/processes.mjs";
import { Driver, waitFor } from "./lib/webdriver.mjs";

let driver;
let session;

before(async () => {
  driver = await Driver.start();
  session = await driver.newSession(QUELVAR, ["--automation"]);
  await waitFor("the bridge", () => session.execute("return typeof window.__QUELVAR__?.core?.invoke === 'function'"));
});

after(async () => {
  await session?.closeWindow().catch(() => {});
  await session?.end();
  await driver?.stop();
});

// Starts a call and leaves its outcome in window.__calls[name].
function startCall(name) {
  return session.execute(
    `window.__calls = window.__calls || {};
     window.__calls[arguments[0]] = "pending";
     window.__QUELVAR__.core.invoke(arguments[0]).then(
       (v) => (window.__calls[arguments[0]] = ["resolved", v]),
       (e) => (window.__calls[arguments[0]] = ["rejected", e]));
     return null;`,
    name,
  );
}

function callOutcome(name) {
  return waitFor(`the answer to ${name}`, async () => {
    const v = await session.execute("return (window.__calls || {})[arguments[0]]", name);
    return v === "pending" ? null : v;
  });
}

// What saveBytesAsFile does in the page: a Blob behind an anchor with a download name.
function saveBytes(bytes, fileName) {
  return session.execute(
    `const blob = new Blob([Uint8Array.from(arguments[0])], { type: "application/octet-stream" });
     const url = URL.createObjectURL(blob);
     const link = document.createElement("a");
     link.href = url;
     link.download = arguments[1];
     document.body.append(link);
     link.click();
     link.remove();
     URL.revokeObjectURL(url);
     return null;`,
    bytes,
    fileName,
  );
}

const run = promisify(execFile);

// The dialog of the program that stands over its window, titled like it.
function waitForConfirmation() {
  return waitFor("the confirmation over the window", async () => {
    let ids;
    try {
      ids = (await run("xdotool", ["search", "--onlyvisible", "--name", "^Quelvar$"])).stdout.split("\n").filter(Boolean);
    } catch {
      return null;
    }
    for (const id of ids) {
      const { stdout } = await run("xprop", ["-id", id, "WM_TRANSIENT_FOR", "_NET_WM_WINDOW_TYPE"]);
      if (/WM_TRANSIENT_FOR\(WINDOW\)/.test(stdout) && /_NET_WM_WINDOW_TYPE_DIALOG/.test(stdout)) return id;
    }
    return null;
  });
}

describe("dialogs", () => {
  it("the working-folder picker answers the chosen folder; a second picker meanwhile answers null", async () => {
    const folder = path.join(WORK, "carpeta de trabajo");
    mkdirSync(folder, { recursive: true });
    await startCall("pick_working_folder");
    const dialog = await waitForDialog("Seleccionar carpeta de trabajo");
    assert.equal(await session.execute("return window.__calls.pick_working_folder"), "pending");

    // Only one folder dialog at a time.
    assert.equal(await session.executeAsync("return await window.__QUELVAR__.core.invoke('pick_backup_folder')"), null);

    await keys(dialog, { key: "ctrl+l" }, { type: `${folder}/` }, { key: "Return" }, { key: "alt+o" });
    assert.deepEqual(await callOutcome("pick_working_folder"), ["resolved", folder]);
    await dialogGone("Seleccionar carpeta de trabajo");
  });

  it("the backup-folder picker answers null when cancelled", async () => {
    await startCall("pick_backup_folder");
    const dialog = await waitForDialog("Seleccionar carpeta para respaldos automatizados");
    await keys(dialog, { key: "Escape" });
    assert.deepEqual(await callOutcome("pick_backup_folder"), ["resolved", null]);
  });

  it("a file the page saves goes where the save dialog says, whole, under the page's name, owner-only", async () => {
    const downloads = path.join(process.env.HOME, "Descargas");
    const bytes = Array.from({ length: 70000 }, (_, i) => (i * 7) % 256);
    await saveBytes(bytes, "plantilla-contribuyentes.xlsx");
    const dialog = await waitForDialog("Guardar archivo");
    // Accept what the dialog proposes: the page's name in the user's download folder.
    await keys(dialog, { key: "Return" });
    const target = path.join(downloads, "plantilla-contribuyentes.xlsx");
    await waitFor("the saved file", () => existsSync(target) && readFileSync(target).length === bytes.length);
    assert.deepEqual([...readFileSync(target)], bytes);
    // It may hold credentials (the migration export does): nobody else may read it.
    assert.equal(statSync(target).mode & 0o777, 0o600);
    await waitFor("only the saved file in the folder", () => readdirSync(downloads).length === 1);
    assert.ok(!existsSync(path.join(WORK, "plantilla-contribuyentes.xlsx")));
  });

  it("a confirmation the page asks is the program's: titled Quelvar over its window, answered by Aceptar or Cancelar, whatever the locale", async () => {
    // Alt and the underlined letter press a button by its label.
    for (const [key, answer] of [["alt+a", true], ["alt+c", false], ["Escape", false], ["Return", true]]) {
      await session.execute(
        `window.__answer = "pending";
         setTimeout(() => (window.__answer = window.confirm("¿Eliminar definitivamente esta tarea?")), 0);
         return null;`,
      );
      // The page waits for the answer; nothing is asked of it meanwhile.
      const dialog = await waitForConfirmation();
      await keys(dialog, { key });
      const seen = await waitFor(`the answer to ${key}`, async () => {
        const value = await session.execute("return window.__answer");
        return value === "pending" ? null : { value };
      });
      assert.equal(seen.value, answer, key);
    }
  });

  it("a cancelled save writes nothing and leaves the page working", async () => {
    await saveBytes([1, 2, 3], "quelvar-contribuyentes-20240101000000.json");
    const dialog = await waitForDialog("Guardar archivo");
    await keys(dialog, { key: "Escape" });
    await dialogGone("Guardar archivo");
    assert.ok(!existsSync(path.join(process.env.HOME, "Descargas", "quelvar-contribuyentes-20240101000000.json")));
    assert.ok(!existsSync(path.join(WORK, "quelvar-contribuyentes-20240101000000.json")));
    assert.equal(await session.executeAsync("return await window.__QUELVAR__.core.invoke('get_system_version')"), "1.0.0");
  });
});
