#!/usr/bin/env bash
# Installs what is missing, then builds and checks everything in one clang tree
# (build/test) with AddressSanitizer and UndefinedBehaviorSanitizer: the
# libraries, every test program and the fuzz targets (the benchmarks are built
# by scripts/bench.sh, in the release tree). Checks that the application's
# includes run down its layers (scripts/check_layers.py), runs a short fuzz
# pass over every fuzz target's corpus, then every test, and prints how long
# setup, build, fuzz pass and tests took, and how many of the run's compiles
# ccache served. Exits non-zero when anything fails.
#
#   bash scripts/test.sh               everything (what CI runs)
#   bash scripts/test.sh PROGRAM...    rebuild only the named test programs and
#                                      run their tests (no setup, no fuzz pass);
#                                      a name may be a pattern: 'xgm_*'
#
# FENNIC_JOBS (default: all cores) bounds parallel compiles, fuzzers and tests;
# FENNIC_FUZZ_SECONDS (default 5) is each fuzz target's share of the pass,
# FENNIC_FUZZ_INPUT_SECONDS (default 60) the longest one input may take there,
# FENNIC_FUZZ_SEED (default 1; 0 draws one) the seed of every target's mutations,
# so that two runs of the pass try the same inputs as far as each gets.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clone-path.sh
check_clone_path test

JOBS=${FENNIC_JOBS:-$(nproc)}
FUZZ_SECONDS=${FENNIC_FUZZ_SECONDS:-5}
FUZZ_INPUT_SECONDS=${FENNIC_FUZZ_INPUT_SECONDS:-60}
FUZZ_SEED=${FENNIC_FUZZ_SEED:-1}
BUILD=build/test
CXX_COMPILER=clang++-14
C_COMPILER=clang-14
# Line tables are all that sanitizer reports and failing tests need, and
# compile and link faster than full debug information.
DEBUG_FLAGS="-O1 -gline-tables-only"
PROGRAMS=("$@")
# ccache hashes the project's paths, and hands them to the compiler, relative
# to the build folder (the objects name them so too, see
# cmake/FennicOptions.cmake), so that a clone in another folder, a CI run's
# fresh one among them, reuses the objects another clone compiled.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$PWD}

now() { date +%s; }
t_start=$(now)
t_setup=0 t_build=0 t_fuzz=0 t_tsan=0 t_test=0
# The phase under way (setup, build, fuzz, tsan, test) and when it began, so
# that one that ends the script (a failed build, under set -e) still gets its
# time in the timing line.
phase= phase_start=0
begin_phase() {
  phase=$1
  phase_start=$(now)
}
end_phase() {
  printf -v "t_$phase" '%d' $(( $(now) - phase_start ))
  phase=
}
# ccache writes what each of this run's compiles found to a log of the run's
# own, so that the timing line gives the run's hit rate whatever else shares
# the cache.
ccache_log=
if command -v ccache >/dev/null 2>&1 && [ -z "${CCACHE_DISABLE:-}" ]; then
  ccache_log=$(mktemp)
  export CCACHE_STATSLOG=$ccache_log
fi
cache_rate() {
  if [ -z "$ccache_log" ]; then
    echo "cache off"
    return
  fi
  awk '$1 == "direct_cache_hit" || $1 == "preprocessed_cache_hit" {hits++}
       $1 == "cache_miss" {misses++}
       END {
         n = hits + misses
         if (n == 0) print "cache hits -- (no compiles)"
         else printf "cache hits %.1f %% (%d of %d compiles)\n", 100 * hits / n, hits, n
       }' "$ccache_log"
}
report_timing() {
  [ -z "$phase" ] || end_phase
  echo "timing: setup ${t_setup}s, build ${t_build}s, fuzz ${t_fuzz}s, thread sanitizer ${t_tsan}s, tests ${t_test}s, total $(( $(now) - t_start ))s, $(cache_rate)"
  [ -z "$ccache_log" ] || rm -f "$ccache_log"
}
trap report_timing EXIT

