#!/usr/bin/env bash
# A 50 MB backup restored and downloaded through the real window: the
# longest stall of the program's main loop and the peak resident memory of
# the program and of its page process. Runs in the end-to-end tests' sandbox
# (a network namespace of its own, Xvfb, the fake backend).
#
#   bench/payloads.sh [BUILD_DIR] [ROUNDS]
set -euo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="${1:-$here/../build}"
exec "$here/../tests/e2e/run.sh" "$build" --script "$here/payloads.mjs" "${2:-3}"
