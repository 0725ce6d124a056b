#!/bin/bash
# `plicora --help` and `plicora --version` print and end without a window, and a start without a
# display (and without a running instance to hand its files to) says how to use Plicora in a web
# browser instead.
#   start_without_window.sh PLICORA VERSION
set -u
program=$1
version=$2
fail() {
  echo "start_without_window: $*" >&2
  exit 1
}
# No display and no session bus: nothing to open a window on, no instance to hand over to.
headless=(env -u DISPLAY -u WAYLAND_DISPLAY DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent)

help=$("${headless[@]}" "$program" --help) || fail "--help ended with status $?"
[[ $help == "Usage: plicora [FILE.pdf...]"* ]] || fail "--help printed: $help"

printed=$("${headless[@]}" "$program" --version) || fail "--version ended with status $?"
[[ $printed == "plicora $version" ]] || fail "--version printed: $printed"

said=$("${headless[@]}" "$program" a.pdf 2>&1 >/dev/null)
status=$?
[[ $status == 1 ]] || fail "a start without a display ended with status $status"
expected="plicora: no display found. To use Plicora in a web browser instead, run: plicora --serve"
[[ $said == "$expected" ]] || fail "a start without a display said: $said"