configure() {
  # A tree configured with another compiler (the former g++ test tree) cannot
  # be switched in place.
  if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$CXX_COMPILER\$" "$BUILD/CMakeCache.txt"; then
    echo "test: $BUILD was configured with another compiler; starting it afresh"
    rm -rf "$BUILD"
  fi
  cmake -S . -B "$(real_build_folder)/test" -G Ninja \
    -DCMAKE_C_COMPILER="$C_COMPILER" -DCMAKE_CXX_COMPILER="$CXX_COMPILER" \
    -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$DEBUG_FLAGS" -DCMAKE_C_FLAGS_DEBUG="$DEBUG_FLAGS" \
    -DFENNIC_SANITIZE=ON -DFENNIC_FUZZ=ON -DFENNIC_TESTS=ON -DFENNIC_BENCH=OFF -DFENNIC_SHARED_CORE=ON
}

# Sanitizer settings for fuzzers and tests: leaks are checked (a test program
# whose driver leaks can turn that off in its ctest environment), and UBSan
# reports stop the program with a stack.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
# A path as a value in those options (suppressions=...): quoted, or a space,
# colon or comma in it would end the value (the sanitizers know no escapes).
sanitizer_path() {
  case $1 in
    *\"*) printf "'%s'" "$1" ;;
    *) printf '"%s"' "$1" ;;
  esac
}

# Each ctest test is one test program running all its cases, or one shard of a
# long program (FENNIC_TEST_SHARDS) running its share of them; afterwards the
# number of cases that ran and any skipped case are listed from their output.
# One program more than there are cores runs at a time: the window programs
# spend about a fifth of their time waiting on timers and the display.
run_tests() {
  local args=(--test-dir "$BUILD" -j "$(( JOBS + 1 ))" --output-on-failure "$@") rc=0
  # The tests get a temporary folder of the run's own: what they leave in it
  # is named and fails the run (each test removes what it makes), then the
  # folder goes. Other users may pass through it, as through /tmp: a test
  # runs a program as another user on files of its own in there.
  local run_tmp left
  run_tmp=$(mktemp -d "${TMPDIR:-/tmp}/fennic-tests-XXXXXX")
  chmod 755 "$run_tmp"
  if command -v xvfb-run >/dev/null 2>&1; then
    # -noreset: Xvfb would otherwise reset whenever its last client leaves,
    # and a GL test program connecting just then would find no display.
    xvfb-run -a -s "-screen 0 1280x1024x24 -noreset" env TMPDIR="$run_tmp" ctest "${args[@]}" || rc=$?
  else
    TMPDIR="$run_tmp" ctest "${args[@]}" || rc=$?
  fi
  left=$(find "$run_tmp" -mindepth 1 -maxdepth 1 -printf '%P\n' | sort)
  rm -rf "$run_tmp"
  if [ -n "$left" ]; then
    echo "tests: left in their temporary folder (TMPDIR): $(echo "$left" | head -n 20 | tr '\n' ' ')"
    [ "$rc" -ne 0 ] || rc=1
  fi
  local log="$BUILD/Testing/Temporary/LastTest.log"
  if [ -f "$log" ]; then
    echo "tests: $(grep -hoE '^\[==========\] [0-9]+ tests? from [0-9]+ test suites? ran' "$log" |
      awk '{n += $2} END {print n + 0}') cases ran"
    grep -hE '^\[  SKIPPED \] [^ ]+ \([0-9]+ ms\)$' "$log" | awk '{print "tests: skipped " $4}' | sort -u || true
    # The sparse solver's BLAS and kernel (its test prints them): an optimised
    # BLAS gives other last bits on another processor.
    grep -hoE '^blas: .+$' "$log" | sort -u | sed 's/^blas: /tests: the sparse solver ran on /' || true
  fi
  return "$rc"
}

