// The long-list machinery on its own (js/progressive.js from its source, in
// a bare page): a list emptied only by ending it, rows that stay where the
// user reads them across fills and column changes, the keyboard's way
// through the rows, and scrolls it leaves to the engine.
import assert from "node:assert/strict";
import { test } from "node:test";
import { openPage } from "./support/harness.mjs";
import { frames } from "./support/long-list.mjs";
import { scrollsEnded } from "./support/user-moves.mjs";

// A field and a button before the list, the list (scrolling with the page,
// or in a box of its own), and a field after it. Row i is 40 px high, every
// seventh 90 px, and from row `tallFrom` on every other one 120 px: the
// first rows measured tell the later heights wrong. Rows `even` are all
// 44 px, as boxes side by side are. With `risesAt` n, rows before n are
// 90 px and the others 150 px.
async function listPage(t, { box = false, viewport = { width: 800, height: 600 } } = {}) {
  const opened = await openPage(t, { load: false, viewport });
  const { page } = opened;
  await page.goto(`${opened.origin}/blank`);
  await page.evaluate(async (ownBox) => {
    document.body.style.margin = "0";
    document.body.innerHTML =
      `<input id="before" placeholder="antes"><button id="above" type="button">arriba</button>` +
      `<div id="frame" style="${ownBox ? "height: 400px; overflow-y: auto;" : ""}">` +
      `<div id="list" style="display: grid; grid-template-columns: repeat(var(--columns, 1), 1fr);"></div></div>` +
      `<input id="after" placeholder="después">`;
    const core = await import("/src/js/progressive.js");
    const height = (i, tallFrom, risesAt) => (risesAt !== undefined ? (i < risesAt ? 90 : 150) : i >= tallFrom && i % 2 ? 120 : i % 7 === 0 ? 90 : 40);
    window.fillList = (keys, { tallFrom = Infinity, even = false, risesAt, fraction = 0 } = {}) =>
      core.fillRows(
        document.getElementById("list"),
        core.lazyRows(
          keys,
          (key, i) => `<div class="row" tabindex="0" data-key="${key}" style="min-height: ${even ? 44 : height(i, tallFrom, risesAt) + fraction}px">Fila ${key}</div>`,
          (key) => key,
        ),
      );
    window.core = core;
  }, box);
  return opened;
}

const keys = (count, first = 0) => Array.from({ length: count }, (_, i) => `r${first + i}`);

function fill(page, list, options = {}) {
  return page.evaluate(([k, o]) => window.fillList(k, o), [list, options]).then(() => frames(page, 3));
}

// The scroll position of what scrolls the list.
function scrollTop(page) {
  return page.evaluate(() => {
    const frame = document.getElementById("frame");
    return frame.scrollHeight > frame.clientHeight + 1 && getComputedStyle(frame).overflowY !== "visible" ? frame.scrollTop : scrollY;
  });
}

async function scrollTo(page, to) {
  await page.evaluate((y) => {
    const frame = document.getElementById("frame");
    const scroller = getComputedStyle(frame).overflowY === "auto" ? frame : document.scrollingElement;
    scroller.scrollTop = y === "end" ? scroller.scrollHeight : y;
  }, to);
  await frames(page, 3);
}

// The rows in sight, top to bottom, as [key, top on screen].
function inSight(page) {
  return page.evaluate(() => {
    const frame = document.getElementById("frame").getBoundingClientRect();
    const own = getComputedStyle(document.getElementById("frame")).overflowY === "auto";
    const [top, bottom] = own ? [frame.top, frame.bottom] : [0, innerHeight];
    return [...document.querySelectorAll("#list .row")]
      .map((row) => [row.dataset.key, row.getBoundingClientRect()])
      .filter(([, edges]) => edges.bottom > top && edges.top < bottom)
      .map(([key, edges]) => [key, edges.top]);
  });
}

