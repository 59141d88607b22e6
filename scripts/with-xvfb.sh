#!/usr/bin/env bash
# Runs a command with DISPLAY pointing at a private Xvfb server that lives for
# the whole command. -noreset keeps the server up between clients (by default
# it resets when its last client leaves, and a test that connects at that
# moment gets no display); the screen is 24-bit, as a desktop is.
#   scripts/with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail

display=""
for n in $(seq 90 189); do
    if [ ! -e "/tmp/.X11-unix/X$n" ] && [ ! -e "/tmp/.X$n-lock" ]; then
        display=":$n"
        break
    fi
done
if [ -z "$display" ]; then
    echo "with-xvfb: no free X display number" >&2
    exit 1
fi

Xvfb "$display" -noreset -nolisten tcp -screen 0 1920x1080x24 >/dev/null 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true' EXIT

for _ in $(seq 1 100); do
    if DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        echo "with-xvfb: Xvfb $display did not start" >&2
        exit 1
    fi
    sleep 0.1
done
if ! DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then
    echo "with-xvfb: Xvfb $display does not answer" >&2
    exit 1
fi

status=0
DISPLAY="$display" "$@" || status=$?
exit "$status"
