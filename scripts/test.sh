#!/usr/bin/env bash
# Builds everything and runs every test layer: C++ units and commands, page tests
# in headless Chromium, and end-to-end runs of the real window under Xvfb.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
bash scripts/build.sh -DQUELVAR_WERROR=ON
cd build
ctest --output-on-failure -j"$(nproc)"
