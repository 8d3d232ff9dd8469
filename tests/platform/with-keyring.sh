#!/bin/sh
# Runs a test program inside a D-Bus session of its own with an unlocked
# desktop keyring (gnome-keyring), in throw-away home and runtime folders.
set -u
home=$(mktemp -d)
runtime=$(mktemp -d)
chmod 700 "$runtime"
HOME=$home XDG_RUNTIME_DIR=$runtime dbus-run-session -- sh -c '
  eval "$(printf keyring | gnome-keyring-daemon --unlock --components=secrets)"
  export GNOME_KEYRING_CONTROL
  "$@"' sh "$@"
status=$?
rm -rf "$home" "$runtime"
exit $status