if [ ${#PROGRAMS[@]} -gt 0 ]; then
  begin_phase setup
  if [ ! -f "$BUILD/CMakeCache.txt" ]; then
    bash scripts/setup.sh
    configure
  fi
  end_phase
  begin_phase build
  # Patterns select among the test programs ctest knows, once the tree has
  # caught up with any changed CMake list. A program split into shards is
  # known to ctest as PROGRAM/1 .. PROGRAM/N; its name selects them all (a
  # pattern with the shard selects one), and the program is built once.
  ninja -C "$BUILD" build.ninja > /dev/null
  mapfile -t known < <(ctest --test-dir "$BUILD" -N | sed -nE 's/^ *Test +#[0-9]+: (.+)$/\1/p')
  selected=()
  targets=()
  for pattern in "${PROGRAMS[@]}"; do
    matched=0
    for name in "${known[@]}"; do
      program=${name%%/*}
      # shellcheck disable=SC2053 # the pattern is meant to match as a glob
      if [[ $name == $pattern || $program == $pattern ]]; then
        selected+=("$name")
        [[ " ${targets[*]} " == *" $program "* ]] || targets+=("$program")
        matched=1
      fi
    done
    if [ "$matched" -eq 0 ]; then
      echo "test: no test program matches '$pattern'"
      exit 2
    fi
  done
  cmake --build "$BUILD" -j "$JOBS" --target "${targets[@]}"
  end_phase
  begin_phase test
  names=$(IFS='|'; echo "${selected[*]}")
  test_rc=0
  run_tests -R "^($names)\$" || test_rc=$?
  end_phase
  exit "$test_rc"
fi

begin_phase setup
bash scripts/setup.sh
end_phase

# Includes inside the application run down its layers; every include that runs
# back up and is not on the shrinking list is printed (also a ctest test).
layers_failed=0
python3 scripts/check_layers.py || layers_failed=1

begin_phase build
configure
cmake --build "$BUILD" -j "$JOBS"
end_phase

# The fuzz pass: each target runs FUZZ_SECONDS from a copy of its seed corpus,
# JOBS targets at a time. Findings are written to $BUILD/fuzz/.
begin_phase fuzz
fuzz_dir="$BUILD/fuzz"
rm -rf "$fuzz_dir"
mkdir -p "$fuzz_dir"
fuzz_one() {
  local name=$1 program=$2 corpus=$3 work
  work=$(mktemp -d)
  cp -r "$corpus"/. "$work"/
  # Inputs up to 1 MB, so that faults that grow with the input are in reach;
  # an input that takes longer than FUZZ_INPUT_SECONDS is a finding (a reader
  # must not spend out of proportion to its bytes).
  if ! "$program" -max_total_time="$FUZZ_SECONDS" -timeout="$FUZZ_INPUT_SECONDS" -seed="$FUZZ_SEED" \
      -print_final_stats=0 -max_len=1048576 \
      -artifact_prefix="$fuzz_dir/$name-" "$work" > "$fuzz_dir/$name.log" 2>&1; then
    echo "$name" >> "$fuzz_dir/failed"
  fi
  rm -rf "$work"
}
# Every fuzz program of the tree (fuzz-targets.txt lists them) needs a seed
# corpus, and every corpus a program.
mapfile -t corpora < <(find . -path ./build -prune -o -type d -path '*/fuzz/corpus/*' -prune -print | sort)
corpus_of() {
  local c
  for c in "${corpora[@]}"; do
    if [ "$(basename "$c")" = "$1" ]; then echo "$c"; return 0; fi
  done
  return 1
}
declare -A fuzz_programs=()
while read -r name program; do
  [ -n "$name" ] && fuzz_programs[$name]=$program
done < "$BUILD/fuzz-targets.txt"
for corpus in "${corpora[@]}"; do
  if [ -z "${fuzz_programs[$(basename "$corpus")]:-}" ]; then
    echo "fuzz: no program built for corpus $corpus"
    echo "$(basename "$corpus")" >> "$fuzz_dir/failed"
  fi
done
fuzz_count=0
for name in $(printf '%s\n' "${!fuzz_programs[@]}" | sort); do
  if ! corpus=$(corpus_of "$name"); then
    echo "fuzz: $name has no seed corpus (tests/fuzz/corpus/$name/)"
    echo "$name" >> "$fuzz_dir/failed"
    continue
  fi
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  fuzz_one "$name" "${fuzz_programs[$name]}" "$corpus" &
  fuzz_count=$(( fuzz_count + 1 ))
done
wait
echo "fuzz: ran $fuzz_count targets for ${FUZZ_SECONDS}s each, $JOBS at a time"
fuzz_failed=0
report_fuzz_failures() {
  local name
  while IFS= read -r name; do
    [ -f "$fuzz_dir/$name.log" ] && tail -n 40 "$fuzz_dir/$name.log"
    echo "fuzz: $name FAILED (log and findings in $fuzz_dir)"
  done < "$fuzz_dir/failed"
}
if [ -f "$fuzz_dir/failed" ]; then
  fuzz_failed=1
  report_fuzz_failures
fi
end_phase

# The threaded job manager's tests once more, in a ThreadSanitizer tree of
# their own (build/tsan) that builds only what they need, with line tables
# and without optimisation: the tree is built for one short program, whose
# run the optimiser would shorten by less than it lengthens the build (and
# ThreadSanitizer sees every access of unoptimised code). Its unoptimised
# compiles are mostly front end, which reads the headers once a unity batch,
# so its batches take as many sources as the test tree's cold batches.
begin_phase tsan
tsan_failed=0
TSAN_FLAGS="-O0 -gline-tables-only"
cmake -S . -B "$(real_build_folder)/tsan" -G Ninja \
  -DCMAKE_C_COMPILER="$C_COMPILER" -DCMAKE_CXX_COMPILER="$CXX_COMPILER" \
  -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="$TSAN_FLAGS" -DCMAKE_C_FLAGS_DEBUG="$TSAN_FLAGS" \
  -DFENNIC_TESTS=ON -DFENNIC_BENCH=OFF -DFENNIC_UNITY_BATCH=24 \
  -DCMAKE_CXX_FLAGS="-fsanitize=thread" -DCMAKE_C_FLAGS="-fsanitize=thread" \
  -DCMAKE_EXE_LINKER_FLAGS="-fsanitize=thread"
cmake --build build/tsan -j "$JOBS" --target fc_jobs_tests fc_inspector_thread_tests fc_overhang_thread_tests \
  fc_replace_thread_tests fc_distance_analysis_thread_tests fc_hair_thread_tests fennic_loader_tsan_tests fennic_network_tsan_tests \
  fennic_analytics_tsan_tests fennic_make_slices_tsan_tests fennic_hair_simulation_tsan_tests fennic_print_job_tsan_tests vorlog_tests
# The programs run JOBS at a time (each mostly on one thread, and waiting a
# good part of its time), longest first; each one's output is printed when
# the last has ended, in this order.
tsan_logs=$(mktemp -d)
tsan_names=()
tsan_run() {
  local name=$1
  shift
  tsan_names+=("$name")
  while [ "$(jobs -rp | wc -l)" -ge "$JOBS" ]; do wait -n || true; done
  ( env "$@" > "$tsan_logs/$name.log" 2>&1 || echo "$name" >> "$tsan_logs/failed" ) &
}
# The path quoted, as the sanitizer reads a value with spaces in its options.
SUPP="suppressions=$(sanitizer_path "$PWD/scripts/tsan-qt.supp")"
# Support generation: search and meshes on a worker while the UI thread asks what a frame draws.
tsan_run overhang TSAN_OPTIONS=halt_on_error=1 build/tsan/Src/libmeshtools/tests/fc_overhang_thread_tests
# Deviation and clearance: the distances on a worker while the calling thread draws frames, and its Cancel.
tsan_run distance TSAN_OPTIONS=halt_on_error=1 build/tsan/Src/libmeshtools/tests/fc_distance_analysis_thread_tests
# Erase & Fill: the fill on a worker, its Cancel pressed on the calling thread.
tsan_run replace TSAN_OPTIONS=halt_on_error=1 build/tsan/Src/libmeshtools/tests/fc_replace_thread_tests
# The hair patch: a background simulation while the calling thread draws lines and tubes and changes values.
tsan_run hair TSAN_OPTIONS=halt_on_error=1 build/tsan/Src/libmeshtools/tests/fc_hair_thread_tests
# The background hair simulation: the live-analysis thread steps the patch while the calling thread draws it.
# The live-analysis thread is a QThread: its end and the wait for it go through Qt's own locks (see the
# suppressions file).
tsan_run hair_simulation "TSAN_OPTIONS=halt_on_error=1 $SUPP" build/tsan/Src/fennic/tests/sg/fennic_hair_simulation_tsan_tests
# The threaded job manager.
tsan_run jobs TSAN_OPTIONS=halt_on_error=1 build/tsan/Src/libmeshtools/tests/fc_jobs_tests
# The asset libraries' loader: Qt's own locks and thread hand-over are not
# instrumented (see the suppressions file).
tsan_run loader "TSAN_OPTIONS=halt_on_error=1 $SUPP" QT_QPA_PLATFORM=offscreen \
  build/tsan/Src/fennic/tests/libraries/fennic_loader_tsan_tests
# The usage-capture client: the reader thread reports states and observers while the host thread changes them.
tsan_run vorlog "TSAN_OPTIONS=halt_on_error=1 $SUPP" QT_QPA_PLATFORM=offscreen \
  build/tsan/usage_capture/tests/vorlog_tests '--gtest_filter=FacadeTest.*:Log.*'
# The inspector's repair-all: passes on a worker, the edit recorded on the calling thread.
tsan_run inspector TSAN_OPTIONS=halt_on_error=1 build/tsan/Src/libmeshtools/tests/fc_inspector_thread_tests
# Make Slices: the slicing on a worker while the calling thread reads what frames read, and its Cancel.
tsan_run make_slices TSAN_OPTIONS=halt_on_error=1 build/tsan/Src/fennic/tests/tools/fennic_make_slices_tsan_tests
# The network access managers' registry: managers of four threads listed and destroyed at once.
tsan_run network "TSAN_OPTIONS=halt_on_error=1 $SUPP" build/tsan/Src/fennic/tests/sys/fennic_network_tsan_tests
# The analytics client: four threads emit while its worker posts; Stop during a post.
tsan_run analytics "TSAN_OPTIONS=halt_on_error=1 $SUPP" build/tsan/Src/fennic/tests/sys/fennic_analytics_tsan_tests
# The print tool's repair and hollow: the back end on the worker, a repaint timer on the UI thread.
tsan_run print_job "TSAN_OPTIONS=halt_on_error=1 $SUPP" build/tsan/Src/fennic/tests/prx/fennic_print_job_tsan_tests
wait
for name in "${tsan_names[@]}"; do
  cat "$tsan_logs/$name.log"
done
if [ -f "$tsan_logs/failed" ]; then
  tsan_failed=1
  while IFS= read -r name; do
    echo "thread sanitizer: $name FAILED"
  done < "$tsan_logs/failed"
fi
rm -rf "$tsan_logs"
end_phase

begin_phase test
test_rc=0
run_tests || test_rc=$?
end_phase

if [ "$layers_failed" -ne 0 ]; then
  echo "layer check failed"
  exit 1
fi
if [ "$tsan_failed" -ne 0 ]; then
  echo "thread sanitizer pass failed"
  exit 1
fi
if [ "$fuzz_failed" -ne 0 ]; then
  # Once more at the end, where a reader of the run's last lines sees them.
  report_fuzz_failures
  echo "fuzz pass failed"
  exit 1
fi
exit "$test_rc"
