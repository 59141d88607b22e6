#!/usr/bin/env bash
# Runs a test command again and again, to show that it passes every time, as
# a test of windows, focus or a host must: N runs in a row, stopping at the
# first failure (whose output it keeps and names). Not part of the test run.
#
#   scripts/repeat-test.sh [--busy] [--keep-going] N COMMAND [ARGS...]
#
#   --busy        keep every core busy (one spinning process per core, at
#                 normal priority) for as long as the runs last
#   --keep-going  run all N and count the failures instead of stopping
#
# Each run gets a new temporary HOME. Example, the window-manager program as
# CTest runs it:
#
#   scripts/repeat-test.sh --busy 10 scripts/with-xvfb.sh --window-manager openbox \
#       build/tests/tests/host/quillmarsh_window_manager_tests
#
# Prints one line per run (pass or FAIL, seconds) and a summary; exits 0 when
# every run passed.
set -euo pipefail

busy=0 keep_going=0
while [ "$#" -gt 0 ]; do
    case "$1" in
        --busy) busy=1; shift ;;
        --keep-going) keep_going=1; shift ;;
        *) break ;;
    esac
done
if [ "$#" -lt 2 ] || ! [[ "$1" =~ ^[1-9][0-9]*$ ]]; then
    echo "usage: $0 [--busy] [--keep-going] N COMMAND [ARGS...]" >&2
    exit 2
fi
runs="$1"
shift

work="$(mktemp -d "${TMPDIR:-/tmp}/repeat-test.XXXXXX")"
spinners=()
finish() {
    if [ "${#spinners[@]}" -gt 0 ]; then
        kill "${spinners[@]}" 2>/dev/null || true
        wait "${spinners[@]}" 2>/dev/null || true
    fi
}
trap finish EXIT

cores="$(nproc)"
if [ "$busy" -eq 1 ]; then
    for _ in $(seq 1 "$cores"); do
        (while :; do :; done) &
        spinners+=("$!")
    done
fi

echo "repeat-test: $runs runs of: $*"
echo "repeat-test: $cores cores, $([ "$busy" -eq 1 ] && echo "every one kept busy" || echo "none kept busy")"

passed=0 failed=0 in_a_row=0 longest=0 first_failure=""
for run in $(seq 1 "$runs"); do
    home="$work/home-$run"
    mkdir -p "$home"
    log="$work/run-$run.log"
    started="$(date +%s.%N)"
    status=0
    HOME="$home" "$@" >"$log" 2>&1 || status=$?
    seconds="$(awk -v a="$started" -v b="$(date +%s.%N)" 'BEGIN { printf "%.1f", b - a }')"
    rm -rf "$home"

    if [ "$status" -eq 0 ]; then
        passed=$((passed + 1))
        in_a_row=$((in_a_row + 1))
        [ "$in_a_row" -gt "$longest" ] && longest="$in_a_row"
        printf 'run %3d  pass  %6s s  load %s\n' "$run" "$seconds" "$(cut -d' ' -f1 /proc/loadavg)"
        rm -f "$log"
    else
        failed=$((failed + 1))
        in_a_row=0
        [ -z "$first_failure" ] && first_failure="$log"
        printf 'run %3d  FAIL  %6s s  load %s  (exit %d; output: %s)\n' "$run" "$seconds" \
            "$(cut -d' ' -f1 /proc/loadavg)" "$status" "$log"
        grep -E '^\[  FAILED  \]|Failure$|^Expected|^  Actual|^Value of' "$log" | head -n 20 || true
        [ "$keep_going" -eq 1 ] || break
    fi
done

echo "repeat-test: $passed passed, $failed failed, longest run of passes in a row: $longest"
if [ "$failed" -ne 0 ]; then
    echo "repeat-test: the output of the first failure is kept in $first_failure"
    exit 1
fi
rm -rf "$work"
