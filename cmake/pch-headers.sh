# What the compiled headers' check (pch-check.sh) compares, for the paths on
# standard input (one a line): each file's size, modification time (to the
# nanosecond) and inode, then its path, one a line; a file that is gone gives
# no line. Sourced by pch-compile.sh, which records it beside the compiled
# header, and by pch-check.sh.
pch_headers_state() {
  xargs -r -d '\n' stat -L --printf '%s %.9Y %i %n\n' -- 2>/dev/null || true
}
