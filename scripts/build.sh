#!/usr/bin/env bash
# Configures and builds into build/; extra arguments go to cmake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -f package.json ]; then
  [ -d node_modules ] && [ node_modules -nt package-lock.json ] || npm ci --no-audit --no-fund --loglevel=error
fi
cmake -S . -B build -G Ninja "$@"
cmake --build build -j"$(nproc)"