test("a long list emptied some other way than by filling it anew ends there: no scroll or resize brings its rows back", async (t) => {
  const ways = {
    "innerHTML emptied": (list) => (list.innerHTML = ""),
    "children replaced": (list) => list.replaceChildren(Object.assign(document.createElement("p"), { textContent: "Error" })),
    "text emptied": (list) => (list.textContent = ""),
    "a row taken out": (list) => list.querySelector(".row").remove(),
  };
  const { page, assertClean } = await listPage(t);
  for (const [way, empty] of Object.entries(ways)) {
    await fill(page, keys(3000));
    await scrollTo(page, 40_000);
    const before = await page.evaluate(() => document.querySelectorAll("#list .row").length);
    await page.evaluate(`(${empty})(document.getElementById("list"))`);
    const left = await page.evaluate(() => document.getElementById("list").innerHTML);
    // A scroll within the page that is left, a resize, and one more frame.
    await page.evaluate(() => scrollBy(0, -200));
    await page.setViewportSize({ width: 700, height: 500 });
    await frames(page, 3);
    await page.setViewportSize({ width: 800, height: 600 });
    await frames(page, 3);
    assert.equal(await page.evaluate(() => document.getElementById("list").innerHTML), left, `${way}: the list stays as it was left`);
    assert.ok(before > 0);
    // Filled anew, it is a list again.
    await fill(page, keys(3000));
    assert.ok((await inSight(page)).length > 0, `${way}: a new fill draws`);
    await page.evaluate(() => scrollTo(0, 0));
  }
  assertClean();
});

// Scrolls until the row `key` lies `offset` px below the top of what shows.
async function bringTo(page, key, offset) {
  for (let step = 0; step < 60; step++) {
    const miss = await page.evaluate(
      ([wanted, at]) => {
        const frame = document.getElementById("frame");
        const own = getComputedStyle(frame).overflowY === "auto";
        const scroller = own ? frame : document.scrollingElement;
        const top = own ? frame.getBoundingClientRect().top : 0;
        const row = document.querySelector(`[data-key="${wanted}"]`);
        let by;
        if (row) by = row.getBoundingClientRect().top - top - at;
        else {
          const shown = [...document.querySelectorAll("#list .row")].find((r) => r.getBoundingClientRect().bottom > top);
          const columns = Number(getComputedStyle(document.getElementById("list")).getPropertyValue("--columns") || 1);
          by = ((Number(wanted.slice(1)) - Number(shown?.dataset.key.slice(1) ?? 0)) * 45) / columns;
        }
        scroller.scrollTop += by;
        return Math.abs(by);
      },
      [key, offset],
    );
    await frames(page, 2);
    if (miss < 1) return;
  }
  throw new Error(`row ${key} never came to ${offset} px`);
}

test("filled anew with rows added or gone above, the row read stays where it is on screen, the list scrolling with the page or in its own box", async (t) => {
  const all = keys(3000);
  const cases = [
    ["one row more at the start", ["new", ...all]],
    ["one row fewer at the start", all.slice(1)],
    ["fifty rows gone above", [...all.slice(0, 1000), ...all.slice(1050)]],
    ["the same rows again", all],
    ["the row read gone: the next one in sight stays", all.filter((key) => key !== "r1500")],
  ];
  for (const box of [false, true]) {
    const { page, assertClean } = await listPage(t, { box });
    for (const [what, next] of cases) {
      await fill(page, all);
      await scrollTo(page, 0);
      await bringTo(page, "r1500", 100);
      const before = await inSight(page);
      await fill(page, next);
      const after = new Map(await inSight(page));
      const kept = before.find(([key]) => next.includes(key));
      const moved = after.get(kept[0]) - kept[1];
      assert.ok(Math.abs(moved) < 1, `${what} (${box ? "own box" : "page"}): row ${kept[0]} moved by ${moved}`);
    }
    assertClean();
  }
});

