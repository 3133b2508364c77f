// A stand-in for the native bridge. The page side (installed with
// addInitScript before the page's module runs) checks every call against the
// command table the way the router decodes it and records what crossed; the
// Node side answers each call as the test says, at once or later.

// Runs inside the page; must stay self-contained.
function installFakeBridge({ table }) {
  const commands = new Map(table.map((c) => [c.name, c]));
  const isUnsigned = (v, max) => Number.isInteger(v) && v >= 0 && v <= max;
  const typeProblem = (type, v) => {
    switch (type) {
      case "text": return typeof v === "string" ? null : `expected a string, got ${JSON.stringify(v)}`;
      case "u8": return isUnsigned(v, 255) ? null : `expected u8, got ${JSON.stringify(v)}`;
      case "u16": return isUnsigned(v, 65535) ? null : `expected u16, got ${JSON.stringify(v)}`;
      case "u64": return isUnsigned(v, Number.MAX_SAFE_INTEGER) ? null : `expected u64, got ${JSON.stringify(v)}`;
      case "i64": return Number.isInteger(v) ? null : `expected i64, got ${JSON.stringify(v)}`;
      case "bool": return typeof v === "boolean" ? null : `expected a boolean, got ${JSON.stringify(v)}`;
      case "bytes": return Array.isArray(v) && v.every((b) => isUnsigned(b, 255)) ? null : "expected an array of bytes";
      case "list<text>": return Array.isArray(v) && v.every((s) => typeof s === "string") ? null : "expected a list of strings";
      case "list<u64>": return Array.isArray(v) && v.every((n) => isUnsigned(n, Number.MAX_SAFE_INTEGER)) ? null : "expected a list of u64";
      default:
        if (type.startsWith("record")) {
          return v !== null && typeof v === "object" && !Array.isArray(v) ? null : `expected an object, got ${JSON.stringify(v)}`;
        }
        return `unknown argument type ${type}`;
    }
  };
  const check = (name, hasArgs, args) => {
    const spec = commands.get(name);
    if (!spec) return `Command ${name} not found`;
    if (spec.args.length === 0) {
      return hasArgs ? `command ${name} takes no argument object, got ${JSON.stringify(args)}` : null;
    }
    if (!hasArgs || args === null || typeof args !== "object" || Array.isArray(args)) {
      return `command ${name} missing required key ${spec.args[0].key}`;
    }
    for (const { key, type } of spec.args) {
      if (!(key in args)) return `command ${name} missing required key ${key}`;
      const problem = typeProblem(type, args[key]);
      if (problem) return `invalid args \`${key}\` for command \`${name}\`: ${problem}`;
    }
    const extra = Object.keys(args).find((key) => !spec.args.some((a) => a.key === key));
    return extra ? `command ${name} got an undeclared key ${extra}` : null;
  };
  // What crossed, counted on this side: calls made and answers received
  // (see FakeBridge.quiet).
  const traffic = { made: 0, received: 0 };
  Object.defineProperty(window, "__quelvarFakeTraffic", { value: traffic });
  const invoke = (name, args) => {
    const hasArgs = args !== undefined;
    // The real bridge carries JSON: undefined members vanish, as they would there.
    const wire = hasArgs ? JSON.parse(JSON.stringify(args)) : undefined;
    const problem = check(name, hasArgs, wire);
    traffic.made += 1;
    return window.__quelvarFakeCall({ name, hasArgs, args: wire ?? null, problem }).then((answer) => {
      traffic.received += 1;
      return answer.ok ? answer.value : Promise.reject(answer.error);
    });
  };
  Object.defineProperty(window, "__QUELVAR__", { value: Object.freeze({ core: Object.freeze({ invoke }) }) });
}

export class FakeBridge {
  calls = [];
  violations = [];
  #handlers = new Map();
  #listeners = new Set();
  #answered = 0;

  // handler(args, call) gives the reply (or a promise of it); throwing a
  // string, or a promise rejected with one, answers that error text.
  on(name, handler) {
    this.#handlers.set(name, handler);
    return this;
  }

  answer(name, value) {
    return this.on(name, () => value);
  }

  fail(name, text) {
    return this.on(name, () => {
      throw text;
    });
  }

  // Calls of `name` wait until the test settles them: call.resolve(value) or call.reject(text).
  defer(name) {
    return this.on(
      name,
      (args, call) =>
        new Promise((resolve, reject) => {
          call.resolve = resolve;
          call.reject = reject;
        }),
    );
  }

