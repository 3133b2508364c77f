// Where the lines of a long list lie before all were drawn (DOM-free).
import assert from "node:assert/strict";
import { test } from "node:test";
import { LinePositions } from "../../src/ui/page/js/row-window.js";

test("lines not measured count as the estimate, then as the mean of the first drawing measured, which stays", () => {
  const lines = new LinePositions(100, 40);
  assert.deepEqual([lines.top(10), lines.total(), lines.lineAt(399), lines.lineAt(400)], [400, 4000, 9, 10]);

  for (let line = 0; line < 19; line++) lines.set(line, 50);
  lines.set(19, 70);
  // The lines of the first drawing measured: their mean (51) stands for the
  // other 80, and stays when more are measured.
  lines.keepMean();
  assert.equal(lines.estimate, 51);
  assert.equal(lines.total(), 19 * 50 + 70 + 80 * 51);
  // Lines measured later change only where the lines after them lie.
  const before = lines.top(60);
  lines.set(80, 200);
  assert.deepEqual([lines.estimate, lines.top(60), lines.top(81) - lines.top(80)], [51, before, 200]);
  lines.set(80, 60);
  assert.equal(lines.top(81) - lines.top(80), 60, "a line measured again takes its new height");

  // Not heights: nothing changes.
  for (const [line, height] of [[5, -1], [5, NaN], [-1, 10], [100, 10]]) lines.set(line, height);
  assert.equal(lines.top(6) - lines.top(5), 50);

  // Laid out anew at another width: every height forgotten, the mean kept.
  lines.forget();
  assert.deepEqual([lines.estimate, lines.top(100)], [51, 5100]);
});

test("the line at an offset, at both ends and between lines", () => {
  const lines = new LinePositions(5, 10);
  [10, 10, 30, 10, 10].forEach((height, line) => lines.set(line, height));
  // Lines begin at 0, 10, 20, 50, 60; the list ends at 70.
  const cases = [[-100, 0], [0, 0], [9.9, 0], [10, 1], [49, 2], [50, 3], [69, 4], [70, 4], [1e9, 4]];
  for (const [offset, line] of cases) assert.equal(lines.lineAt(offset), line, `offset ${offset}`);
  assert.equal(new LinePositions(0, 10).lineAt(5), 0, "an empty list");
});

test("a redraw of as many lines keeps their heights; of another count, none", () => {
  const old = new LinePositions(30, 40);
  for (let line = 0; line < 30; line++) old.set(line, 45);
  const same = new LinePositions(30, old.estimate);
  same.adopt(old);
  assert.equal(same.total(), 30 * 45);
  const other = new LinePositions(31, old.estimate);
  other.adopt(old);
  assert.equal(other.measured, 0);
  assert.equal(other.total(), 31 * 45);
});
