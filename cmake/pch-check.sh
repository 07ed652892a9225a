#!/usr/bin/env bash
# Run at every build before a shared precompiled header is compiled (see
# _fennic_add_pch_owner in FennicOptions.cmake):
#
#   pch-check.sh HEADER STAMP
#
# HEADER.headers (written by pch-compile.sh) holds the size, time and inode of
# every file the compiled header HEADER was made from. When one of them is
# not as it was (a system header the package manager replaced, its time the
# packaged one, older than the compiled header), STAMP is touched: the
# compiled header depends on it and is made again, and with it every object
# compiled against it. Else STAMP is left as it is, and nothing is rebuilt.
set -euo pipefail
header=$1
stamp=$2
source "$(dirname "$0")/pch-headers.sh"

if [ ! -e "$stamp" ]; then
  mkdir -p "$(dirname "$stamp")"
  : > "$stamp"
fi
record="$header.headers"
[ -f "$record" ] || exit 0
# The paths are what follows the first three fields of each line.
if ! sed -E 's/^[^ ]+ [^ ]+ [^ ]+ //' "$record" | pch_headers_state | cmp -s - "$record"; then
  echo "pch-check: a file of $(basename "$(dirname "$header")") changed since it was compiled; compiling it again"
  touch "$stamp"
fi