test("Space on a button is no scroll by key: a fill at once after it, near the list's top, keeps the row read where it is", async (t) => {
  // Near the top no stand-in lies above the rows to take up the rows
  // added: the scroll position must move, which it must not while a scroll
  // of the engine's own goes on.
  const all = keys(3000);
  const { page, assertClean } = await listPage(t);
  await fill(page, all);
  await bringTo(page, "r5", 100);
  const [[key, top]] = await inSight(page);
  await page.evaluate((next) => {
    const button = document.getElementById("above");
    button.focus({ preventScroll: true });
    button.dispatchEvent(new KeyboardEvent("keydown", { key: " ", code: "Space", bubbles: true }));
    window.fillList(next);
  }, [...keys(20, 5000), ...all]);
  await frames(page, 3);
  const now = new Map(await inSight(page)).get(key);
  assert.ok(Math.abs(now - top) < 1, `row ${key} moved from ${top} to ${now}`);
  assertClean();
});

test("filled anew again and again far down a list of rows with parts of a pixel, the row read stays within a pixel of where it was", async (t) => {
  // Far down, the stand-in above the rows is hundreds of thousands of
  // pixels high: what each fill takes up there must add up exactly.
  const all = keys(5000);
  const { page, assertClean } = await listPage(t, { box: true });
  await fill(page, all, { fraction: 0.37 });
  await bringTo(page, "r4200", 100);
  const [[key, top]] = await inSight(page);
  for (let round = 0; round < 8; round++) {
    await fill(page, round % 2 ? all : ["new", ...all], { fraction: 0.37 });
    const now = new Map(await inSight(page)).get(key);
    assert.ok(Math.abs(now - top) < 1, `fill ${round + 1}: row ${key} moved from ${top} to ${now}`);
  }
  assertClean();
});

test("a list of millions of pixels whose rows measure taller than counted as they are drawn: the scroll bar taken to its end shows the end, and from there, or from near its top, small steps up move the row read by just each step", async (t) => {
  // Rows from the 14th on measure 150 px, counted 90 as the first ones. Far
  // down, the stand-in above the rows drawn is millions of pixels high,
  // which its style reads back to six digits ("1.75129e+07px"): at the end,
  // what the rows drawn there measure over their count is taken up there,
  // twice in one frame (the row read, then the end), and again for each
  // row drawn going up. Near the list's top, where the stand-in can take up
  // no more, the scroll position takes what it took up so far.
  const { page, assertClean } = await listPage(t);
  // The list alone on the page: its place owes nothing to the fonts.
  await page.evaluate(() => ["before", "above", "after"].forEach((id) => (document.getElementById(id).hidden = true)));
  const scroller = () => page.evaluate(() => ({ top: scrollY, room: document.scrollingElement.scrollHeight - innerHeight }));
  // At the end of lists of twelve lengths a row apart, fourteen million
  // pixels high: the stand-in there is a row's height longer in each, its
  // six digits come out otherwise in each, and in some a height read back
  // longer than set would leave the view short of the end (one read back
  // shorter the engine hides, cutting the scroll position to the end). From
  // the end of one of them, and from 9,000 px down another, small steps
  // up, to the top.
  const lengths = Array.from({ length: 12 }, (_, i) => 120_000 + i);
  const cases = [...lengths.map((count, i) => [count, "end", i === 0 ? 40 : 0]), [15_000, 9_000, 150]];
  for (const [count, from, steps] of cases) {
    await scrollTo(page, 0);
    const [first, last] = [`r${count}`, `r${2 * count - 1}`];
    // Keys made in the page: a long list's are many.
    await page.evaluate(([n, options]) => window.fillList(Array.from({ length: n }, (_, i) => `r${n + i}`), options), [count, { risesAt: 14, fraction: 0.37 }]);
    await frames(page, 3);
    await scrollTo(page, from);
    if (from === "end") {
      const end = await scroller();
      assert.ok(end.room - end.top <= 1, `${count} rows: at the end (${end.top} of ${end.room})`);
      assert.equal((await inSight(page)).at(-1)[0], last, `${count} rows: the last row shows`);
    }
    for (let step = 0; ; step++) {
      const [[key, top]] = await inSight(page);
      const before = await scrollTop(page);
      if (before === 0 || step === steps) break;
      const by = Math.min(130, before);
      // Once the engine has scrolled, the list draws in the frame after.
      await page.evaluate(
        (up) =>
          new Promise((resolve) => {
            addEventListener("scroll", () => requestAnimationFrame(() => requestAnimationFrame(resolve)), { once: true });
            scrollBy(0, -up);
          }),
        by,
      );
      const now = new Map(await inSight(page)).get(key);
      assert.ok(Math.abs(now - (top + by)) < 1, `${count} rows from ${from}, step ${step + 1}: row ${key} moved from ${top} to ${now}, not by the ${by} px scrolled`);
    }
    if (from !== "end") {
      // At the top, the list lies where it begins.
      const [start, list] = await page.evaluate((key) => [document.querySelector(`[data-key="${key}"]`).getBoundingClientRect().top, document.getElementById("list").getBoundingClientRect().top], first);
      assert.equal(await scrollTop(page), 0);
      assert.ok(Math.abs(start - list) < 1, `the first row lies ${start - list} px below the list's top`);
    }
  }
  assertClean();
});