  // Holds every call of `name` until the test releases it, so a race reads in
  // the order the user meets it:
  //   const held = bridge.hold("get_clients");
  //   const older = await held.next();      // the oldest call not yet taken
  //   ...the user's next step..., then
  //   older.answer(reply)  or  older.fail("texto")
  // `held.calls` lists every held call; `held.pending()` those not released.
  hold(name) {
    const calls = [];
    let taken = 0;
    this.on(name, (args, call) => {
      const held = {
        args,
        released: false,
        answer(value) {
          held.released = true;
          resolveIt(value);
        },
        fail(text) {
          held.released = true;
          rejectIt(text);
        },
      };
      let resolveIt;
      let rejectIt;
      const promise = new Promise((resolve, reject) => {
        resolveIt = resolve;
        rejectIt = reject;
      });
      calls.push(held);
      return promise;
    });
    const bridge = this;
    return {
      calls,
      pending: () => calls.filter((c) => !c.released),
      async next(timeoutMs = 60_000) {
        const index = taken++;
        if (calls.length > index) return calls[index];
        await bridge.waitForCall(name, bridge.named(name).length - calls.length + index + 1, timeoutMs);
        return calls[index];
      },
    };
  }

  named(name) {
    return this.calls.filter((c) => c.name === name);
  }

  names() {
    return this.calls.map((c) => c.name);
  }

  // Waits until `count` calls of `name` have been made; answers the last of them.
  async waitForCall(name, count = 1, timeoutMs = 60_000) {
    const ready = () => this.named(name).length >= count;
    if (ready()) return this.named(name)[count - 1];
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.#listeners.delete(listener);
        reject(new Error(`timed out waiting for call ${count} of ${name}; calls so far: ${this.names().join(", ")}`));
      }, timeoutMs);
      const listener = () => {
        if (!ready()) return;
        clearTimeout(timer);
        this.#listeners.delete(listener);
        resolve(this.named(name)[count - 1]);
      };
      this.#listeners.add(listener);
    });
  }

  #answer(call, problem) {
    if (problem) {
      this.violations.push(problem);
      return { ok: false, error: problem };
    }
    const handler = this.#handlers.get(call.name);
    if (!handler) return { ok: false, error: `Command ${call.name} not found` };
    // Runs the handler's synchronous part now, so a deferred call can be
    // settled as soon as a waiter sees it.
    return (async () => handler(call.args, call))().then(
      (value) => ({ ok: true, value: value === undefined ? null : value }),
      (err) => ({ ok: false, error: err instanceof Error ? `test handler failed: ${err.message}` : String(err) }),
    );
  }

  #handle({ name, hasArgs, args, problem }) {
    const call = { name, hasArgs, args: hasArgs ? args : undefined };
    this.calls.push(call);
    const answer = Promise.resolve(this.#answer(call, problem)).then((settled) => {
      this.#answered += 1;
      return settled;
    });
    for (const listener of [...this.#listeners]) listener();
    return answer;
  }

  // Waits until nothing is on its way between the page and this bridge: every
  // call the page made has arrived here, every answer given has reached the
  // page and what the page does with it at once (its promise reactions) is
  // done. Calls the test holds or defers stay out of it. A message between
  // two ports is the page's next task whether or not the test froze its
  // timers.
  // This is what a test waits for after it lets an answer go, instead of a
  // stretch of time that a busy machine may not keep.
  async quiet(page, timeoutMs = 60_000) {
    const until = Date.now() + timeoutMs;
    let calm = 0;
    while (calm < 2) {
      const traffic = await page.evaluate(
        () =>
          new Promise((resolve) => {
            const channel = new MessageChannel();
            channel.port1.onmessage = () => resolve({ ...window.__quelvarFakeTraffic });
            channel.port2.postMessage(null);
          }),
      );
      const still = traffic.made === this.calls.length && traffic.received === this.#answered;
      calm = still ? calm + 1 : 0;
      if (!still && Date.now() > until) {
        throw new Error(`the page and the bridge did not come to rest: ${JSON.stringify(traffic)} against ${this.calls.length} calls, ${this.#answered} answered`);
      }
    }
  }

  async install(context, table) {
    await context.exposeFunction("__quelvarFakeCall", (request) => this.#handle(request));
    await context.addInitScript(installFakeBridge, { table });
  }
}
