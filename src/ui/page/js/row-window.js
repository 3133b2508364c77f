// Where each line of a long list lies, before all of its lines were ever
// drawn: the height of each line drawn so far, and for the others the mean
// of the lines of the first drawing measured (keepMean). The mean is then
// kept: were it to follow every line measured, each line drawn would move
// all those counted after it, the list's end with them, thousands of pixels
// at once on the way to its end (the End key's scroll stops at the end it
// set out for).
// A line is one row, or the rows side by side in a grid. DOM-free.

export class LinePositions {
  // count: lines; estimate: height of a line while none was measured.
  constructor(count, estimate) {
    this.count = count;
    this.fallback = estimate;
    // Height of each line with the space up to the next one; NaN: unmeasured.
    this.heights = new Float64Array(count).fill(NaN);
    this.sum = 0;
    this.measured = 0;
    // The mean kept since the first drawing was measured.
    this.kept = null;
    // tops[i]: where line i begins; tops[count]: the list's height.
    this.tops = null;
  }

  get estimate() {
    if (this.kept !== null) return this.kept;
    return this.measured ? this.sum / this.measured : this.fallback;
  }

  // Keeps the heights of another list of the same lines (a redraw of it).
  adopt(other) {
    if (other.count !== this.count) return;
    this.heights.set(other.heights);
    this.sum = other.sum;
    this.measured = other.measured;
    this.kept = other.kept;
    this.tops = null;
  }

  // Keeps the heights another list measured for the lines both hold, where
  // they stand apart (a reload with lines added or gone): lineOf(line) is
  // the other list's line of this one's, or undefined. That list's mean
  // stays the estimate.
  carry(other, lineOf) {
    for (let line = 0; line < this.count; line++) {
      const then = lineOf(line);
      const height = then === undefined ? NaN : other.heights[then];
      if (Number.isNaN(height)) continue;
      this.heights[line] = height;
      this.sum += height;
      this.measured++;
    }
    this.kept = other.kept;
    this.keepMean();
    this.tops = null;
  }

  set(line, height) {
    if (!(height >= 0) || line < 0 || line >= this.count) return;
    const old = this.heights[line];
    if (old === height) return;
    if (Number.isNaN(old)) this.measured++;
    else this.sum -= old;
    this.heights[line] = height;
    this.sum += height;
    this.tops = null;
  }

  // The lines measured so far stand for those not measured yet, from now on
  // (once a drawing of the list was measured), unless a mean is kept already.
  keepMean() {
    if (this.kept !== null || !this.measured) return;
    this.kept = this.sum / this.measured;
    this.tops = null;
  }

  // Every height forgotten (the lines were laid out anew, at another width);
  // their mean stays as the estimate.
  forget() {
    this.fallback = this.estimate;
    this.heights.fill(NaN);
    this.sum = 0;
    this.measured = 0;
    this.kept = null;
    this.tops = null;
  }

  top(line) {
    if (!this.tops) {
      const tops = new Float64Array(this.count + 1);
      const estimate = this.estimate;
      for (let i = 0; i < this.count; i++) {
        const height = this.heights[i];
        tops[i + 1] = tops[i] + (Number.isNaN(height) ? estimate : height);
      }
      this.tops = tops;
    }
    return this.tops[Math.max(0, Math.min(this.count, line))];
  }

  total() {
    return this.top(this.count);
  }

  // The line at `offset` from the list's top (the first or last line beyond
  // either end).
  lineAt(offset) {
    let low = 0;
    let high = this.count - 1;
    while (low < high) {
      const middle = (low + high + 1) >> 1;
      if (this.top(middle) <= offset) low = middle;
      else high = middle - 1;
    }
    return Math.max(0, low);
  }
}