test("laid out in another number of columns (a narrower window), the list keeps the same row at the top of what shows, and again when widened", async (t) => {
  for (const box of [false, true]) {
    const { page, assertClean } = await listPage(t, { box, viewport: { width: 1200, height: 700 } });
    await page.evaluate(() => document.getElementById("list").style.setProperty("--columns", "3"));
    await fill(page, keys(6000), { even: true });
    await bringTo(page, "r3000", 60);
    for (const columns of ["2", "1", "3"]) {
      // The first row in sight, if only in part.
      const [key, before] = (await inSight(page))[0];
      // Narrower or wider, as at a breakpoint of the window's width.
      await page.evaluate((n) => {
        const list = document.getElementById("list");
        list.style.setProperty("--columns", n);
        list.style.width = list.style.width === "99%" ? "100%" : "99%";
      }, columns);
      await frames(page, 4);
      const after = new Map(await inSight(page));
      assert.ok(after.has(key), `${box ? "own box" : "page"}, ${columns} columns: row ${key} still in sight (${[...after.keys()].slice(0, 3)})`);
      assert.ok(Math.abs(after.get(key) - before) < 1, `${box ? "own box" : "page"}, ${columns} columns: row ${key} moved from ${before} to ${after.get(key)}`);
    }
    assertClean();
  }
});

// Where the focus is: a row's key (with the place of a control in it), or an element's id.
function focusedOn(page) {
  return page.evaluate(() => {
    const element = document.activeElement;
    const row = element?.closest?.("[data-key]");
    if (!row) return element?.id || element?.tagName;
    return row === element ? row.dataset.key : `${row.dataset.key}/${element.dataset.control}`;
  });
}

// Whether the focused element lies wholly in sight (in its box when the list has one).
function focusInSight(page) {
  return page.evaluate(() => {
    const frame = document.getElementById("frame");
    const own = getComputedStyle(frame).overflowY === "auto";
    const [top, bottom] = own ? [frame.getBoundingClientRect().top, frame.getBoundingClientRect().bottom] : [0, innerHeight];
    const edges = document.activeElement.getBoundingClientRect();
    return edges.top >= top - 0.5 && edges.bottom <= bottom + 0.5;
  });
}

async function press(page, key) {
  await page.keyboard.press(key);
  await frames(page, 2);
}

