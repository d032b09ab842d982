#!/bin/sh
# Runs a command on a virtual display of its own.
#
# `xvfb-run -a` checks for a free display number and then starts the server, so two tests started
# side by side (ctest -j) can pick the same one. And a display on :0 is a trap: JUCE, given no
# DISPLAY, connects to :0, so a test that renders without a display would draw on another test's
# server and die with it. Here Xvfb itself claims the number (its lock is atomic; -displayfd says
# when it is ready), from 100 up. The screen's pixels are also in a file, XVFB_SCREEN (XWD format,
# 32 bits a pixel), for tests that look at what a window shows.
#
#   with-xvfb.sh COMMAND ARGS...
set -eu
dir=$(mktemp -d)
xvfb=""
trap '[ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null; [ -n "$xvfb" ] && wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT INT TERM

number=$((100 + $$ % 800))
for attempt in 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20; do
    rm -f "$dir/ready"
    mkfifo "$dir/ready"
    Xvfb ":$number" -displayfd 3 -nolisten tcp -screen 0 1600x1200x24 -fbdir "$dir" 3>"$dir/ready" 2>"$dir/log" &
    xvfb=$!
    if read -r shown < "$dir/ready" && [ "$shown" = "$number" ]; then
        DISPLAY=":$number" XVFB_SCREEN="$dir/Xvfb_screen0" "$@"
        exit $?
    fi
    wait "$xvfb" 2>/dev/null || true   # that number was taken: try the next
    xvfb=""
    number=$((number + 1))
done

cat "$dir/log" >&2
echo "with-xvfb: no virtual display could be started" >&2
exit 1
