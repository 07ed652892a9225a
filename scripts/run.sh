#!/usr/bin/env bash
# Installs what is missing, builds the libraries and the program in release mode
# and starts Fennic with the arguments given (files to open, "--print"). The
# benchmarks are built by scripts/bench.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIC_TESTS=OFF -DFENNIC_BENCH=OFF
cmake --build build/release -j "${FENNIC_JOBS:-$(nproc)}"

exec build/release/Src/fennic/Fennic "$@"
