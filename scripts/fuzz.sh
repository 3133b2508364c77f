#!/usr/bin/env bash
# Builds the fuzz targets under tests/fuzz with clang (libFuzzer, ASan, UBSan)
# and runs each for the given number of seconds (default 60), or until
# FUZZ_RUNS inputs have run when that is set first. Not part of the test
# command: run it by hand.
#   [FUZZ_RUNS=N] scripts/fuzz.sh [seconds] [target ...]
# Findings land in build-fuzz/findings/<target>/; each target's corpus is kept
# in build-fuzz/corpus/<target>/ between runs.
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="${FUZZ_BUILD_DIR:-$root/build-fuzz}"
seconds="${1:-60}"
shift || true
jobs="${FUZZ_BUILD_JOBS:-4}"
runs=()
[ -n "${FUZZ_RUNS:-}" ] && runs=(-runs="$FUZZ_RUNS")

cmake -S "$root/tests/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="${CXX:-clang++}" >/dev/null
cmake --build "$build" -j"$jobs"

targets=("$@")
if [ "${#targets[@]}" -eq 0 ]; then
  for src in "$root"/tests/fuzz/*_fuzz.cpp; do targets+=("$(basename "$src" .cpp)"); done
fi

status=0
for t in "${targets[@]}"; do
  corpus="$build/corpus/$t"
  findings="$build/findings/$t"
  mkdir -p "$corpus" "$findings"
  seeds=()
  [ -d "$root/tests/fuzz/seeds/$t" ] && seeds=("$root/tests/fuzz/seeds/$t")
  echo "== $t for ${seconds}s"
  if ! "$build/$t" -max_total_time="$seconds" "${runs[@]}" -timeout=10 -rss_limit_mb=2048 -max_len=4096 \
      -artifact_prefix="$findings/" -print_final_stats=1 "$corpus" "${seeds[@]}" 2>"$build/$t.log"; then
    echo "   found a fault: see $build/$t.log and $findings/"
    status=1
  fi
  grep -E "^stat::number_of_executed_units|^stat::peak_rss_mb|cov: [0-9]+" "$build/$t.log" | tail -3 | sed 's/^/   /'
done
exit $status
