#!/bin/sh
# Runs a command on a virtual display of its own. Xvfb picks a free display number itself
# (-displayfd), so tests started side by side (ctest -j) never race for one, as they can with
# `xvfb-run -a`, which checks for a free number and then starts the server.
#
#   with-xvfb.sh [-s "SERVER ARGS"] COMMAND ARGS...
set -eu
server_args="-screen 0 1600x1200x24"
if [ "${1:-}" = "-s" ]; then
    server_args=$2
    shift 2
fi

dir=$(mktemp -d)
trap 'kill "$xvfb" 2>/dev/null; wait "$xvfb" 2>/dev/null; rm -rf "$dir"' EXIT INT TERM
mkfifo "$dir/display"
# shellcheck disable=SC2086
Xvfb -displayfd 3 -nolisten tcp $server_args 3>"$dir/display" 2>"$dir/log" &
xvfb=$!
read -r number < "$dir/display" || { cat "$dir/log" >&2; exit 1; }

DISPLAY=":$number" "$@"
