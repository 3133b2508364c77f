// The fake backend, the program started directly, and window lookups for the
// end-to-end tests. Everything here runs inside the test's network namespace.
import { execFile, spawn } from "node:child_process";
import { readFileSync, writeFileSync } from "node:fs";
import path from "node:path";
import readline from "node:readline";
import { promisify } from "node:util";

import { waitFor } from "./webdriver.mjs";
import { requestClose } from "./x11.mjs";

export const WORK = process.env.QUELVAR_E2E_WORK;
export const HOST = process.env.QUELVAR_E2E_HOST;
export const QUELVAR = process.env.QUELVAR_BIN;
const run = promisify(execFile);

let backends = 0;

// build/fake_backend on 0.0.0.0 (or `bind`) with the given routes; resolves
// once it listens. Outside the sandbox: `bin`, a folder `dir` for its files,
// and the `host` it is reached at.
export async function startBackend(
  routes,
  { port = 0, discovery = false, serverName, bind = "0.0.0.0", bin = process.env.FAKE_BACKEND_BIN, dir = WORK, host = HOST } = {},
) {
  const name = `backend-${++backends}`;
  const routesFile = path.join(dir, `${name}.routes.json`);
  const logFile = path.join(dir, `${name}.log.jsonl`);
  writeFileSync(routesFile, JSON.stringify(routes));
  writeFileSync(logFile, "");
  const args = ["--bind", bind, "--http-port", String(port), "--routes", routesFile, "--log", logFile];
  if (discovery) args.push("--discovery");
  if (serverName) args.push("--server-name", serverName);
  const child = spawn(bin, args, { stdio: ["ignore", "pipe", "inherit"] });
  const lines = readline.createInterface({ input: child.stdout });
  const listening = await new Promise((resolve, reject) => {
    child.once("exit", (code) => reject(new Error(`fake_backend exited with ${code}`)));
    lines.on("line", (line) => {
      const m = /^port (\d+)$/.exec(line.trim());
      if (m) resolve(Number(m[1]));
    });
  });
  return {
    port: listening,
    url: `http://${host}:${listening}`,
    requests() {
      return readFileSync(logFile, "utf8")
        .split("\n")
        .filter(Boolean)
        .map((l) => JSON.parse(l));
    },
    count(method, pathname) {
      return this.requests().filter((r) => r.method === method && r.target.split("?")[0] === pathname).length;
    },
    async stop() {
      if (child.exitCode === null && child.signalCode === null) {
        child.kill("SIGTERM");
        await new Promise((r) => child.once("exit", r));
      }
    },
  };
}

// The program started as a plain child, as a person starts it.
export function startProgram(args = []) {
  const child = spawn(QUELVAR, args, { stdio: ["ignore", "ignore", "pipe"] });
  let stderr = "";
  child.stderr.on("data", (d) => (stderr += d));
  const exited = new Promise((resolve) => child.once("exit", (code, signal) => resolve({ code, signal, at: Date.now() })));
  return { child, exited, stderr: () => stderr };
}

// X window ids of top-level windows titled exactly "Quelvar" that belong to pid.
export async function windowsOf(pid) {
  try {
    const { stdout } = await run("xdotool", ["search", "--all", "--onlyvisible", "--pid", String(pid), "--name", "^Quelvar$"]);
    return stdout.split("\n").filter(Boolean);
  } catch {
    return [];  // xdotool exits 1 when nothing matches
  }
}

export async function waitForWindow(pid) {
  return (await waitFor(`the window of ${pid}`, async () => {
    const ids = await windowsOf(pid);
    return ids.length ? ids : null;
  }))[0];
}

// Closes the window a process shows now from outside, as a window manager's
// close button does. On a busy machine an id found earlier may already have
// been replaced, which the X server answers with BadWindow: the window is
// looked up again.
export async function closeWindowOf(pid) {
  return waitFor(`the window of ${pid} to take the close request`, async () => {
    const [id] = await windowsOf(pid);
    if (!id) return null;
    try {
      await requestClose(id);
      return true;
    } catch {
      return null;
    }
  });
}

export async function windowGeometry(id) {
  const { stdout } = await run("xdotool", ["getwindowgeometry", "--shell", id]);
  return Object.fromEntries(stdout.split("\n").filter(Boolean).map((l) => l.split("=")).map(([k, v]) => [k, Number(v)]));
}

// A dialog of the program, found by its exact title.
export async function waitForDialog(title) {
  return waitFor(`the dialog "${title}"`, async () => {
    try {
      const { stdout } = await run("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]);
      return stdout.split("\n").filter(Boolean)[0] ?? null;
    } catch {
      return null;
    }
  });
}

export async function dialogGone(title) {
  return waitFor(`the dialog "${title}" to close`, async () => {
    try {
      await run("xdotool", ["search", "--onlyvisible", "--name", `^${title}$`]);
      return false;
    } catch {
      return true;
    }
  });
}

// Keys typed into a window, as a person types them.
export async function keys(windowId, ...steps) {
  await run("xdotool", ["windowfocus", "--sync", windowId]);
  for (const step of steps) {
    if (step.type !== undefined) await run("xdotool", ["type", "--delay", "10", step.type]);
    else await run("xdotool", ["key", "--clearmodifiers", step.key]);
    await new Promise((r) => setTimeout(r, 300));
  }
}

// Turns of the mouse wheel (away from the user: positive `notches` scroll
// down) with the pointer at x, y of the program's window, as the X server
// hands a person's wheel to the program. WebKitWebDriver's own wheel action
// follows each turn with one back at the window's corner.
export async function wheelAt(x, y, notches) {
  const window = await waitForDialog("Quelvar");
  const button = notches < 0 ? "4" : "5";
  await run("xdotool", ["mousemove", "--window", window, "--sync", String(Math.round(x)), String(Math.round(y))]);
  for (let i = 0; i < Math.abs(notches); i++) {
    await run("xdotool", ["click", button]);
    await new Promise((r) => setTimeout(r, 60));
  }
}
