#!/bin/sh
# The game started with no display and no headless option: one line on the error output that
# names the problem and the way out, nothing on the standard output, and a non-zero exit.
# Usage: no_display_test.sh PATH_TO_TEZ0
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$1" >"$out" 2>"$err"
rc=$?
cat "$err"
[ "$rc" -ne 0 ] || { echo "exit status 0"; exit 1; }
[ ! -s "$out" ] || { echo "printed on the standard output:"; cat "$out"; exit 1; }
[ "$(wc -l <"$err")" -eq 1 ] || { echo "not one line"; exit 1; }
grep -q 'no display.*--screenshot.*--headless' "$err" || { echo "the line names neither the problem nor the way out"; exit 1; }
