#!/usr/bin/env bash
# Installs what is missing, builds everything in release mode and starts Fennic
# with the arguments given (files to open, "--print").
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIC_TESTS=OFF -DFENNIC_BENCH=ON
cmake --build build/release -j "${FENNIC_JOBS:-$(nproc)}"

exec build/release/Src/fennic/Fennic "$@"
