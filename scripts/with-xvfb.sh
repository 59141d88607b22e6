#!/usr/bin/env bash
# Runs a command with DISPLAY pointing at a private Xvfb server that lives for
# the whole command. -noreset keeps the server up between clients (by default
# it resets when its last client leaves, and a test that connects at that
# moment gets no display); the screen is 24-bit, as a desktop is.
#   scripts/with-xvfb.sh [--window-manager PROGRAM] COMMAND [ARGS...]
# --window-manager runs a window manager (openbox, say) on the display for the
# whole command, as a desktop does, and waits until it manages the screen: some
# faults of windows and the mouse show only under one.
set -euo pipefail

window_manager=""
if [ "${1:-}" = "--window-manager" ]; then
    if [ "$#" -lt 3 ]; then
        echo "usage: $0 [--window-manager PROGRAM] COMMAND [ARGS...]" >&2
        exit 2
    fi
    window_manager="$2"
    shift 2
fi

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
manager=""
stop() {
    if [ -n "$manager" ]; then
        kill "$manager" 2>/dev/null || true
        wait "$manager" 2>/dev/null || true
    fi
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
}
trap stop EXIT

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

if [ -n "$window_manager" ]; then
    DISPLAY="$display" "$window_manager" >/dev/null 2>&1 &
    manager=$!
    # A manager that follows the desktop conventions names its check window on
    # the root window once it manages the screen.
    managing=0
    for _ in $(seq 1 100); do
        if DISPLAY="$display" xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; then
            managing=1
            break
        fi
        if ! kill -0 "$manager" 2>/dev/null; then
            break
        fi
        sleep 0.1
    done
    if [ "$managing" -ne 1 ]; then
        echo "with-xvfb: $window_manager does not manage $display" >&2
        exit 1
    fi
fi

status=0
DISPLAY="$display" "$@" || status=$?
exit "$status"
