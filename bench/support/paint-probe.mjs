// The clock inside the page. One round at a time:
//   begin(spec)  before the user's step; spec = { name, commands, waitsFor,
//                ready, rows, expected };
//   the step (a click) runs; the probe notes when each answer of `commands`
//   reaches the page and, on the first change of the document after every
//   call of `waitsFor` of this round has its answer and every `ready`
//   selector matches an element drawn in this round, takes the clock's start
//   from the last answer (or from the click when the round calls nothing)
//   and the first frame painted after that change;
//   finish()     waits until `expected` rows of `rows` drawn in this round are
//                in the document, or until their number stayed the same for
//                STILL_FRAMES frames (a long list holds only the rows near
//                the screen), and two more frames have passed.
// performance marks "qvb-start-NAME" and "qvb-end-NAME" bound the round for
// the trace that finds its longest task.

// Runs inside the page; must stay self-contained.
function installPaintProbe() {
  if (window.__bench) return;
  const STILL_FRAMES = 10;
  const fakeCall = window.__quelvarFakeCall;
  let round = null;
  const observer = new MutationObserver(() => check());

  const drawnThisRound = (selector) => {
    for (const element of document.querySelectorAll(selector)) {
      if (!round.before.has(element)) return true;
    }
    return false;
  };
  const waited = () => {
    let issued = 0;
    for (const name of round.commands) issued += round.issued[name];
    if (round.commands.length > 0 && issued === 0) return false;
    return round.waitsFor.every((name) => round.answered[name] === round.issued[name]);
  };
  function check() {
    if (!round || round.changedAt !== null) return;
    if (!waited() || !round.ready.every(drawnThisRound)) return;
    round.changedAt = performance.now();
    round.clockAt = round.lastAnswerAt ?? round.inputAt;
    observer.disconnect();
    const mine = round;
    requestAnimationFrame(() => setTimeout(() => (mine.paintedAt = performance.now()), 0));
  }

  window.__quelvarFakeCall = (request) => {
    const mine = round;
    const tracked = mine !== null && mine.commands.includes(request.name);
    if (tracked) mine.issued[request.name]++;
    return fakeCall(request).then((answer) => {
      if (tracked) {
        mine.answered[request.name]++;
        if (mine.changedAt === null) mine.lastAnswerAt = performance.now();
      }
      return answer;
    });
  };
  document.addEventListener(
    "click",
    () => {
      if (round && round.inputAt === null) round.inputAt = performance.now();
    },
    true,
  );

  const frame = () => new Promise((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));
  const countDrawn = (selector) => {
    let n = 0;
    for (const element of document.querySelectorAll(selector)) if (!round.before.has(element)) n++;
    return n;
  };

  window.__bench = {
    begin(spec) {
      const before = new WeakSet();
      for (const selector of [...spec.ready, spec.rows]) {
        for (const element of document.querySelectorAll(selector)) before.add(element);
      }
      const zero = () => Object.fromEntries(spec.commands.map((name) => [name, 0]));
      round = {
        ...spec,
        before,
        issued: zero(),
        answered: zero(),
        lastAnswerAt: null,
        inputAt: null,
        changedAt: null,
        clockAt: null,
        paintedAt: null,
        allAt: null,
      };
      observer.observe(document.documentElement, { childList: true, subtree: true, characterData: true });
      performance.mark(`qvb-start-${spec.name}`);
    },
    painted() {
      return round?.paintedAt != null;
    },
    async finish(timeoutMs) {
      const mine = round;
      const deadline = performance.now() + timeoutMs;
      let drawn = countDrawn(mine.rows);
      let still = 0;
      mine.allAt = performance.now();
      while (drawn < mine.expected && still < STILL_FRAMES && performance.now() < deadline) {
        await frame();
        const now = countDrawn(mine.rows);
        if (now === drawn) still++;
        else [drawn, still, mine.allAt] = [now, 0, performance.now()];
      }
      await frame();
      await frame();
      performance.mark(`qvb-end-${mine.name}`);
      round = null;
      return {
        drawn,
        settled: drawn >= mine.expected || still >= STILL_FRAMES,
        toPaint: mine.paintedAt - mine.clockAt,
        toAll: mine.allAt - mine.clockAt,
        fromInput: mine.inputAt === null ? null : mine.paintedAt - mine.inputAt,
        clockFrom: mine.lastAnswerAt === null ? "click" : "answer",
        // Page times of the clock's start and of the paint, and of the start
        // mark (to place them in the trace).
        clockAt: mine.clockAt,
        paintedAt: mine.paintedAt,
        markAt: performance.getEntriesByName(`qvb-start-${mine.name}`).at(-1)?.startTime ?? null,
      };
    },
    // Resolves once the page has gone `quietMs` without a frame longer than
    // 100 ms (or after `limitMs` on a busy machine).
    async settle(quietMs = 300, limitMs = 5000) {
      let last = performance.now();
      let quietSince = last;
      const limit = last + limitMs;
      while (performance.now() - quietSince < quietMs && performance.now() < limit) {
        await frame();
        const now = performance.now();
        if (now - last > 100) quietSince = now;
        last = now;
      }
    },
  };
}

export async function installProbe(page) {
  await page.evaluate(installPaintProbe);
}
