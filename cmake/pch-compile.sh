#!/usr/bin/env bash
# Compiles a shared precompiled header (the launcher of the fennic_pch_* owners,
# see _fennic_pch_launcher in FennicOptions.cmake) and writes beside it
# HEADER.sum, which ccache hashes in place of the compiled header when it
# compiles an object against it (CCACHE_PCH_EXTSUM).
#
#   pch-compile.sh SOURCE_DIR BINARY_DIR COMMAND...
#
# A compiled header names the files it was made from by absolute path, so two
# clones of the project compile different bytes from the same headers, and an
# object cached in one clone would never serve the other. The digest names what
# the compiled header is made of, with the project's folders written as `.`:
# the compile command, the compiler, and the path and text of every file the
# compile read (its dependency file). Two trees whose digests agree compiled the
# same header text with the same compiler and options.
#
# The compiled header itself is not shared between folders: clang refuses one
# whose files are not where it was made (a cache restored on another machine).
#
# It also writes HEADER.headers, the size, modification time and inode of
# every file the compile read, which cmake/pch-check.sh compares at every
# build: a system header replaced by the package manager keeps its packaged,
# older time, so the build tool alone would never make the header again, and
# every compile against it would fail.
set -euo pipefail
source_dir=$1
binary_dir=$2
shift 2

output= depfile= compiler= previous=
for arg in "$@"; do
  case $previous in
    -o) output=$arg ;;
    -MF) depfile=$arg ;;
  esac
  if [ -z "$compiler" ] && [[ $arg != */ccache && $arg != ccache ]]; then
    compiler=$arg
  fi
  previous=$arg
done
if [ -z "$output" ] || [ -z "$depfile" ]; then
  echo "pch-compile.sh: no -o or -MF in: $*" >&2
  exit 2
fi

# A digest of an older header must never describe the new one.
rm -f "$output.sum" "$output.headers"
# With CCACHE_BASEDIR, ccache writes the dependency file anew, its paths
# relative to the build folder, and every tab in them as a space. The path
# from where the build folder really is to the sources holds a tab when the
# clone's path does and build/ links elsewhere: then the header is compiled
# with the paths as they are.
if [ -n "${CCACHE_BASEDIR:-}" ] &&
  [[ $(realpath -m --relative-to="$(pwd -P)" -- "$source_dir") == *$'\t'* ]]; then
  export CCACHE_BASEDIR=
fi
"$@"

# The files a dependency file names, one a line. Make's quoting as clang
# writes it: a space inside a path is `\ ` (the backslashes before it
# doubled), `#` is `\#` and `$` is `$$`; a `\` that ends a line continues the
# rule on the next. The targets, up to the `:` of each rule, are left out.
# Paths are apart at spaces only: a tab is written as it is, inside a path.
depfile_paths() {
  awk '
    function backslashes(n,   text) { text = ""; while (n-- > 0) text = text "\\"; return text }
    function flush() {
      if (path == "") return
      if (!targets) print path
      else if (path ~ /:$/) targets = 0
      path = ""
    }
    {
      if (!continued) targets = 1
      continued = 0
      n = length($0)
      i = 1
      while (i <= n) {
        c = substr($0, i, 1)
        if (c == "\\") {
          run = 0
          while (i <= n && substr($0, i, 1) == "\\") { run++; i++ }
          after = i <= n ? substr($0, i, 1) : ""
          if (after == " ") {
            path = path backslashes(int(run / 2))
            if (run % 2) { path = path " "; i++ }
          } else if (after == "#") {
            path = path backslashes(run - 1) "#"
            i++
          } else if (after == "") {
            path = path backslashes(int(run / 2))
            continued = run % 2
          } else {
            path = path backslashes(run)
          }
        } else if (c == " ") {
          flush()
          i++
        } else if (c == "$" && substr($0, i + 1, 1) == "$") {
          path = path "$"
          i += 2
        } else {
          path = path c
          i++
        }
      }
      flush()
    }'
}

relative() {
  local text=$1
  text=${text//"$binary_dir"/./build}
  text=${text//"$source_dir"/.}
  printf '%s\n' "$text"
}
files=$(mktemp)
trap 'rm -f "$files"' EXIT
depfile_paths < "$depfile" | sort -u > "$files"
{
  echo "command"
  for arg in "$@"; do relative "$arg"; done
  echo "compiler"
  "$compiler" --version
  sha256sum < "$(command -v "$compiler")"
  echo "files"
  # The dependency file: `target: file file \` lines, in make's quoting.
  while IFS= read -r file; do
    relative "$file"
    sha256sum < "$file"
  done < "$files"
} | sha256sum | cut -d' ' -f1 > "$output.sum.tmp"
mv "$output.sum.tmp" "$output.sum"
source "$(dirname "$0")/pch-headers.sh"
pch_headers_state < "$files" > "$output.headers.tmp"
mv "$output.headers.tmp" "$output.headers"
