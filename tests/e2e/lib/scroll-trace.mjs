// A log of what moves the page's lists, for a failing run to print: every
// scroll position written by the page's code (with where it was written),
// every scroll, key, wheel turn and resize, and every change of a list's
// stand-ins, each with the time and the frame. Installed in the page (by a
// WebDriver script, before the moves probe) as window.__dbg, an array.
export function scrollTrace() {
  if (window.__dbg) return;
  const log = [];
  window.__dbg = log;
  const start = performance.now();
  let frame = 0;
  const tick = () => {
    frame++;
    requestAnimationFrame(tick);
  };
  requestAnimationFrame(tick);
  const note = (text) => log.push(`${(performance.now() - start).toFixed(0)} f${frame} ${text}`);
  const name = (element) => element.id || element.className || element.tagName;
  const own = Object.getOwnPropertyDescriptor(Element.prototype, "scrollTop");
  Object.defineProperty(Element.prototype, "scrollTop", {
    configurable: true,
    get() {
      return own.get.call(this);
    },
    set(value) {
      const before = own.get.call(this);
      own.set.call(this, value);
      const where = (new Error().stack ?? "").split("\n").slice(1, 5).map((line) => line.replace(/^.*?([\w.-]+\.js:\d+).*$/, "$1"));
      note(`write ${name(this)} ${before} -> ${value}, now ${own.get.call(this)} @ ${where.join(" < ")}`);
    },
  });
  addEventListener(
    "scroll",
    (event) => {
      const target = event.target === document ? document.scrollingElement : event.target;
      note(`scroll ${name(target)} ${own.get.call(target)}`);
    },
    { capture: true, passive: true },
  );
  for (const type of ["keydown", "wheel", "resize"]) addEventListener(type, (event) => note(`${type} ${event.key ?? event.deltaY ?? ""}`), { capture: true, passive: true });
  new MutationObserver((records) => {
    for (const record of records) {
      if (record.target.classList?.contains("list-spacer")) note(`stand-in of ${record.target.parentElement?.id}: was ${record.oldValue}`);
    }
  }).observe(document.body, { attributes: true, attributeFilter: ["style"], attributeOldValue: true, subtree: true });
}
