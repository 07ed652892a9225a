#!/usr/bin/env bash
# Runs a test program on an X display of its own (a private Xvfb server).
#
#   bash scripts/own-display.sh PROGRAM [ARGS...]
#
# ctest runs many window programs at once. On one shared display they take
# the keyboard focus from each other, and a shortcut sent to a window that has
# just lost it does nothing: a private server keeps each program's window the
# active one. Xvfb picks a free display number itself (-displayfd), so
# programs started together never race for one. Without Xvfb the program runs
# on whatever display the caller has.
set -u
if ! command -v Xvfb >/dev/null 2>&1; then
  exec "$@"
fi
number_file=$(mktemp)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset 3>"$number_file" >/dev/null 2>&1 &
server=$!
stop_server() {
  kill "$server" 2>/dev/null
  wait "$server" 2>/dev/null
  rm -f "$number_file"
}
trap 'stop_server; exit 143' TERM INT
# The server writes its display number once it accepts clients.
for _ in $(seq 200); do
  [ -s "$number_file" ] && break
  kill -0 "$server" 2>/dev/null || break
  sleep 0.05
done
if [ ! -s "$number_file" ]; then
  echo "own-display: Xvfb did not start; running on the caller's display" >&2
  stop_server
  exec "$@"
fi
export DISPLAY=":$(head -n 1 "$number_file")"
"$@" &
program=$!
trap 'kill "$program" 2>/dev/null; wait "$program" 2>/dev/null; stop_server; exit 143' TERM INT
wait "$program"
rc=$?
stop_server
exit "$rc"
