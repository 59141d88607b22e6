#!/usr/bin/env bash
# Runs the two standard VST3 validators on a built bundle, as hosts and users
# judge a plug-in by them:
#   - pluginval at strictness level 10, its editor tests included, under a
#     private X display, with HOME in a temporary folder (pluginval writes its
#     settings there, and the plug-in its per-user folder);
#   - Steinberg's VST3 validator with its extensive test set (-e).
#
#   scripts/run-validators.sh BUNDLE LOG_DIR
#
# The validators are not part of the project: they are taken from the folder
# named by $QUILLMARSH_VALIDATORS (CI sets it). When it is not set, the stage is
# skipped with one line saying so; when it is set but a validator is missing
# there, the stage fails. Either validator failing fails the stage; the failing
# checks are printed and the full logs kept in LOG_DIR (pluginval.log,
# vst3-validator.log).
set -euo pipefail

if [ "$#" -ne 2 ]; then
    echo "usage: $0 BUNDLE LOG_DIR" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bundle="$1"
log_dir="$2"

if [ -z "${QUILLMARSH_VALIDATORS:-}" ]; then
    echo "== Validation skipped: QUILLMARSH_VALIDATORS is not set (it names the folder holding pluginval and vst3-validator)"
    exit 0
fi

tools="$QUILLMARSH_VALIDATORS"
for tool in pluginval vst3-validator; do
    if [ ! -x "$tools/$tool" ]; then
        echo "validation: no executable $tool in QUILLMARSH_VALIDATORS=$tools" >&2
        exit 1
    fi
done

if [ ! -d "$bundle" ]; then
    echo "validation: no bundle at $bundle" >&2
    exit 1
fi

mkdir -p "$log_dir"
home="$(mktemp -d)"
trap 'rm -rf "$home"' EXIT

failed=0

# The failing checks in a log, one per line, or nothing.
pluginval_failures() { grep -F '!!!' "$1" || true; }

# Steinberg's validator names each test in brackets on a line of its own and
# reports a failing check as "ERROR: ..." inside it.
validator_failures() {
    awk '/^\[.*\]$/ && $0 != "[Succeeded]" && $0 !~ /Failed\]$/ { test = $0 }
         /ERROR:/ { print test " " $0 }' "$1"
}

# Runs one validator with its output in a log; prints its verdict, and on
# failure the failing checks (or the log's end when it names none).
#   validate NAME FAILURES_FUNCTION SUMMARY_PATTERN COMMAND...
validate() {
    local name="$1" failures="$2" summary_pattern="$3"
    shift 3
    local log="$log_dir/$name.log" status=0 start=$SECONDS
    echo "== $name"
    HOME="$home" "$@" >"$log" 2>&1 || status=$?
    grep -E "$summary_pattern" "$log" | tail -n 1 || true
    if [ "$status" -eq 0 ]; then
        echo "$name passed in $((SECONDS - start)) s"
        return
    fi
    failed=1
    echo "$name FAILED (exit status $status) after $((SECONDS - start)) s; full log: $log"
    local found
    found="$("$failures" "$log")"
    if [ -n "$found" ]; then
        printf '%s\n' "$found"
    else
        tail -n 20 "$log"
    fi
}

# A validator that hangs must fail the run, not block it: each gets a time limit
# far above its usual run of seconds.
limit=(timeout --kill-after=10 600)

validate pluginval pluginval_failures '^(SUCCESS|FAILURE)' \
    "$root/scripts/with-xvfb.sh" "${limit[@]}" "$tools/pluginval" --strictness-level 10 --validate "$bundle"

validate vst3-validator validator_failures 'Result:' \
    "${limit[@]}" "$tools/vst3-validator" -e "$bundle"

exit "$failed"
