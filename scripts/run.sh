#!/usr/bin/env bash
# Installs what is missing, builds the libraries and the program in release mode
# and starts Fennic with the arguments given (files to open, "--print"). The
# program starts in the caller's folder, so files may be named relative to it.
# The benchmarks are built by scripts/bench.sh. The release tree is built with
# the test command's compiler (scripts/release-tree.sh).
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(cd "$root" && source scripts/clone-path.sh && check_clone_path run)

bash "$root/scripts/setup.sh"
bash "$root/scripts/release-tree.sh" -DFENNIC_BENCH=OFF
cmake --build "$root/build/release" -j "${FENNIC_JOBS:-$(nproc)}"

exec "$root/build/release/Src/fennic/Fennic" "$@"
