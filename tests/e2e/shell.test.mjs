// The real program in its window, driven through WebKitWebDriver, against the
// fake backend in the same network namespace (see run.sh).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, readFileSync, readdirSync, statSync } from "node:fs";
import path from "node:path";
import { isDeepStrictEqual } from "node:util";
import { after, before, describe, it } from "node:test";

import { HOST, QUELVAR, WORK, startBackend } from "./lib/processes.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";
import { ADMIN, SERVER_NAME, routes } from "./routes.mjs";

const PAGE_DIR = process.env.QUELVAR_PAGE_DIR;

let driver;
let port;  // the backend's HTTP port, the same across restarts

before(async () => {
  driver = await Driver.start();
  port = await freePort();
});

after(async () => {
  await driver?.stop();
});

async function openProgram() {
  return driver.newSession(QUELVAR, ["--automation"]);
}

async function closeProgram(session) {
  await session.closeWindow().catch(() => {});
  await session.end();
}

async function signIn(session, { confirm }) {
  await session.type("#authentication-username", "admin");
  await session.type("#authentication-password", "secreto1");
  if (confirm) await session.type("#authentication-confirm-password", "secreto1");
  await session.click("#authentication-submit");
  await waitFor("the shell", async () => (await session.visible("dashboard-screen")) && !(await session.visible("connection-screen")));
}

function storedJson(session, key) {
  return session.execute("const v = localStorage.getItem(arguments[0]); return v === null ? null : JSON.parse(v);", key);
}

