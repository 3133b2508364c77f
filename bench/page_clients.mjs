#!/usr/bin/env node
// Drawing a list of 5,000 clients in the Contribuyentes view, in headless
// Chromium with the fake bridge of the page tests.
//
//   node bench/page_clients.mjs [--clients N] [--rounds N]
//
// Figures per round (medians and maxima are printed):
//   reply → painted: from the get_clients reply reaching the page to the
//     first frame painted after the tables were filled (the user's wait,
//     without the bridge's own transport);
//   reply → all rows: until every row of the list is in the document (long
//     lists add their later rows in the frames after the first paint);
//   redraw: the synchronous part of one redraw of both tables (what every
//     keystroke in the search field costs), layout included.
// Wall times grow with the machine's load, which is printed alongside.
// Target: reply → painted within 300 ms for 5,000 clients.
import os from "node:os";
import { closeServer } from "../tests/page/support/harness.mjs";
import { clientRow, clientsReply, openClients } from "../tests/page/support/clients-fixture.mjs";

const TARGET_MS = 300;

function option(name, fallback) {
  const index = process.argv.indexOf(`--${name}`);
  return index > 0 ? Number(process.argv[index + 1]) : fallback;
}

function bigList(count, month) {
  const statuses = ["presentada", "pendiente", "sin_generar", "sin_obligaciones"];
  const emails = ["enviado", "no_enviado", "sin_correo"];
  const rows = Array.from({ length: count }, (_, i) =>
    clientRow(i + 1, `Contribuyente ${i + 1} <S.A. de C.V.> & Asociados`, {
      rfc: `ABC${String(100000 + i).slice(-6)}X${i % 10}Z`,
      active: i % 5 !== 0,
      declaration_status: statuses[i % statuses.length],
      email_status: emails[i % emails.length],
    }),
  );
  return clientsReply({ month, active: rows.filter((r) => r.active), inactive: rows.filter((r) => !r.active) });
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function main() {
  const clients = option("clients", 5000);
  const rounds = option("rounds", 7);
  const cleanups = [];
  const t = { after: (fn) => cleanups.push(fn) };
  try {
    const { page } = await openClients(t, {
      clock: null,
      list: bigList(clients, 3),
      setup: (bridge) => bridge.on("get_clients", (args) => bigList(clients, args.month)),
    });
    await page.locator("#active-clients-body tr[data-client-id]").first().waitFor({ timeout: 60_000 });
    // Time stamps from inside the page: when a get_clients answer arrives and
    // when the next frame after the tables changed is painted.
    await page.evaluate(() => {
      const call = window.__quelvarFakeCall;
      window.__quelvarFakeCall = (request) =>
        call(request).then((answer) => {
          if (request.name === "get_clients") window.__replyAt = performance.now();
          return answer;
        });
      window.__painted = null;
      new MutationObserver(() => {
        if (window.__replyAt === null || window.__painted) return;
        window.__painted = new Promise((resolve) => requestAnimationFrame(() => setTimeout(() => resolve(performance.now()), 0)));
      }).observe(document.getElementById("active-clients-body"), { childList: true });
    });

    const loads = [];
    const fulls = [];
    const redraws = [];
    await page.evaluate((selector) => {
      window.ALL_ROWS = selector;
    }, "#active-clients-body tr, #inactive-clients-body tr");
    for (let round = 0; round < rounds; round++) {
      const month = round % 2 === 0 ? 4 : 3;
      await page.evaluate(() => {
        window.__replyAt = null;
        window.__painted = null;
      });
      await page.click(`[data-client-month="${month}"]`);
      await page.waitForFunction(() => window.__painted !== null, null, { timeout: 60_000 });
      loads.push(await page.evaluate(async () => (await window.__painted) - window.__replyAt));
      fulls.push(await page.evaluate(async (n) => {
        while (document.querySelectorAll(ALL_ROWS).length < n) await new Promise((resolve) => setTimeout(resolve, 2));
        return performance.now() - window.__replyAt;
      }, clients));
      redraws.push(
        await page.evaluate(() => {
          const search = document.getElementById("client-search");
          const start = performance.now();
          search.dispatchEvent(new Event("input"));
          void document.body.offsetHeight;
          return performance.now() - start;
        }),
      );
    }
    await page.waitForFunction((n) => document.querySelectorAll(window.ALL_ROWS).length >= n, clients, { timeout: 60_000 });
    const rows = await page.locator("#active-clients-body tr, #inactive-clients-body tr").count();
    const load = median(loads);
    console.log(`clients: ${clients} (${rows} rows drawn), rounds: ${rounds}`);
    console.log(`reply → painted: median ${load.toFixed(1)} ms, max ${Math.max(...loads).toFixed(1)} ms (target ${TARGET_MS} ms)`);
    console.log(`reply → all rows: median ${median(fulls).toFixed(1)} ms, max ${Math.max(...fulls).toFixed(1)} ms`);
    console.log(`redraw:          median ${median(redraws).toFixed(1)} ms, max ${Math.max(...redraws).toFixed(1)} ms`);
    console.log(`machine: ${os.cpus().length} CPUs, load average ${os.loadavg()[0].toFixed(1)}`);
    if (rows !== clients) throw new Error(`expected ${clients} rows, found ${rows}`);
    if (load > TARGET_MS) process.exitCode = 1;
  } finally {
    for (const fn of cleanups.reverse()) await fn();
    await closeServer();
  }
}

main().catch((err) => {
  console.error(err);
  process.exit(1);
});
