#!/usr/bin/env bash
# Installs what is missing and builds the Google Benchmark programs in the
# release tree (build/release/bench/), beside the program. With names, builds
# only those benchmark programs. Neither the test command nor CI compiles the
# benchmarks (they would take a sixth of CI's build): after changing an
# interface the benchmarks use, run this to keep them building.
#
#   bash scripts/bench.sh                 every benchmark program
#   bash scripts/bench.sh NAME...         the named ones, e.g. levelset_bench
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clone-path.sh
check_clone_path bench

bash scripts/setup.sh
bash scripts/release-tree.sh -DFENNIC_BENCH=ON
if [ $# -gt 0 ]; then
  cmake --build build/release -j "${FENNIC_JOBS:-$(nproc)}" --target "$@"
else
  cmake --build build/release -j "${FENNIC_JOBS:-$(nproc)}"
fi
echo "bench: programs in build/release/bench/"
