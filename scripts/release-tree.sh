#!/usr/bin/env bash
# Configures the release tree (build/release) that scripts/run.sh and
# scripts/bench.sh build, with the compiler the test command builds everything
# with (clang 14, see scripts/test.sh), so that code the test command compiles
# also builds for the program: a tree built by another compiler had let the
# program stop building while every test passed. Arguments go to cmake.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/clone-path.sh
check_clone_path release

BUILD=build/release
CXX_COMPILER=clang++-14
C_COMPILER=clang-14
# A tree configured with another compiler (the former g++ release tree)
# cannot be switched in place.
if [ -f "$BUILD/CMakeCache.txt" ] && ! grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=.*$CXX_COMPILER\$" "$BUILD/CMakeCache.txt"; then
  echo "release: $BUILD was configured with another compiler; starting it afresh"
  rm -rf "$BUILD"
fi
cmake -S . -B "$(real_build_folder)/release" -G Ninja -DCMAKE_C_COMPILER="$C_COMPILER" -DCMAKE_CXX_COMPILER="$CXX_COMPILER" \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DFENNIC_TESTS=OFF "$@"