test("a long list is one Tab stop: the arrows, the page keys, Home and End go from row to row and bring the row reached into sight, drawn if it was not; Tab goes on past the list and comes back to the row left there", async (t) => {
  for (const box of [false, true]) {
    const where = box ? "own box" : "page";
    const { page, assertClean } = await listPage(t, { box });
    await fill(page, keys(3000));
    const tabStops = () => page.evaluate(() => [...document.querySelectorAll("#list [tabindex]")].filter((row) => row.tabIndex >= 0).map((row) => row.dataset.key));

    // Never focused: Tab from what comes before enters at the first row.
    await page.focus("#above");
    await press(page, "Tab");
    assert.equal(await focusedOn(page), "r0", `${where}: Tab enters at the first row`);
    await press(page, "Tab");
    assert.equal(await focusedOn(page), "after", `${where}: Tab from the list goes on past it`);

    await bringTo(page, "r25", 200);
    await page.click('[data-key="r25"]');
    assert.deepEqual(await tabStops(), ["r25"], `${where}: the row clicked is the list's one Tab stop`);
    // The wheel, far down and back a little: the rows between are set aside.
    await page.mouse.move(300, 300);
    for (const delta of [40_000, 40_000, -3000]) {
      await page.mouse.wheel(0, delta);
      await frames(page, 3);
    }
    await page.locator('[data-key="r200"]').waitFor({ state: "detached" });
    const steps = [
      ["ArrowDown", "r26"],
      ["ArrowUp", "r25"],
      ["ArrowUp", "r24"],
      ["End", "r2999"],
      ["ArrowDown", "r2999"],
      ["PageUp", null],
      ["Home", "r0"],
      ["ArrowUp", "r0"],
      ["PageDown", null],
      ["ArrowDown", null],
    ];
    let last = "r24";
    for (const [key, expected] of steps) {
      await press(page, key);
      const now = await focusedOn(page);
      if (expected) assert.equal(now, expected, `${where}: ${key} from ${last}`);
      else if (key === "PageUp") assert.ok(Number(now.slice(1)) < 2999 - 3 && Number(now.slice(1)) > 2900, `${where}: PageUp from r2999 went to ${now}`);
      else if (key === "PageDown") assert.ok(Number(now.slice(1)) > 3 && Number(now.slice(1)) < 100, `${where}: PageDown from r0 went to ${now}`);
      else assert.equal(Number(now.slice(1)), Number(last.slice(1)) + 1, `${where}: ArrowDown from ${last}`);
      assert.equal(await focusInSight(page), true, `${where}: ${key}: the row reached is in sight`);
      assert.deepEqual(await tabStops(), [now], `${where}: ${key}: the row reached alone is in the Tab order`);
      last = now;
    }

    // Out by Tab, the list scrolled away so that the row left is set aside:
    // Shift+Tab comes back to it, in sight.
    await press(page, "Tab");
    assert.equal(await focusedOn(page), "after");
    await scrollTo(page, 100_000);
    await page.locator(`[data-key="${last}"]`).waitFor({ state: "detached" });
    await press(page, "Shift+Tab");
    assert.equal(await focusedOn(page), last, `${where}: Shift+Tab comes back to the row left`);
    assert.equal(await focusInSight(page), true, `${where}: the row come back to is in sight`);
    await press(page, "Shift+Tab");
    assert.equal(await focusedOn(page), "above", `${where}: Shift+Tab from the list goes on to what comes before it`);
    assertClean();
  }
});

test("rows that hold controls: the arrows keep to the same control of the next row, and Tab goes through the active row's controls and then past the list", async (t) => {
  const { page, assertClean } = await listPage(t);
  await page.evaluate(() => {
    const row = (key) =>
      `<div class="row" data-key="${key}" style="min-height: 40px">` +
      `<button type="button" data-control="a">A ${key}</button> <input type="checkbox" data-control="b"> <button type="button" data-control="c" disabled>C</button></div>`;
    window.core.fillRows(document.getElementById("list"), window.core.lazyRows(Array.from({ length: 2000 }, (_, i) => `r${i}`), row, (key) => key));
  });
  await frames(page, 3);
  await page.focus("#above");
  const seen = [];
  for (const key of ["Tab", "Tab", "ArrowDown", "ArrowDown", "Space", "Shift+Tab", "ArrowDown", "Tab", "Tab", "Shift+Tab", "Shift+Tab", "End", "Tab"]) {
    await press(page, key);
    seen.push(await focusedOn(page));
  }
  assert.deepEqual(seen, ["r0/a", "r0/b", "r1/b", "r2/b", "r2/b", "r2/a", "r3/a", "r3/b", "after", "r3/b", "r3/a", "r1999/a", "r1999/b"]);
  assert.equal(await page.locator('[data-key="r2"] input').isChecked(), true, "Space ticks the box it is on");
  assertClean();
});

