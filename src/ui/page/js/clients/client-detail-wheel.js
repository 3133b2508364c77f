// Above 980 px the detail stands beside the tables and scrolls on its own.
// A wheel turn over it moves the page first, so the tables' header and
// period bar can be scrolled away from anywhere; only when the page is at
// its limit does the aside itself scroll.
const WIDE_LAYOUT = 980;
const LINE_PX = 16;

function wheelPixels(event) {
  if (event.deltaMode === 1) return event.deltaY * LINE_PX;
  if (event.deltaMode === 2) return event.deltaY * document.documentElement.clientHeight;
  return event.deltaY;
}

export function installDetailWheel(aside) {
  aside?.addEventListener(
    "wheel",
    (event) => {
      if (window.innerWidth <= WIDE_LAYOUT || event.ctrlKey) return;
      if (event.deltaY === 0 || Math.abs(event.deltaY) < Math.abs(event.deltaX)) return;
      const page = document.scrollingElement ?? document.documentElement;
      const limit = Math.max(0, page.scrollHeight - page.clientHeight);
      const current = page.scrollTop;
      const target = Math.min(limit, Math.max(0, current + wheelPixels(event)));
      if (target === current) return;
      event.preventDefault();
      page.scrollTop = target;
    },
    { passive: false },
  );
}
