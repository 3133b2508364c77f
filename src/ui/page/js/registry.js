// The view registry: how view modules plug into the page core without the
// core knowing them. A view module (imported from views/index.js) may
//   provide(OP.loadClients, fn)   offer an operation named in operations.js;
//   onReady(fn)                   attach its handlers once the document has loaded;
//   onShellReset(fn)              reset its sign-in state when the shell opens.
// The core and the views reach each other's operations with call(name, ...),
// start(name, ...) or reload(...); calling a name nobody provides is an error.
import { settleAll } from "./helpers.js";
import { OP } from "./operations.js";

const NAMED = new Set(Object.values(OP));
const operations = new Map();
const readyHooks = [];
const shellResetHooks = [];

export function provide(name, fn) {
  if (!NAMED.has(name)) throw new Error(`operation ${name} is not named in operations.js`);
  if (typeof fn !== "function") throw new TypeError(`operation ${name} must be a function`);
  if (operations.has(name)) throw new Error(`operation ${name} provided twice`);
  operations.set(name, fn);
}

export function provided(name) {
  return operations.has(name);
}

export function call(name, ...args) {
  const fn = operations.get(name);
  if (!fn) throw new Error(`operation ${name} is not provided`);
  return fn(...args);
}

// Runs operations side by side and waits for all of them (see settleAll):
// each is a name, called without arguments, or a function. Answers, per
// operation, whether it succeeded.
export function reload(...tasks) {
  return settleAll(tasks.map((task) => (typeof task === "function" ? task : () => call(task))));
}

// Starts an operation without waiting; each operation shows its own failure,
// so a rejection here only goes to the console.
export function start(name, ...args) {
  try {
    Promise.resolve(call(name, ...args)).catch((err) => console.error(`${name}:`, err));
  } catch (err) {
    console.error(`${name}:`, err);
  }
}

export function onReady(fn) {
  readyHooks.push(fn);
}

export function onShellReset(fn) {
  shellResetHooks.push(fn);
}

function runAll(hooks) {
  for (const fn of hooks) {
    try {
      fn();
    } catch (err) {
      // One faulty view must not keep the rest of the page from working.
      console.error(err);
    }
  }
}

export function runReadyHooks() {
  runAll(readyHooks);
}

export function runShellResetHooks() {
  runAll(shellResetHooks);
}