test("while a scroll goes on (a jump of the scroll bar or End, turns of the wheel upwards into rows not drawn) the list never moves the scroll position; once it ends, what shows stays put; the scroll bar taken to the end into rows taller than counted shows the last row at once", async (t) => {
  for (const box of [false, true]) {
    const where = box ? "own box" : "page";
    const { page, assertClean } = await listPage(t, { box });
    // The first rows measured are short; the later ones are taller than counted.
    await fill(page, keys(3000), { tallFrom: 100 });
    // Every scroll position the page's own code writes.
    await page.evaluate(() => {
      window.written = [];
      const own = Object.getOwnPropertyDescriptor(Element.prototype, "scrollTop");
      Object.defineProperty(Element.prototype, "scrollTop", {
        configurable: true,
        get() {
          return own.get.call(this);
        },
        set(value) {
          window.written.push(value);
          own.set.call(this, value);
        },
      });
    });
    const written = () => page.evaluate(() => window.written.splice(0));
    // As the engine scrolls: not through the property the page writes.
    const engineTo = (y) =>
      page.evaluate(([own, top]) => (own ? document.getElementById("frame") : document.scrollingElement).scrollTo({ top, behavior: "instant" }), [box, y]);
    for (const to of [20_000, 110_000, 60_000]) {
      await engineTo(to);
      await frames(page, 3);
      assert.deepEqual(await written(), [], `${where}: a jump to ${to}`);
      assert.equal(await scrollTop(page), to, `${where}: left at ${to}`);
      assert.ok((await inSight(page)).length > 0, "rows show");
    }
    await page.mouse.move(300, 300);
    for (let turn = 0; turn < 6; turn++) {
      await page.mouse.wheel(0, -400);
      await frames(page, 2);
    }
    assert.deepEqual(await written(), [], `${where}: turns of the wheel upwards`);
    const before = await inSight(page);
    await page.waitForTimeout(800);
    await frames(page, 2);
    assert.deepEqual(await inSight(page), before, `${where}: once the scroll ended`);

    // The scroll bar taken to its end, into rows never drawn and taller
    // than counted: the list's end shows there at once, and nothing moves
    // it afterwards.
    const end = () =>
      page.evaluate((own) => {
        const scroller = own ? document.getElementById("frame") : document.scrollingElement;
        return scroller.scrollHeight - scroller.clientHeight;
      }, box);
    await engineTo((await end()) - 3000);
    await frames(page, 3);
    await engineTo(await end());
    await frames(page, 3);
    assert.equal((await inSight(page)).at(-1)[0], "r2999", `${where}: the last row shows`);
    assert.equal(await scrollTop(page), await end(), `${where}: at the end`);
    const atEnd = await inSight(page);
    await page.waitForTimeout(800);
    assert.deepEqual(await inSight(page), atEnd, `${where}: the end stays put`);
    assertClean();
  }
});

