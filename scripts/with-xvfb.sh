#!/usr/bin/env bash
# Runs a command with DISPLAY pointing at a private Xvfb server that lives for
# the whole command. -noreset keeps the server up between clients (by default
# it resets when its last client leaves, and a test that connects at that
# moment gets no display); the screen is 24-bit, as a desktop is.
#   scripts/with-xvfb.sh [--window-manager PROGRAM] [--clock-rate RATE] COMMAND [ARGS...]
# --window-manager runs a window manager (openbox, say) on the display for the
# whole command, as a desktop does, and waits until it manages the screen: some
# faults of windows and the mouse show only under one.
# --clock-rate runs the X server's clock at RATE times real time (0.02: one of
# its milliseconds lasts 50 real ones), through Debian's libfaketime. The X
# server stamps every event and every focus change with that clock, so with a
# slow one each client's answer to an event falls within the event's
# millisecond, as it does on a fast machine: races between the time stamps of
# clients show every time instead of now and then.
set -euo pipefail

usage() {
    echo "usage: $0 [--window-manager PROGRAM] [--clock-rate RATE] COMMAND [ARGS...]" >&2
    exit 2
}
window_manager=""
clock_rate=""
while [ "$#" -gt 0 ]; do
    case "$1" in
        --window-manager) [ "$#" -ge 3 ] || usage; window_manager="$2"; shift 2 ;;
        --clock-rate)
            [ "$#" -ge 3 ] && [[ "$2" =~ ^[0-9]*\.?[0-9]+$ ]] || usage
            clock_rate="$2"
            shift 2
            ;;
        *) break ;;
    esac
done
[ "$#" -ge 1 ] || usage

server_environment=()
if [ -n "$clock_rate" ]; then
    faketime_library=""
    for candidate in /usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1 /usr/lib/faketime/libfaketime.so.1; do
        if [ -f "$candidate" ]; then
            faketime_library="$candidate"
            break
        fi
    done
    if [ -z "$faketime_library" ]; then
        echo "with-xvfb: --clock-rate needs libfaketime (apt-get install faketime)" >&2
        exit 1
    fi
    # The clock starts at the real time and runs at the rate given; timeouts the
    # server waits for run on its clock too.
    server_environment=(LD_PRELOAD="$faketime_library" FAKETIME="+0 x$clock_rate")
fi

# Xvfb takes the first free display number itself and writes it, once it takes
# connections, to the file given by -displayfd: choosing a number here first and
# starting the server on it afterwards let two runs started together (CTest runs
# tests side by side) pick the same number, and the second ran on the first's
# server until that one went away.
number_file="$(mktemp "${TMPDIR:-/tmp}/with-xvfb.XXXXXX")"
env "${server_environment[@]}" Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1920x1080x24 \
    3>"$number_file" >/dev/null 2>&1 &
server=$!
manager=""
stop() {
    if [ -n "$manager" ]; then
        kill "$manager" 2>/dev/null || true
        wait "$manager" 2>/dev/null || true
    fi
    kill "$server" 2>/dev/null || true
    wait "$server" 2>/dev/null || true
    rm -f "$number_file"
}
trap stop EXIT

display=""
for _ in $(seq 1 300); do
    if grep -qx '[0-9][0-9]*' "$number_file" 2>/dev/null; then
        display=":$(head -n 1 "$number_file")"
        break
    fi
    if ! kill -0 "$server" 2>/dev/null; then
        echo "with-xvfb: Xvfb did not start" >&2
        exit 1
    fi
    sleep 0.1
done
if [ -z "$display" ] || ! DISPLAY="$display" xdpyinfo >/dev/null 2>&1; then
    echo "with-xvfb: Xvfb does not answer" >&2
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
