#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and
# UndefinedBehaviorSanitizer, runs a short fuzz pass over every reader and then
# every test. Exits non-zero when anything fails.
set -euo pipefail
cd "$(dirname "$0")/.."

JOBS=${FENNIC_JOBS:-$(nproc)}
FUZZ_SECONDS=${FENNIC_FUZZ_SECONDS:-10}
now() { date +%s; }

t0=$(now)
bash scripts/setup.sh
t_setup=$(( $(now) - t0 ))

t0=$(now)
cmake -S . -B build/test -G Ninja \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -g" -DCMAKE_C_FLAGS_DEBUG="-O1 -g" \
  -DFENNIC_SANITIZE=ON -DFENNIC_TESTS=ON -DFENNIC_BENCH=ON
cmake --build build/test -j "$JOBS"
t_build=$(( $(now) - t0 ))

t0=$(now)
CC=clang-14 CXX=clang++-14 cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIC_FUZZ=ON
cmake --build build/fuzz -j "$JOBS"
fuzz_failed=0
while IFS= read -r corpus; do
  name=$(basename "$corpus")
  program=$(find build/fuzz -type f -name "$name" -perm -u+x | head -n 1)
  if [ -z "$program" ]; then
    echo "fuzz: no program built for corpus $corpus"
    fuzz_failed=1
    continue
  fi
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/
  echo "fuzz: $name for ${FUZZ_SECONDS}s"
  if ! "$program" -max_total_time="$FUZZ_SECONDS" -print_final_stats=0 "$work" > "build/fuzz/$name.log" 2>&1; then
    tail -n 40 "build/fuzz/$name.log"
    echo "fuzz: $name FAILED"
    fuzz_failed=1
  fi
  rm -rf "$work"
done < <(find . -path ./build -prune -o -type d -path '*/fuzz/corpus/*' -print | sort)
t_fuzz=$(( $(now) - t0 ))

t0=$(now)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
test_rc=0
if command -v xvfb-run >/dev/null 2>&1; then
  xvfb-run -a ctest --test-dir build/test -j "$JOBS" --output-on-failure || test_rc=$?
else
  ctest --test-dir build/test -j "$JOBS" --output-on-failure || test_rc=$?
fi
t_test=$(( $(now) - t0 ))

echo "timing: setup ${t_setup}s, build ${t_build}s, fuzz ${t_fuzz}s, tests ${t_test}s"
if [ "$fuzz_failed" -ne 0 ]; then
  echo "fuzz pass failed"
  exit 1
fi
exit "$test_rc"