test("End from the top of a list whose first rows tell the others' heights wrong goes to the true end once, in the page and in a box of its own, and stays there", async (t) => {
  for (const box of [false, true]) {
    const where = box ? "own box" : "page";
    // A low window: the first drawing measures a dozen rows of 90 px;
    // every row after them is 150 px.
    const { page, assertClean } = await listPage(t, { box, viewport: { width: 800, height: 300 } });
    // The heights the list counts by must not change all at once while the
    // End key's scroll is on its way.
    await fill(page, keys(3000), { risesAt: 14 });
    await page.focus("#above");
    const state = () =>
      page.evaluate((own) => {
        const scroller = own ? document.getElementById("frame") : document.scrollingElement;
        return { top: scroller.scrollTop, room: scroller.scrollHeight - scroller.clientHeight };
      }, box);
    // In a box of its own the keys scroll the box once it holds the focus.
    if (box) await page.evaluate(() => document.getElementById("frame").focus());
    await page.keyboard.press("End");
    await scrollsEnded(page);
    const end = await state();
    assert.ok(end.room - end.top <= 1, `${where}: at the end (${end.top} of ${end.room})`);
    assert.equal((await inSight(page)).at(-1)[0], "r2999", `${where}: the last row shows`);
    const atEnd = await inSight(page);
    await scrollsEnded(page, 30);
    assert.deepEqual(await inSight(page), atEnd, `${where}: the end stays put`);
    assertClean();
  }
});

test("from the first row with controls, under a first line that has none (a group's label), the keys up stay on it and bring it whole into sight", async (t) => {
  const { page, assertClean } = await listPage(t);
  await page.evaluate(() => {
    const labelled = ["r0", ...Array.from({ length: 300 }, (_, i) => `r${i + 1}`)];
    window.core.fillRows(
      document.getElementById("list"),
      window.core.lazyRows(labelled, (key, i) => (i === 0 ? `<p class="row" data-key="${key}" style="margin: 0; height: 40px">Grupo</p>` : `<div class="row" tabindex="0" data-key="${key}" style="height: 40px">Fila ${key}</div>`), (key) => key),
    );
  });
  await page.locator('[data-key="r1"]').waitFor();
  for (const key of ["ArrowUp", "PageUp"]) {
    // The row half above the window, focused without a scroll.
    await page.evaluate(() => {
      const row = document.querySelector('[data-key="r1"]');
      document.scrollingElement.scrollTop += row.getBoundingClientRect().top + 20;
      row.focus({ preventScroll: true });
    });
    await scrollsEnded(page);
    await page.keyboard.press(key);
    await scrollsEnded(page);
    assert.equal(await focusedOn(page), "r1", `${key}: the focus stays on the first row with controls`);
    const top = await page.evaluate(() => document.querySelector('[data-key="r1"]').getBoundingClientRect().top);
    assert.ok(top >= 0, `${key}: the row shows whole (its top at ${top})`);
  }
  assertClean();
});

test("from a row that is no Tab stop of its own (focused by a click), with only rows that take no focus below it at the list's end, the keys down keep the focus on it and never take it back up to a row above", async (t) => {
  const { page, assertClean } = await listPage(t);
  await page.evaluate(() => {
    // r0…r39 take the focus; r40 is focusable only by a click (its own
    // tabindex -1); r41 and r42 (a group's label, its empty note) take none.
    const keys = Array.from({ length: 43 }, (_, i) => `r${i}`);
    const row = (key, i) =>
      i < 40
        ? `<div class="row" tabindex="0" data-key="${key}" style="height: 40px">Fila ${key}</div>`
        : i === 40
          ? `<div class="row" tabindex="-1" data-key="${key}" style="height: 40px">Fila ${key}</div>`
          : `<p class="row" data-key="${key}" style="margin: 0; height: 40px">${i === 41 ? "Grupo" : "Sin filas"}</p>`;
    window.core.fillRows(document.getElementById("list"), window.core.lazyRows(keys, row, (key) => key));
  });
  await page.locator('[data-key="r42"]').waitFor();
  for (const key of ["ArrowDown", "PageDown"]) {
    await page.click('[data-key="r40"]');
    assert.equal(await focusedOn(page), "r40", "the click focuses the row");
    await press(page, key);
    assert.equal(await focusedOn(page), "r40", `${key} from r40: the focus stays on it`);
  }
  assertClean();
});
