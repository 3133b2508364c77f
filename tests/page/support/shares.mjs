// The share of a long test file that one ctest entry runs.
//
// ctest runs a file whose tests together take many minutes as several
// entries (tests/page/tests.cmake, tests/e2e/tests.cmake) and tells the
// k-th of n of them QUELVAR_SHARE=k/n. The file deals what it runs (a
// property's seeds, its lists) out over the n shares by what each costs:
// the costliest first, each to the share that holds least so far. Every
// item lands in exactly one entry, a seed kept later too, and the entries
// come out about as long as each other. Without QUELVAR_SHARE (a file run
// by hand, or by bench/list-seeds.mjs) a process runs everything.
//
// most: the most one share may cost (what one entry may take on a busy
// machine): a share dealt more fails the entry at once, saying that the
// file needs more shares, rather than letting it grow past what ctest
// allows an entry.
export function ownShare(items, { cost = () => 1, most = Infinity, file }) {
  const given = process.env.QUELVAR_SHARE;
  if (!given) return items;
  const match = /^(\d+)\/(\d+)$/.exec(given);
  const [k, n] = match ? [Number(match[1]), Number(match[2])] : [0, 0];
  if (!(k >= 1 && k <= n)) throw new Error(`QUELVAR_SHARE=${given}: expected k/n with 1 <= k <= n`);
  const loads = Array(n).fill(0);
  const owner = [];
  const order = items.map((item, index) => ({ index, cost: cost(item) })).sort((a, b) => b.cost - a.cost || a.index - b.index);
  for (const { index, cost: weight } of order) {
    let least = 0;
    for (let share = 1; share < n; share++) if (loads[share] < loads[least]) least = share;
    loads[least] += weight;
    owner[index] = least;
  }
  if (loads[k - 1] > most) {
    throw new Error(
      `${file}: share ${k} of ${n} costs ${loads[k - 1]}, more than the ${most} one ctest entry may take: ` +
        `give the file more shares in ${file.startsWith("tests/e2e/") ? "tests/e2e/tests.cmake" : "tests/page/tests.cmake"}`,
    );
  }
  return items.filter((_, index) => owner[index] === k - 1);
}
