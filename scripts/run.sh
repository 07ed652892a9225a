#!/usr/bin/env bash
# Installs what is missing, builds everything in release mode and starts Fennic.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh
cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIC_TESTS=OFF -DFENNIC_BENCH=ON
cmake --build build/release -j "${FENNIC_JOBS:-$(nproc)}"

program=build/release/Src/fennic/Fennic
if [ -x "$program" ]; then
  exec "$program" "$@"
fi
echo "Built the libraries and benchmarks in build/release."
echo "The Fennic program itself is not there yet: the geometry library and the application library fennic_app exist so far."
