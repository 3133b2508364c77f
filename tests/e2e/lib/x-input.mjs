// Keys, clicks and wheel turns sent through the X server to the program's
// window, as a person makes them. Each waits until the page has taken the
// input (its key or button let go, its wheel turned) and drawn a frame
// after it: on a busy machine the window may take its time over an event,
// and a test that reads the page a fixed time later reads the one before.
import { execFile } from "node:child_process";
import { promisify } from "node:util";
import { windowId } from "./office-session.mjs";
import { waitFor } from "./webdriver.mjs";

const run = promisify(execFile);

// Counts, in the page, the inputs it has taken. Installed once per page.
function counted(session) {
  return session.execute(
    `if (!window.__inputsTaken) {
       const taken = { key: 0, button: 0, wheel: 0 };
       window.__inputsTaken = taken;
       addEventListener("keyup", () => (taken.key += 1), true);
       addEventListener("mouseup", () => (taken.button += 1), true);
       addEventListener("wheel", () => (taken.wheel += 1), { capture: true, passive: true });
     }
     return { ...window.__inputsTaken };`,
  );
}

// Two frames of the page's: what changed before is drawn.
export function nextFrame(session) {
  return session.executeAsync("await new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve)));");
}

// Sends an input of `kind` ("key", "button", "wheel") by `send()` and waits
// until the page has taken it and drawn a frame after it.
export async function taken(session, kind, send, what = kind) {
  const before = (await counted(session))[kind];
  await send();
  await waitFor(`the page to take ${what}`, async () => (await counted(session))[kind] > before);
  await nextFrame(session);
}

function sendAndWait(session, kind, args) {
  return taken(session, kind, () => run("xdotool", args), args.join(" "));
}

// A key or chord by its X name ("Down", "shift+Tab").
export function xKey(session, name) {
  return sendAndWait(session, "key", ["key", "--clearmodifiers", name]);
}

// A click with the real pointer at the middle of `selector`, brought into
// sight first (block: where in the window, as scrollIntoView takes it) and
// clicked once it has stood still in sight for two frames: a page still
// laying out what came moves it, and a person clicks where it is then.
export async function xClick(session, selector, block = "center") {
  let where = null;
  await waitFor(`${selector} still in sight`, async () => {
    const now = await session.execute(
      `const el = document.querySelector(arguments[0]);
       let r = el.getBoundingClientRect();
       if (r.top < 0 || r.bottom > innerHeight || r.left < 0 || r.right > innerWidth) {
         el.scrollIntoView({ block: arguments[1] });
         r = el.getBoundingClientRect();
       }
       return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2), r.top >= 0 && r.bottom <= innerHeight];`,
      selector,
      block,
    );
    const still = where !== null && now[2] && now[0] === where[0] && now[1] === where[1];
    where = now;
    if (!still) await nextFrame(session);
    return still;
  });
  const [x, y] = where;
  await sendAndWait(session, "button", ["mousemove", "--window", await windowId(), String(x), String(y), "click", "1"]);
}

// The pointer moved (to window coordinates); nothing to wait for but a frame.
export async function xPointAt(session, x, y) {
  await run("xdotool", ["mousemove", "--window", await windowId(), String(x), String(y)]);
  await nextFrame(session);
}

// Wheel turns down (or up, when negative) where the pointer is; waits for
// the first to be taken and then for the scrolling to come to rest.
export async function xWheel(session, turns) {
  await sendAndWait(session, "wheel", ["click", "--repeat", String(Math.abs(turns)), "--delay", "15", turns > 0 ? "5" : "4"]);
  await scrollSettled(session);
}

// Waits until no box of the page has scrolled for `still` ms: longer than
// the page's own wait after a scroll (300 ms), as a user would see it at
// rest.
export async function scrollSettled(session, still = 600) {
  let last = null;
  let since = 0;
  await waitFor("the scroll to settle", async () => {
    const now = await session.execute(
      `return JSON.stringify([document.scrollingElement, ...document.querySelectorAll("*")]
         .filter((el) => el.scrollHeight > el.clientHeight + 1)
         .map((el) => Math.round(el.scrollTop)));`,
    );
    if (now !== last) since = Date.now();
    last = now;
    return Date.now() - since >= still;
  });
}
