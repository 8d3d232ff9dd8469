#!/bin/sh
# Runs a test program on an X display of its own (Xvfb at 1366 x 768) through
# Qt's xcb platform, as the program runs on a desktop:
#   sh with-xvfb.sh PROGRAM [ARGUMENTS...]
# The server picks a free display number itself and names it on a descriptor,
# so runs in parallel never meet. It must not reset when its last client
# leaves: the test's own connections come and go while the program's stays.
set -u
for tool in Xvfb xwininfo; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "with-xvfb: $tool is missing (packages xvfb, x11-utils; scripts/setup installs them)"
    exit 1
  fi
done
work=$(mktemp -d)
xvfb_pid=""
finish() {
  if [ -n "$xvfb_pid" ]; then
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
  fi
  rm -rf "$work"
}
trap finish EXIT
trap 'exit 1' INT TERM

Xvfb -displayfd 3 -screen 0 1366x768x24 -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
# Up to a minute for the server on a loaded machine.
tries=0
until [ -s "$work/display" ]; do
  if ! kill -0 "$xvfb_pid" 2>/dev/null; then
    echo "with-xvfb: Xvfb ended"; cat "$work/xvfb.log"; xvfb_pid=""; exit 1
  fi
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ]; then
    echo "with-xvfb: Xvfb named no display within a minute"; cat "$work/xvfb.log"; exit 1
  fi
  sleep 0.1
done
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
tries=0
until xwininfo -root >/dev/null 2>&1; do
  tries=$((tries + 1))
  if [ "$tries" -gt 600 ]; then
    echo "with-xvfb: Xvfb does not answer on $DISPLAY"; cat "$work/xvfb.log"; exit 1
  fi
  sleep 0.1
done

QT_QPA_PLATFORM=xcb "$@"
