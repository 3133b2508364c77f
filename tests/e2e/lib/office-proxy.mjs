// The office as the program meets it through an HTTP proxy (it honours
// http_proxy): the test answers the routes whose data changes under the user
// (a reload that no longer holds a row, a status that changed) and can hold
// a reply until the user has made the next step; every other request goes on
// to the fake backend as it was sent. Listens on loopback inside the test's
// network namespace.
import http from "node:http";

// Bodies the proxy reads from the program are small (a status, a selection).
const BODY_LIMIT = 1 << 20;

// answer(method, target, body) → { status, json } or undefined (passed on);
// target: the path and query as sent.
export async function startOfficeProxy() {
  let answer = () => undefined;
  const holds = [];
  // Requests in hand and not held: the office is quiet at none.
  let busy = 0;
  const server = http.createServer((request, response) => {
    busy += 1;
    response.on("close", () => (busy -= 1));
    const chunks = [];
    let size = 0;
    request.on("data", (chunk) => {
      size += chunk.length;
      if (size > BODY_LIMIT) request.destroy();
      else chunks.push(chunk);
    });
    request.on("end", async () => {
      const url = new URL(request.url, "http://unknown");
      const target = url.pathname + url.search;
      const body = Buffer.concat(chunks).toString("utf8");
      const reply = answer(request.method, target, body);
      if (reply === undefined) return passOn(request, url, body, response);
      const hold = holds.findIndex((h) => h.method === request.method && h.matches(target));
      if (hold >= 0) {
        const [held] = holds.splice(hold, 1);
        held.arrived();
        busy -= 1;
        await held.released;
        busy += 1;
      }
      const text = JSON.stringify(reply.json ?? {});
      response.writeHead(reply.status ?? 200, { "Content-Type": "application/json", "Content-Length": Buffer.byteLength(text) });
      response.end(text);
    });
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}`,
    // The test's answers from now on.
    answer(fn) {
      answer = fn;
      holds.length = 0;
    },
    // The next request of `method` whose target matches answers only once
    // released: { arrived (a promise: it came), release() }.
    hold(method, matches) {
      let arrived;
      let release;
      const held = {
        method,
        matches,
        arrived: null,
        released: new Promise((resolve) => (release = resolve)),
      };
      const came = new Promise((resolve) => (arrived = resolve));
      held.arrived = arrived;
      holds.push(held);
      return {
        arrived: came,
        release: () => {
          const waiting = holds.indexOf(held);
          if (waiting >= 0) holds.splice(waiting, 1);
          release();
        },
      };
    },
    // Whether no request is in hand but those held.
    quiet: () => busy === 0,
    stop: () =>
      new Promise((resolve) => {
        server.closeAllConnections();
        server.close(resolve);
      }),
  };
}

function passOn(request, url, body, response) {
  const headers = { ...request.headers };
  delete headers["proxy-connection"];
  const onward = http.request(
    { host: url.hostname, port: url.port, path: url.pathname + url.search, method: request.method, headers },
    (reply) => {
      response.writeHead(reply.statusCode, reply.headers);
      reply.pipe(response);
    },
  );
  onward.on("error", () => {
    response.writeHead(502, { "Content-Type": "application/json" });
    response.end('{"error":"proxy: backend unreachable"}');
  });
  onward.end(body);
}