describe("desktop program", () => {
  it("first start finds the server, registers the first administrator, signs in and shows the shell", async () => {
    const backend = await startBackend(routes(port, { setupRequired: true }), { port, discovery: true });
    const session = await openProgram();
    try {
      assert.equal(await session.execute("return document.title"), "Quelvar");
      await waitFor("the registration form", async () => (await session.text("authentication-title")) === "Registrar administrador inicial");
      assert.match(await session.text("server-list"), new RegExp(SERVER_NAME));

      await signIn(session, { confirm: true });
      assert.equal(await session.text("sidebar-server-name"), SERVER_NAME);
      assert.equal(await session.text("sidebar-server-port"), `API :${port}`);

      const setup = backend.requests().filter((r) => r.method === "POST" && r.target === "/api/auth/setup");
      assert.equal(setup.length, 1);
      assert.deepEqual(JSON.parse(setup[0].body), { username: "admin", password: "secreto1", confirmPassword: "secreto1" });
      // Later commands go out with the token of the registration, which the page never sees.
      await session
        .executeAsync("await window.__QUELVAR__.core.invoke('get_pending_tasks', { url: args[0], archived: false }).catch(() => {});", backend.url)
        .catch(() => {});
      const tasks = backend.requests().filter((r) => r.target.startsWith("/api/pendientes"));
      assert.ok(tasks.length >= 1, "no request for the pending tasks");
      assert.equal(tasks.at(-1).headers.authorization, "Bearer token-setup");
      assert.doesNotMatch(await session.execute("return JSON.stringify(localStorage)"), /token-setup/);
      assert.deepEqual(await storedJson(session, "quelvar.connection"), {
        serverName: SERVER_NAME,
        ipFallback: HOST,
        apiPort: port,
      });
    } finally {
      await closeProgram(session);
      await backend.stop();
    }
  });

  it("a restart finds the saved server without discovery and signs in", async () => {
    // A first start, found by discovery, leaves the connection saved.
    const found = await startBackend(routes(port, { setupRequired: false }), { port, discovery: true });
    const first = await openProgram();
    try {
      await waitFor("the saved connection", async () =>
        isDeepStrictEqual(await storedJson(first, "quelvar.connection"), { serverName: SERVER_NAME, ipFallback: HOST, apiPort: port }),
      );
    } finally {
      await closeProgram(first);
      await found.stop();
    }

    // Same address, no discovery responder: only the saved connection can lead here.
    const backend = await startBackend(routes(port, { setupRequired: false }), { port, discovery: false });
    const session = await openProgram();
    try {
      await waitFor("the sign-in form", async () =>
        (await session.text("authentication-title")) === "Iniciar sesión" && (await session.visible("authentication-form")),
      );
      assert.equal(backend.count("GET", "/api/health"), 1);
      // The page's storage lives in the data folder named by the application identifier.
      assert.ok(existsSync(path.join(process.env.XDG_DATA_HOME, "mx.quelvar.desktop", "localstorage")));
      assert.match(await session.text("server-list"), new RegExp(SERVER_NAME));
      await signIn(session, { confirm: false });
      const login = backend.requests().filter((r) => r.target === "/api/auth/login");
      assert.deepEqual(JSON.parse(login[0].body), { username: "admin", password: "secreto1", confirmPassword: null });
      assert.equal(await session.text("sidebar-server-name"), SERVER_NAME);
    } finally {
      await closeProgram(session);
      await backend.stop();
    }
  });

  it("answers only the page's own top frame: subframes, and page scripts past the bridge global, find no way to the native side", async () => {
    const backend = await startBackend(routes(port, { setupRequired: false }), { port, discovery: true });
    const session = await openProgram();
    try {
      await waitFor("the bridge", () => session.execute("return typeof window.__QUELVAR__?.core?.invoke === 'function'"));
      await waitFor("the start-up check", () => backend.count("GET", "/api/auth/status") >= 1);
      // A discovery still under way could check the server once more.
      await waitFor("the discovery's end", () => session.execute("return !document.getElementById('discover-server').disabled"));
      const before = backend.count("GET", "/api/auth/status");
      // Each frame's script tries the message handler itself, with a guessed key.
      const seen = await session.executeAsync(
        `const attempt =
           "const h = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.quelvar;" +
           "const say = (v) => parent.postMessage(v, '*');" +
           "if (!h) say('sin manejador'); else h.postMessage({ key: '0'.repeat(32), cmd: 'get_auth_status', " +
           "args: JSON.stringify({ url: " + JSON.stringify(args[0]) + " }) }).then((r) => say('respuesta ' + r), (e) => say('error ' + e));";
         const probe = (frame, start) =>
           new Promise((resolve) => {
             const heard = (event) => {
               if (event.source !== frame.contentWindow) return;
               removeEventListener("message", heard);
               resolve(event.data);
             };
             addEventListener("message", heard);
             setTimeout(() => resolve("nada"), 2000);
             document.body.append(frame);
             if (start) start(frame);
           });
         // A sandboxed frame with a document of the page's making.
         const blobFrame = document.createElement("iframe");
         blobFrame.sandbox = "allow-scripts";
         blobFrame.src = URL.createObjectURL(new Blob(["<scr" + "ipt>" + attempt + "</scr" + "ipt>"], { type: "text/html" }));
         // A blank subframe, its script run in its own window.
         const blankFrame = document.createElement("iframe");
         const page = window.webkit?.messageHandlers?.quelvar ? "manejador" : "sin manejador";
         return {
           blob: await probe(blobFrame),
           blank: await probe(blankFrame, (f) => f.contentWindow.eval(attempt)),
           page,
         };`,
        backend.url,
      );
      // The object address never becomes a document in a subframe; the blank one runs but finds no handler.
      assert.deepEqual(seen, { blob: "nada", blank: "sin manejador", page: "sin manejador" });
      await new Promise((r) => setTimeout(r, 300));
      assert.equal(backend.count("GET", "/api/auth/status"), before, "a frame's call reached the backend");

      // The bridge itself goes through.
      const ok = await session.executeAsync("return await window.__QUELVAR__.core.invoke('get_auth_status', { url: args[0] })", backend.url);
      assert.deepEqual(ok, { setupRequired: false });
      assert.equal(backend.count("GET", "/api/auth/status"), before + 1);
      // The key is not reachable from the page's globals.
      const leaked = await session.execute(
        "return JSON.stringify(Object.getOwnPropertyNames(window.__QUELVAR__.core)) + String(window.__QUELVAR__.core.invoke)",
      );
      assert.doesNotMatch(leaked, /[0-9a-f]{32}/);
    } finally {
      await closeProgram(session);
      await backend.stop();
    }
  });

  it("delivers each reply to its caller only: page scripts neither hear calls and replies nor answer in their place", async () => {
    const session = await openProgram();
    try {
      await waitFor("the bridge", () => session.execute("return typeof window.__QUELVAR__?.core?.invoke === 'function'"));
      const seen = await session.executeAsync(
        `const heard = [];
         // What this script sends itself does not count as heard.
         let mine = false;
         const send = (event) => {
           mine = true;
           dispatchEvent(event);
           mine = false;
         };
         for (const type of ["quelvar-invoke", "quelvar-reply", "quelvar-pair", "message"]) {
           addEventListener(type, () => mine || heard.push(type), true);
         }
         // Answers every call it hears about, as the native side would.
         addEventListener("quelvar-invoke", (e) => {
           const id = String(e.detail).split(" ")[0];
           send(new CustomEvent("quelvar-reply", { detail: id + ' 1"de la página"' }));
         }, true);
         // Offers itself as the other half of the bridge, long after the page started.
         const stranger = new EventTarget();
         for (const type of ["call", "reply", "post", "answer"]) stranger.addEventListener(type, () => heard.push("stranger " + type));
         send(new FocusEvent("quelvar-pair", { relatedTarget: stranger, cancelable: true }));
         const invoke = window.__QUELVAR__.core.invoke;
         const first = invoke("get_system_version");
         // Replies for every id a call may carry, sent while the call is on its way.
         for (let id = 0; id < 50; id++) send(new CustomEvent("quelvar-reply", { detail: id + ' 1"adivinado"' }));
         const versions = [await first, await invoke("get_system_version")];
         return { versions, heard };`,
      );
      assert.deepEqual(seen, { versions: ["1.0.0", "1.0.0"], heard: [] });
    } finally {
      await closeProgram(session);
    }
  });

  it("a crashed page process brings the page back in the same program", async () => {
    const backend = await startBackend(routes(port, { setupRequired: false }), { port, discovery: true });
    const session = await openProgram();
    try {
      await waitFor("the sign-in form", async () => (await session.visible("authentication-form")));
      await signIn(session, { confirm: false });
      const checks = backend.count("GET", "/api/health");
      // The program (started by the driver) and its page process, found by parentage.
      const children = (pid) =>
        execFileSync("ps", ["-o", "pid=,comm=", "--ppid", String(pid)]).toString().trim().split("\n")
          .map((l) => l.trim().split(/\s+/)).filter((f) => f.length === 2);
      const program = children(driver.child.pid).find(([, name]) => name === "quelvar");
      assert.ok(program, "the program is not a child of the driver");
      const web = children(program[0]).find(([, name]) => name.startsWith("WebKitWebProces"));
      assert.ok(web, "no page process");
      process.kill(Number(web[0]), "SIGKILL");

      // The page starts over in the same program: its start-up check runs again.
      // (The driver ends its session with the page process, so the check is the backend's.)
      await waitFor("the page's start once more", () => backend.count("GET", "/api/health") > checks);
      await waitFor("the connection check once more", () => backend.count("GET", "/api/auth/status") >= 2);
      assert.doesNotThrow(() => process.kill(Number(program[0]), 0), "the program ended with its page process");
      process.kill(Number(program[0]), "SIGTERM");
    } finally {
      await closeProgram(session);
      await backend.stop();
    }
  });

  it("answers through the bridge with replies, bare rejection texts and the shell's own texts", async () => {
    const session = await openProgram();
    try {
      await waitFor("the bridge", () => session.execute("return typeof window.__QUELVAR__?.core?.invoke === 'function'"));
      const results = await session.executeAsync(
        `const invoke = window.__QUELVAR__.core.invoke;
         const settle = (p) => p.then((v) => ["resolved", v], (e) => ["rejected", typeof e, e]);
         return [
           await settle(invoke("get_system_version")),
           await settle(invoke("no_such_command", {})),
           await settle(invoke("Get_system_version")),
           await settle(invoke("get_clients", { year: 2024, month: 1 })),
           await settle(invoke("get_clients", { url: "http://${HOST}:1", year: 2024, month: 13 })),
           await settle(invoke("get_system_version\\u0000x")),
         ];`,
      );
      assert.deepEqual(results[0], ["resolved", "1.0.0"]);
      assert.deepEqual(results[1], ["rejected", "string", "Command no_such_command not found"]);
      assert.deepEqual(results[2], ["rejected", "string", "Command Get_system_version not found"]);
      assert.deepEqual(results[3], ["rejected", "string", "command get_clients missing required key url"]);
      assert.deepEqual(results[4], ["rejected", "string", "El mes debe estar entre 1 y 12"]);
      // The whole name is the name: what follows a NUL is not cut away.
      assert.deepEqual(results[5], ["rejected", "string", "Command get_system_version\u0000x not found"]);
    } finally {
      await closeProgram(session);
    }
  });

  it("serves every embedded asset with its content type, and falls back to the page", async () => {
    const session = await openProgram();
    try {
      await waitFor("the page", () => session.execute("return document.readyState === 'complete'"));
      const files = [];
      const walk = (dir) => {
        for (const name of readdirSync(dir)) {
          const full = path.join(dir, name);
          if (statSync(full).isDirectory()) walk(full);
          else files.push("/" + path.relative(PAGE_DIR, full));
        }
      };
      walk(PAGE_DIR);
      assert.equal(files.length, 4);
      const types = { ".html": "text/html", ".js": "text/javascript", ".css": "text/css", ".png": "image/png" };
      const sha = (file) => createHash("sha256").update(readFileSync(path.join(PAGE_DIR, file))).digest("hex");
      const expected = files.map((f) => [f, types[path.extname(f)], sha(f)]);
      const requests = [...files, "/", "/index", "/no/such/page", "/assets/index-BR4eKhrH.js/", "/%61ssets/index-BPdvqDAO.css"];
      const got = await session.executeAsync(
        `const out = {};
         for (const p of args[0]) {
           const r = await fetch(p);
           const digest = await crypto.subtle.digest("SHA-256", await r.arrayBuffer());
           out[p] = [r.status, r.headers.get("content-type"),
                     [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("")];
         }
         return out;`,
        requests,
      );
      for (const [file, type, digest] of expected) assert.deepEqual(got[file], [200, type, digest], file);
      const page = expected.find(([f]) => f === "/index.html");
      for (const p of ["/", "/index", "/no/such/page"]) assert.deepEqual(got[p], [200, "text/html", page[2]], p);
      assert.deepEqual(got["/assets/index-BR4eKhrH.js/"], got["/assets/index-BR4eKhrH.js"]);
      assert.deepEqual(got["/%61ssets/index-BPdvqDAO.css"], got["/assets/index-BPdvqDAO.css"]);
      // The document itself came with its style sheet and ran its module.
      assert.ok(await session.execute("return [...document.styleSheets].some((s) => s.cssRules.length > 0)"));
      assert.equal(await session.execute("return location.href"), "quelvar://app/index.html");
    } finally {
      await closeProgram(session);
    }
  });

  it("stays on its own origin when the page tries to navigate away", async () => {
    const session = await openProgram();
    try {
      await waitFor("the page", () => session.execute("return document.readyState === 'complete'"));
      await session.execute("location.href = 'http://" + HOST + ":9/elsewhere'; return null;");
      await session.execute("window.open('file:///etc/hostname'); return null;");
      await new Promise((r) => setTimeout(r, 700));
      assert.equal(await session.execute("return location.href"), "quelvar://app/index.html");
      assert.equal(await session.execute("return typeof window.__QUELVAR__.core.invoke"), "function");
    } finally {
      await closeProgram(session);
    }
  });

  it("hands new-window links of web, mail and phone addresses to the system, and keeps the rest", async () => {
    const opened = path.join(WORK, "opened.txt");
    // Only what this test's clicks open.
    const earlier = existsSync(opened) ? readFileSync(opened, "utf8").length : 0;
    const openedUrls = () => (existsSync(opened) ? readFileSync(opened, "utf8").slice(earlier).split("\n").filter(Boolean) : []);
    const session = await openProgram();
    try {
      await waitFor("the page", () => session.execute("return document.readyState === 'complete'"));
      await session.execute(
        `const add = (id, href, target, prevent) => {
           const a = document.createElement("a");
           a.id = id; a.href = href; a.textContent = id;
           if (target) a.target = target;
           if (prevent) a.addEventListener("click", (e) => e.preventDefault());
           a.style.cssText = "position:fixed;left:10px;z-index:9999;display:block;padding:4px;background:#fff";
           a.style.top = 10 + 30 * document.querySelectorAll("a[id^=probe-]").length + "px";
           document.body.append(a);
         };
         add("probe-https", "https://example.com/ruta?x=1", "_blank");
         add("probe-file", "file:///etc/hostname", "_blank");
         add("probe-own", "https://example.com/propia", "_blank", true);
         add("probe-mail", "mailto:contador@example.com", "");
         add("probe-plain", "https://example.com/misma-ventana", "");
         return null;`,
      );
      await session.click("#probe-https");
      await waitFor("the system's handler", () => openedUrls().includes("https://example.com/ruta?x=1"));
      await session.click("#probe-file");
      await session.click("#probe-own");
      await session.click("#probe-plain");
      // A page script's own click on a new-window link is no click of the user's.
      await session.execute('document.getElementById("probe-https").click(); return null;');
      // Ctrl held opens a link that has no target.
      await session.ctrlClick("#probe-mail");
      await waitFor("the mail link", () => openedUrls().includes("mailto:contador@example.com"));
      await new Promise((r) => setTimeout(r, 700));
      assert.deepEqual(openedUrls(), ["https://example.com/ruta?x=1", "mailto:contador@example.com"]);
      // A synthetic click carrying Ctrl opens nothing either.
      await session.execute(
        `document.getElementById("probe-mail").dispatchEvent(
           new MouseEvent("click", { bubbles: true, cancelable: true, button: 0, ctrlKey: true }));
         return null;`,
      );
      await new Promise((r) => setTimeout(r, 700));
      assert.deepEqual(openedUrls(), ["https://example.com/ruta?x=1", "mailto:contador@example.com"]);
      assert.equal(await session.execute("return location.href"), "quelvar://app/index.html");
    } finally {
      await closeProgram(session);
    }
  });
});
