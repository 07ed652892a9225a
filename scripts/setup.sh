#!/usr/bin/env bash
# Installs every Debian package that building, running and testing Fennic needs.
# Safe to run again: when everything is present it only checks and returns.
set -euo pipefail

PACKAGES=(
  # toolchain
  build-essential g++ cmake ninja-build ccache git pkg-config
  # python3: the build makes the sample models and the help documents with scripts of ours
  python3
  clang-14 libclang-rt-14-dev lld-14
  # test and benchmark frameworks
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  # Qt 5 and OpenGL
  qtbase5-dev qtbase5-dev-tools libqt5opengl5-dev libqt5svg5-dev qtscript5-dev
  libqt5webkit5-dev
  qtkeychain-qt5-dev
  # lrelease: the translation tests compile their .ts fixtures into .qm files
  qttools5-dev-tools
  libspnav-dev
  # OpenSSL: the OAuth signature tests check HMAC-SHA1 against it
  libssl-dev
  # the openssl program: the sign-in tests make throw-away certificates with it
  openssl
  libgl-dev libglu1-mesa-dev libgl1-mesa-dri
  # numerics and geometry
  libboost-dev libboost-thread-dev libboost-filesystem-dev libboost-random-dev
  libeigen3-dev libwildmagic-dev libopenmesh-dev libpugixml-dev libcgal-dev
  # SuiteSparse: CHOLMOD factorises the sparse symmetric systems of the deformers;
  # OpenBLAS makes its supernodal factorisation fast (with the reference BLAS the
  # solver keeps to the slower simplicial one)
  libsuitesparse-dev libopenblas0-pthread
  # flex and bison generate the AMF formula scanner and parser
  flex bison
  # minizip writes and reads compressed AMF files and print job archives;
  # Xerces-C parses AMF
  libminizip-dev libxerces-c-dev
  # nlohmann-json: the print back end's printers file
  nlohmann-json3-dev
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
  # Box2D: the physics-based nesting of flat parts
  libbox2d-dev
  # images (texture resize)
  libstb-dev zlib1g-dev
  # headless GUI tests
  xvfb xauth
  # network printers: the dns_sd library bound at run time, and the private
  # D-Bus and Avahi daemon the discovery test publishes a service with
  libavahi-compat-libdnssd1 avahi-daemon avahi-utils dbus-daemon
  # a comma-decimal locale, so that number parsing is tested under one
  locales
  # EPS pages become PDF and DXF through these converters; pdfinfo checks the PDFs in tests
  ghostscript pstoedit poppler-utils
  # SVG pages are checked with xmllint and rendered with rsvg-convert in tests
  libxml2-utils librsvg2-bin
  # the desktop entry, metainfo and file types are checked with the desktop's own tools
  desktop-file-utils appstream shared-mime-info
)

missing=()
for p in "${PACKAGES[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
export DEBIAN_FRONTEND=noninteractive

if [ ${#missing[@]} -eq 0 ]; then
  echo "setup: all ${#PACKAGES[@]} packages present"
else
  echo "setup: installing ${missing[*]}"
  $SUDO apt-get update -q
  $SUDO apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

# Tests of locale-independent number reading and writing run under German.
if ! locale -a 2>/dev/null | grep -qi '^de_DE\.utf-\?8$'; then
  echo "setup: generating the de_DE.UTF-8 locale"
  $SUDO sed -i 's/^# *\(de_DE\.UTF-8 UTF-8\)/\1/' /etc/locale.gen
  grep -q '^de_DE\.UTF-8 UTF-8' /etc/locale.gen || echo 'de_DE.UTF-8 UTF-8' | $SUDO tee -a /etc/locale.gen >/dev/null
  $SUDO locale-gen >/dev/null
fi
