#!/usr/bin/env bash
# Runs the by-hand typing check in Ardour (typing-after-clicks.sh) several
# times in a row, each run a fresh Ardour on a fresh private display, and adds
# up what the runs took: the value-box rounds, the save dialog, the file
# chooser and the mixer click.
#
#   tests/ardour/typing-after-clicks-runs.sh [--runs N] [--out DIR] [OPTIONS] BUNDLE
#
#   --runs N    how many runs (default 3)
#   --out DIR   where each run's output (run-K.log) and screenshots
#               (run-K-shots/) go (default: a new temporary folder)
#   OPTIONS     passed on to each run: --hold MS, --rounds N, --dialogs N,
#               --clock-rate RATE, --keep
#
# Prints each run's summary lines and exit status, then the totals, e.g.
#   total: value box: 27/27 (per run: 9/9 9/9 9/9)
# Exit status: 0 when every run took everything typed, 1 when a run found
# something typed that did not arrive, 2 when a run could not measure.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
usage() {
    echo "usage: $0 [--runs N] [--out DIR] [--hold MS] [--rounds N] [--dialogs N] [--clock-rate RATE] [--keep] BUNDLE" >&2
    exit 2
}
runs=3 out="" pass=() bundle=""
while [ "$#" -gt 0 ]; do
    case "$1" in
        --runs) [ "$#" -ge 2 ] && [[ "$2" =~ ^[1-9][0-9]*$ ]] || usage; runs="$2"; shift 2 ;;
        --out) [ "$#" -ge 2 ] || usage; out="$2"; shift 2 ;;
        --hold|--rounds|--dialogs|--clock-rate) [ "$#" -ge 2 ] || usage; pass+=("$1" "$2"); shift 2 ;;
        --keep) pass+=("$1"); shift ;;
        -*) usage ;;
        *) [ -z "$bundle" ] || usage; bundle="$1"; shift ;;
    esac
done
[ -n "$bundle" ] || usage
[ -n "$out" ] || out="$(mktemp -d "${TMPDIR:-/tmp}/typing-after-clicks-runs.XXXXXX")"
mkdir -p "$out"
out="$(cd "$out" && pwd)"

declare -A took=() of=() per_run=()
items=("value box" "save dialog" "file chooser" "mixer click")
worst=0
for k in $(seq 1 "$runs"); do
    status=0
    "$here/typing-after-clicks.sh" --shots "$out/run-$k-shots" "${pass[@]}" "$bundle" >"$out/run-$k.log" 2>&1 || status=$?
    echo "run $k: exit status $status (log: $out/run-$k.log)"
    grep '^summary: ' "$out/run-$k.log" | sed 's/^/    /' || echo "    (no summary; the end of its log:)"
    grep -q '^summary: ' "$out/run-$k.log" || tail -n 5 "$out/run-$k.log" | sed 's/^/        /'
    for item in "${items[@]}"; do
        count="$(awk -v item="summary: $item: " 'index($0, item) == 1 { split(substr($0, length(item) + 1), a, " "); print a[1] }' "$out/run-$k.log")"
        [[ "$count" =~ ^[0-9]+/[0-9]+$ ]] || count="-"
        per_run[$item]="${per_run[$item]:-}${per_run[$item]:+ }$count"
        if [ "$count" != "-" ]; then
            took[$item]=$((${took[$item]:-0} + ${count%/*}))
            of[$item]=$((${of[$item]:-0} + ${count#*/}))
        fi
    done
    if [ "$status" -eq 2 ] || { [ "$status" -ne 0 ] && [ "$status" -ne 1 ]; }; then
        worst=2
    elif [ "$status" -eq 1 ] && [ "$worst" -eq 0 ]; then
        worst=1
    fi
done

echo
echo "bundle: $bundle; runs: $runs${pass[*]:+; options: ${pass[*]}}; output: $out"
for item in "${items[@]}"; do
    echo "total: $item: ${took[$item]:-0}/${of[$item]:-0} (per run: ${per_run[$item]})"
done
exit "$worst"
