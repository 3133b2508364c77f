// Calls and answers larger than one message of the bridge, through the real
// program: they cross in pieces and arrive whole, byte for byte and character
// for character, however the pieces fall.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";

import { QUELVAR, startBackend } from "./lib/processes.mjs";
import { Driver, freePort, waitFor } from "./lib/webdriver.mjs";

const PIECE = 1 << 18;  // the bridge's piece, in characters or bytes

// A text of `length` UTF-16 units whose two- and four-byte characters (one
// of them a surrogate pair) fall across every piece boundary near `PIECE`.
function awkwardText(length) {
  const parts = [];
  let size = 0;
  for (let i = 0; size < length; i++) {
    const part = size + 2 > length ? "z" : ["ñ", "€", "😀", "a"][i % 4];
    parts.push(part);
    size += part.length;
  }
  return parts.join("");
}

// A list of users whose reply is several pieces long, with names that are
// awkward to cut and a few users whose client lists alone are longer than a
// piece.
function manyUsers() {
  return Array.from({ length: 3000 }, (_, i) => ({
    id: i + 1,
    username: `usuario ${i} "ñ" [😀] {€} \\ ,:`,
    role: i % 10 === 0 ? "administrador" : "usuario",
    active: i % 7 !== 0,
    clientIds: Array.from({ length: i % 1000 === 999 ? 60_000 : i % 50 }, (_, k) => 1 + ((i * 37 + k * 5) % 99_991)),
  }));
}

function bytesOf(count, seed) {
  return Array.from({ length: count }, (_, i) => (i * 131 + seed) & 0xff);
}

let driver;
let session;
let backend;

before(async () => {
  const port = await freePort();
  backend = await startBackend(
    [
      {
        method: "GET",
        path: "/api/configuracion/respaldo",
        replies: [{ status: 200, headers: { "Content-Type": "application/json" }, body: JSON.stringify(bytesOf(2.5 * PIECE, 3)) }],
      },
      { method: "POST", path: "/api/configuracion/respaldo", replies: [{ status: 200, json: { message: awkwardText(1.5 * PIECE) } }] },
      { method: "GET", path: "/api/usuarios", replies: [{ status: 200, json: manyUsers() }] },
      {
        method: "POST",
        path: "/api/configuracion/clientes/importar",
        replies: [
          {
            status: 200,
            json: { fileName: "x", rowsReviewed: 0, created: 0, skippedExisting: 0, duplicatesInFile: 0, errors: [], regimesUnrecognized: [], message: "" },
          },
        ],
      },
    ],
    { port },
  );
  driver = await Driver.start();
  session = await driver.newSession(QUELVAR, ["--automation"]);
  await session.cmd("POST", "/timeouts", { script: 120000 });
  await waitFor("the bridge", () => session.execute("return typeof window.__QUELVAR__?.core?.invoke === 'function'"));
});

after(async () => {
  await session?.closeWindow().catch(() => {});
  await session?.end();
  await driver?.stop();
  await backend?.stop();
});

// Runs `body` in the page with the bridge's invoke as `invoke`; returns its value.
function inPage(body, ...args) {
  return session.executeAsync(`const invoke = window.__QUELVAR__.core.invoke; ${body}`, ...args);
}

describe("large calls and answers", () => {
  it("a file of several pieces reaches the backend whole, and the long answer reaches the page whole", async () => {
    const count = 2 * PIECE + 12345;
    const message = await inPage(
      `const content = Array.from({ length: args[1] }, (_, i) => (i * 131 + 5) & 0xff);
       return (await invoke("restore_backup", { url: args[0], content })).message;`,
      backend.url,
      count,
    );
    assert.equal(message.length, 1.5 * PIECE);
    assert.ok(message === awkwardText(1.5 * PIECE), "the answer's text changed on the way");
    const sent = backend.requests().filter((r) => r.method === "POST" && r.target === "/api/configuracion/respaldo");
    assert.equal(sent.length, 1);
    assert.ok(sent[0].body === JSON.stringify({ content: bytesOf(count, 5) }), "the file changed on the way");
  });

  it("a long text and a file of bytes in one call arrive as the page gave them", async () => {
    // The argument text's first piece would end between the two halves of a surrogate pair.
    const before = JSON.stringify({ url: backend.url, fileName: "" }).length - 2;
    const fileName = "a".repeat(PIECE - 1 - before) + "😀" + awkwardText(PIECE / 2);
    await inPage(
      `const content = Array.from({ length: 70000 }, (_, i) => (i * 131 + 9) & 0xff);
       return await invoke("import_clients", { url: args[0], fileName: args[1], content });`,
      backend.url,
      fileName,
    );
    const sent = backend.requests().filter((r) => r.target === "/api/configuracion/clientes/importar");
    assert.equal(sent.length, 1);
    const body = JSON.parse(sent[0].body);
    assert.ok(body.file_name === fileName, "the file name changed on the way");
    assert.deepEqual(body.content, bytesOf(70000, 9));
  });

  it("a downloaded file of several pieces reaches the page as its array of numbers", async () => {
    const got = await inPage(
      `const bytes = await invoke("download_backup", { url: args[0] });
       return [Array.isArray(bytes), bytes.length, bytes.slice(0, 4), bytes.slice(-4), bytes.reduce((h, b) => (Math.imul(h, 31) + b) | 0, 0)];`,
      backend.url,
    );
    const expected = bytesOf(2.5 * PIECE, 3);
    assert.deepEqual(got, [true, expected.length, expected.slice(0, 4), expected.slice(-4), expected.reduce((h, b) => (Math.imul(h, 31) + b) | 0, 0)]);
  });

  it("a long list reply reaches the page whole, however its parts fall", async () => {
    const got = await inPage(`return JSON.stringify(await invoke("get_users", { url: args[0] }));`, backend.url);
    assert.ok(got === JSON.stringify(manyUsers()), "the list changed on the way");
  });

  it("a long list reply reaches a minimized window whole, though the window paints nothing meanwhile", async () => {
    await session.cmd("POST", "/window/minimize", {});
    try {
      assert.equal(await session.execute("return document.visibilityState"), "hidden");
      const got = await inPage(`return JSON.stringify(await invoke("get_users", { url: args[0] }));`, backend.url);
      assert.ok(got === JSON.stringify(manyUsers()), "the list changed on the way");
    } finally {
      await session.cmd("POST", "/window/rect", { width: 800, height: 600 });
    }
  });

  it("a long array answers with the command's own texts, whether it went as bytes or as text", async () => {
    const results = await inPage(
      `const settle = (p) => p.then((v) => ["resolved", v], (e) => ["rejected", e]);
       const long = Array.from({ length: 70000 }, () => 1);
       return [
         await settle(invoke("restore_backup", { url: args[0], content: [...long, 256] })),
         await settle(invoke("restore_backup", { url: args[0], content: [...long, 1.5] })),
         await settle(invoke("get_clients", { url: args[0], year: long, month: 1 })),
       ];`,
      backend.url,
    );
    assert.deepEqual(results, [
      ["rejected", "invalid args `content` for command `restore_backup`: invalid value: integer `256`, expected u8"],
      ["rejected", "invalid args `content` for command `restore_backup`: invalid type: floating point `1.5`, expected u8"],
      ["rejected", "invalid args `year` for command `get_clients`: invalid type: sequence, expected u16"],
    ]);
  });
});
