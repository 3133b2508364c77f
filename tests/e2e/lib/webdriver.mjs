// A small client of the W3C WebDriver protocol for WebKitWebDriver, enough to
// drive the program's one window: sessions, scripts, elements, clicks, keys.
import { spawn } from "node:child_process";
import net from "node:net";

export async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once("error", reject);
    server.listen(0, "127.0.0.1", () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
  });
}

// Waits for a condition. The limit only ends a test that is broken: it leaves
// room for a machine whose every core is busy.
export async function waitFor(what, probe, { timeout = 60000, interval = 100 } = {}) {
  const deadline = Date.now() + timeout;
  let last;
  for (;;) {
    try {
      last = await probe();
      if (last) return last;
    } catch (err) {
      last = err;
    }
    if (Date.now() > deadline) {
      throw new Error(`timed out waiting for ${what}; last seen: ${last instanceof Error ? last.message : JSON.stringify(last)}`);
    }
    await new Promise((r) => setTimeout(r, interval));
  }
}

export class Driver {
  static async start({ env = process.env } = {}) {
    const port = await freePort();
    const child = spawn("WebKitWebDriver", [`--port=${port}`, "--host=127.0.0.1"], {
      env,
      stdio: ["ignore", "ignore", "pipe"],
    });
    let stderr = "";
    child.stderr.on("data", (d) => (stderr += d));
    const driver = new Driver(`http://127.0.0.1:${port}`, child, () => stderr);
    await waitFor("WebKitWebDriver", async () => (await driver.request("GET", "/status")).ready === true);
    return driver;
  }

  constructor(base, child, stderr) {
    this.base = base;
    this.child = child;
    this.stderr = stderr;
  }

  async request(method, path, body) {
    const res = await fetch(this.base + path, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const json = await res.json();
    if (json.value && json.value.error) {
      const err = new Error(`${method} ${path}: ${json.value.error}: ${json.value.message}`);
      err.webdriver = json.value.error;
      throw err;
    }
    return json.value;
  }

  async newSession(binary, args = []) {
    const value = await this.request("POST", "/session", {
      capabilities: {
        alwaysMatch: {
          "webkitgtk:browserOptions": { binary, args },
        },
      },
    });
    return new Session(this, value.sessionId);
  }

  // A driver already gone, by a signal too, has nothing to wait for: its
  // exit was told before, and waiting for it again never ended the run.
  async stop() {
    if (this.child.exitCode === null && this.child.signalCode === null) {
      this.child.kill("SIGTERM");
      await new Promise((r) => this.child.once("exit", r));
    }
  }
}

export class Session {
  constructor(driver, id) {
    this.driver = driver;
    this.id = id;
  }

  cmd(method, path, body) {
    return this.driver.request(method, `/session/${this.id}${path}`, body);
  }

  // Runs a function body in the page; `arguments` holds args.
  execute(script, ...args) {
    return this.cmd("POST", "/execute/sync", { script, args });
  }

  // Runs an async function body; its result is awaited in the page.
  executeAsync(body, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      (async (...args) => { ${body} })(...Array.prototype.slice.call(arguments, 0, -1))
        .then((v) => done({ ok: true, value: v }), (e) => done({ ok: false, error: String(e && e.stack || e) }));`;
    return this.cmd("POST", "/execute/async", { script, args }).then((r) => {
      if (!r.ok) throw new Error(`page script failed: ${r.error}`);
      return r.value;
    });
  }

  async element(css) {
    const v = await this.cmd("POST", "/element", { using: "css selector", value: css });
    return Object.values(v)[0];
  }

  // Clicks what the selector finds. A list drawn anew between the look-up
  // and the click (a reload landing) replaces the element: the click then
  // goes to the one that now matches, as a person's would.
  async click(css) {
    for (let attempt = 1; ; attempt++) {
      const id = await this.element(css);
      try {
        await this.cmd("POST", `/element/${id}/click`, {});
        return;
      } catch (error) {
        if (attempt >= 5 || !/stale element reference/.test(String(error?.message))) throw error;
      }
    }
  }

  // A click with Ctrl held, made of input events as a person makes it (the
  // page sees a trusted event).
  async ctrlClick(css) {
    const id = await this.element(css);
    const ctrl = "\uE009";
    await this.cmd("POST", "/actions", {
      actions: [
        {
          type: "key",
          id: "keyboard",
          actions: [{ type: "keyDown", value: ctrl }, { type: "pause" }, { type: "pause" }, { type: "pause" }, { type: "keyUp", value: ctrl }],
        },
        {
          type: "pointer",
          id: "mouse",
          parameters: { pointerType: "mouse" },
          actions: [
            { type: "pause" },
            { type: "pointerMove", origin: { "element-6066-11e4-a52e-4f735466cecf": id }, x: 0, y: 0 },
            { type: "pointerDown", button: 0 },
            { type: "pointerUp", button: 0 },
            { type: "pause" },
          ],
        },
      ],
    });
    await this.cmd("DELETE", "/actions");
  }

  // Keys pressed one after another as a person presses them (each down,
  // then up): WebDriver key values, such as "\uE014" for the right arrow.
  async pressKeys(...keys) {
    await this.cmd("POST", "/actions", {
      actions: [{ type: "key", id: "keyboard", actions: keys.flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]) }],
    });
    await this.cmd("DELETE", "/actions");
  }

  async type(css, text) {
    const id = await this.element(css);
    await this.cmd("POST", `/element/${id}/clear`, {});
    await this.cmd("POST", `/element/${id}/value`, { text });
  }

  // The window's content as the web view draws it, as PNG bytes.
  async screenshot() {
    return Buffer.from(await this.cmd("GET", "/screenshot"), "base64");
  }

  text(id) {
    return this.execute("const el = document.getElementById(arguments[0]); return el ? el.textContent.trim() : null;", id);
  }

  visible(id) {
    return this.execute(
      `const el = document.getElementById(arguments[0]);
       if (!el) return false;
       if (el.hidden) return false;
       const style = getComputedStyle(el);
       return style.display !== "none" && style.visibility !== "hidden" && el.getClientRects().length > 0;`,
      id,
    );
  }

  closeWindow() {
    return this.cmd("DELETE", "/window");
  }

  async end() {
    try {
      await this.driver.request("DELETE", `/session/${this.id}`);
    } catch {
      // the program may already be gone
    }
  }
}
