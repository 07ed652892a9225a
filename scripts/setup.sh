#!/usr/bin/env bash
# Installs the Debian packages that running, building, testing and benchmarking
# Fennic need, from one list each.
# Safe to run again: when everything is present it only checks and returns.
# A user other than root installs through sudo; without sudo the setup names
# what is missing and how to install it as root, and exits non-zero.
set -euo pipefail

# Usage: setup.sh [run] [build] [test] [bench]   (no argument: all four lists)

# What the installed program needs beside the libraries its build packages
# bring: software OpenGL, the BLAS the sparse solver runs fast with, the
# dns_sd library the network printers' discovery binds at run time, and the
# converters that turn EPS pages into PDF and DXF.
RUN_PACKAGES=(
  libgl1-mesa-dri
  libopenblas0-pthread
  libavahi-compat-libdnssd1
  ghostscript pstoedit
  shared-mime-info
)

# Building the program and its libraries.
BUILD_PACKAGES=(
  # toolchain
  build-essential g++ cmake ninja-build ccache git pkg-config
  # python3: the build makes the sample models and the help documents with scripts of ours
  python3
  clang-14 libclang-rt-14-dev lld-14
  # Qt 5 and OpenGL
  qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev
  libqt5webkit5-dev
  qtkeychain-qt5-dev
  libspnav-dev
  libgl-dev libglu1-mesa-dev
  # numerics and geometry
  libboost-dev
  libeigen3-dev libwildmagic-dev libopenmesh-dev libpugixml-dev libcgal-dev
  # SuiteSparse: CHOLMOD factorises the sparse symmetric systems of the deformers
  libsuitesparse-dev
  # flex and bison generate the AMF formula scanner and parser
  flex bison
  # minizip writes and reads compressed AMF files and print job archives;
  # Xerces-C parses AMF
  libminizip-dev libxerces-c-dev
  # nlohmann-json: the print back end's printers file, the web APIs' replies
  nlohmann-json3-dev
  # Box2D: the physics-based nesting of flat parts
  libbox2d-dev
  # images (texture resize, PNG writing)
  libstb-dev zlib1g-dev
)

# Building and running the tests.
TEST_PACKAGES=(
  googletest libgtest-dev libgmock-dev
  # lrelease: the translation tests compile their .ts fixtures into .qm files
  qttools5-dev-tools
  # OpenSSL: the OAuth signature tests check HMAC-SHA1 against it
  libssl-dev
  # the openssl program: the sign-in tests make throw-away certificates with it
  openssl
  # Clipper: the polygon tests compare against it
  libpolyclipping-dev
  # admesh reads the exported STL files in the window tests
  admesh
  # headless GUI tests
  xvfb xauth
  # the private D-Bus and Avahi daemon the discovery test publishes a service with
  avahi-daemon avahi-utils dbus-daemon
  # a comma-decimal locale, so that number parsing is tested under one
  locales
  # pdfinfo checks the PDF pages in tests
  poppler-utils
  # SVG pages are checked with xmllint and rendered with rsvg-convert in tests
  libxml2-utils librsvg2-bin
  # the desktop entry, metainfo and file types are checked with the desktop's own tools
  desktop-file-utils appstream shared-mime-info
  # groff formats the manual page in its test, with warnings on
  groff-base
)

# The benchmarks (FENNIC_BENCH=ON) and the libraries they compare against.
BENCH_PACKAGES=(
  libbenchmark-dev
  # muparser: the AMF formula benchmark compares against it
  libmuparser-dev
  # libcurl: the upload stream benchmark posts the same body through it
  libcurl4-openssl-dev
  # Clipper: the polygon boolean benchmark compares against it
  libpolyclipping-dev
  # meshoptimizer: the reduction benchmark compares against its simplifier
  libmeshoptimizer-dev
  # admesh: the STL reading benchmark runs it beside our reader
  admesh
  # Embree and CGAL's example meshes: the spatial query benchmark compares against
  # Embree's rays and refines one of CGAL's meshes as its real model
  libembree-dev libcgal-demo
  # oneTBB: the threaded job manager's benchmark compares against parallel_for
  libtbb-dev
  # OpenVDB: the level-set benchmark compares against it
  libopenvdb-dev
)

LISTS=("$@")
[ ${#LISTS[@]} -gt 0 ] || LISTS=(run build test bench)
PACKAGES=()
for list in "${LISTS[@]}"; do
  case "$list" in
    run) PACKAGES+=("${RUN_PACKAGES[@]}") ;;
    build) PACKAGES+=("${BUILD_PACKAGES[@]}") ;;
    test) PACKAGES+=("${TEST_PACKAGES[@]}") ;;
    bench) PACKAGES+=("${BENCH_PACKAGES[@]}") ;;
    *) echo "setup: unknown list '$list' (run, build, test, bench)" >&2; exit 2 ;;
  esac
done
mapfile -t PACKAGES < <(printf '%s\n' "${PACKAGES[@]}" | awk '!seen[$0]++')

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

# Installing needs root: sudo where this user is not root. Without sudo the
# setup cannot install anything itself: it names what is missing and how to
# install it, before trying anything.
SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

# Tests of locale-independent number reading and writing run under German
# and French (a decimal comma) and Turkish (whose upper-case i is not I).
TEST_LOCALES=(de_DE fr_FR tr_TR)
missing_locales=()
if [[ " ${LISTS[*]} " == *" test "* ]]; then
  installed_locales=$(locale -a 2>/dev/null)
  for l in "${TEST_LOCALES[@]}"; do
    grep -qi "^$l\.utf-\?8\$" <<<"$installed_locales" || missing_locales+=("$l.UTF-8")
  done
fi
need_locale=0
[ ${#missing_locales[@]} -eq 0 ] || need_locale=1

if [ -n "$SUDO" ] && ! command -v sudo >/dev/null 2>&1 && { [ ${#missing[@]} -gt 0 ] || [ "$need_locale" -eq 1 ]; }; then
  [ ${#missing[@]} -eq 0 ] || echo "setup: missing packages: ${missing[*]}" >&2
  [ "$need_locale" -eq 0 ] || echo "setup: missing the locales ${missing_locales[*]} (the number tests run under them)" >&2
  # Single quotes, so that a path with spaces or other letters goes through
  # su's shell whole.
  quote() {
    if [[ $1 =~ ^[A-Za-z0-9_./=-]+$ ]]; then printf '%s' "$1"; return; fi
    local s=${1//\'/\'\\\'\'}
    printf "'%s'" "$s"
  }
  command="bash $(quote "$(cd "$(dirname "$0")" && pwd)/$(basename "$0")")"
  for list in "$@"; do command+=" $(quote "$list")"; done
  echo "setup: installing needs root, and this user is not root and has no sudo; as root run" >&2
  echo "setup:   $command" >&2
  echo "setup: (for example: su -c $(quote "$command")), then run this again" >&2
  exit 1
fi

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
else
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

if [ "$need_locale" -eq 1 ]; then
  echo "setup: generating the locales ${missing_locales[*]}"
  for l in "${missing_locales[@]}"; do
    name=${l%.UTF-8}
    $SUDO sed -i "s/^# *\\($name\\.UTF-8 UTF-8\\)/\\1/" /etc/locale.gen
    grep -q "^$name\\.UTF-8 UTF-8" /etc/locale.gen || echo "$name.UTF-8 UTF-8" | $SUDO tee -a /etc/locale.gen >/dev/null
  done
  $SUDO locale-gen >/dev/null
fi
