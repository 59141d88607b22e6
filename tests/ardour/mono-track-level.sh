#!/usr/bin/env bash
# Measures, in Ardour 7.3 as Debian 12 ships it, a track's output level with
# Quillmarsh on it against the same track without it: a mono and a stereo
# track at Ardour's defaults (strict I/O), with Debian's ZaMaximX2 (a stereo
# VST3 that refuses mono) in the same slot as the control. A by-hand check of a
# real host, not part of the test suite.
#
#   tests/ardour/mono-track-level.sh [--seconds N] [--keep] BUNDLE
#
#   BUNDLE       the Quillmarsh.vst3 to measure
#   --seconds N  length of the recorded take, at least 2 (default 3)
#   --keep       keep the work folder (sessions, recordings, logs) and say where
#
# Needs: scripts/install-packages.sh ardour
#
# Ardour runs headless (ardour7-lua, the Dummy backend; under a private X
# display, as the plug-in would find on a desktop) with HOME in a fresh
# temporary folder, so its settings, its plug-in cache and the plug-in's
# per-user folder are private to the run; the bundle is copied to that HOME's
# ~/.vst3 and scanned with Ardour's own scanner, as its plug-in manager does.
# The Lua script records the Dummy backend's 1 kHz tone (-18 dBFS) on both
# tracks; then, once per case (no plug-in, Quillmarsh, ZaMaximX2, and
# Quillmarsh again after saving and reopening the session), it plays the takes
# while recording each track's output ports on a track of its own and reading
# the track's meter; sox measures the takes and the recorded outputs. A mono
# track's two outputs come from its panner, whose default law is -3 dB in the
# centre. (Not Ardour's renders: 7.3 corrupts its heap in a render now and
# then, see the Lua script.)
#
# Exit status: 0 when every check passes (Quillmarsh plays on the mono track),
# 1 when a check fails, 2 when nothing could be measured.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"

usage() {
    echo "usage: $0 [--seconds N] [--keep] BUNDLE   (BUNDLE: the Quillmarsh.vst3 to measure)" >&2
    exit 2
}

seconds=3
keep=0
bundle=""
while [ "$#" -gt 0 ]; do
    case "$1" in
        --seconds) [ "$#" -ge 2 ] || usage; seconds="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        -h|--help) usage ;;
        -*) usage ;;
        *) [ -z "$bundle" ] || usage; bundle="$1"; shift ;;
    esac
done
[ -n "$bundle" ] || usage
[[ "$seconds" =~ ^[0-9]+$ ]] && [ "$seconds" -ge 2 ] || usage

fail_to_measure() {
    echo "mono-track-level: $*" >&2
    exit 2
}

[ -d "$bundle" ] || fail_to_measure "no bundle at $bundle"
bundle="$(cd "$bundle" && pwd)"
[ -f "$bundle/Contents/x86_64-linux/Quillmarsh.so" ] ||
    fail_to_measure "$bundle holds no Contents/x86_64-linux/Quillmarsh.so"

scanner=/usr/lib/ardour7/ardour-vst3-scanner
control=/usr/lib/vst3/ZaMaximX2.vst3
for tool in ardour7-lua sox Xvfb; do
    command -v "$tool" >/dev/null ||
        fail_to_measure "$tool is missing: run scripts/install-packages.sh ardour"
done
[ -x "$scanner" ] || fail_to_measure "$scanner is missing: run scripts/install-packages.sh ardour"
[ -d "$control" ] || fail_to_measure "$control is missing: run scripts/install-packages.sh ardour"

work="$(mktemp -d "${TMPDIR:-/tmp}/quillmarsh-ardour.XXXXXX")"
if [ "$keep" -eq 1 ]; then
    trap 'echo "work folder kept: $work" >&2' EXIT
else
    trap 'rm -rf "$work"' EXIT
fi

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME/.vst3"
cp -a "$bundle" "$HOME/.vst3/Quillmarsh.vst3"
module="$HOME/.vst3/Quillmarsh.vst3/Contents/x86_64-linux/Quillmarsh.so"

# Ardour's plug-in manager scans each VST3 bundle with this program, out of
# process; ardour7-lua then takes the plug-ins from the cache it writes.
if ! LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$HOME/.vst3/Quillmarsh.vst3" "$control" \
        >"$work/scan.log" 2>&1 ||
    ! grep -q "Found Plugin: Quillmarsh" "$work/scan.log" ||
    ! grep -q "Found Plugin: ZaMaximX2" "$work/scan.log"; then
    cat "$work/scan.log" >&2
    fail_to_measure "Ardour's VST3 scanner did not find both plug-ins (log above)"
fi

# One step of the Lua script in ardour7-lua, its output kept in LOG; the "@@"
# lines it prints are its results.
ardour_step() {
    local log="$1"
    shift
    if ! (cd "$work" && timeout 300 "$root/scripts/with-xvfb.sh" \
            ardour7-lua "$here/mono-track-level.lua" "$@") >"$log" 2>&1; then
        grep -v '^@@ ' "$log" | tail -n 30 >&2
        fail_to_measure "Ardour's step '$*' failed (log above; --keep keeps $work)"
    fi
    grep '^@@ ' "$log" | cut -c4- || true
}

# Each case runs in its own copy of the recorded session. The copies keep the
# folder's name, which is the session's.
session_name=mono-track-level
copy_session() {
    mkdir -p "$2"
    cp -a "$1" "$2/"
    echo "$2/$session_name"
}

# Peak and RMS in dBFS of a mono WAV file, leaving out its first SKIP seconds.
levels() {
    sox "$1" -n trim "${2:-0}" stats 2>&1 | awk '
        $1 == "Pk" && $2 == "lev" { peak = $4 }
        $1 == "RMS" && $2 == "lev" { rms = $4 }
        END { if (peak == "" || rms == "") exit 1; print peak, rms }'
}

# Plays the takes of a copy of SESSION with PLUGIN (if given) on both tracks,
# recording their outputs, and prints per track one line:
#   CASE TRACK PORTS METER_PEAK LEFT_PEAK LEFT_RMS RIGHT_PEAK RIGHT_RMS
# The first quarter second of a recorded output is left out: the plug-ins'
# start and the capture's latency.
capture() {
    local case="$1" session="$2" plugin="${3:-}"
    local run="$work/$case" results track ports meter files left right
    results="$(ardour_step "$run.log" capture "$(copy_session "$session" "$run")" ${plugin:+"$plugin"})"
    for track in mono stereo; do
        ports="$(awk -v t="$track" '$1 == "plugin" && $2 == t { printf "%s%sin/%sout", sep, $4, $5; sep = "," }
                                    END { if (!sep) print "-" }' <<<"$results")"
        meter="$(awk -v t="$track" '$1 == "meter" && $2 == t { print $3 }' <<<"$results")"
        read -r -a files < <(awk -v t="$track" '$1 == "output" && $2 == t { $1 = $2 = ""; print }' <<<"$results")
        [ -n "$meter" ] && [ "${#files[@]}" -eq 2 ] ||
            fail_to_measure "Ardour gave no meter reading or no stereo output for $case on the $track track"
        left="$(levels "${files[0]}" 0.25)" && right="$(levels "${files[1]}" 0.25)" ||
            fail_to_measure "sox could not measure the $track track's output for $case"
        echo "$case $track $ports $meter $left $right"
    done
}

echo "Ardour 7.3 (ardour7-lua, Dummy backend) measuring $bundle ..."
take="$work/take/$session_name"
takes="$(ardour_step "$work/record.log" record "$take" "$seconds" "$module")"
reopened="$(copy_session "$take" "$work/reopened")"
ardour_step "$work/insert.log" insert "$reopened" Quillmarsh >/dev/null

: >"$work/results"
capture none "$take" >>"$work/results"
capture Quillmarsh "$take" Quillmarsh >>"$work/results"
capture ZaMaximX2 "$take" ZaMaximX2 >>"$work/results"
capture Quillmarsh-reopened "$reopened" >>"$work/results"

# The tone as recorded on the tracks: every take channel carries the same.
input_peak=""
for file in $(awk '$1 == "take" { $1 = $2 = ""; print }' <<<"$takes"); do
    read -r peak rms < <(levels "$file") || fail_to_measure "sox could not measure the take $file"
    [ -z "$input_peak" ] || [ "$peak $rms" = "$input_peak $input_rms" ] ||
        fail_to_measure "the takes differ ($input_peak/$input_rms, $peak/$rms dBFS): the inputs are not one tone"
    input_peak="$peak" input_rms="$rms"
done
[ -n "$input_peak" ] || fail_to_measure "Ardour named no recorded take"

# dB comparisons; -inf is below everything.
db_at_least() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a !~ /inf/ && a + 0 >= b + 0) }'; }
db_near() { awk -v a="$1" -v b="$2" -v tol="$3" 'BEGIN { d = a - b; exit !(a !~ /inf/ && b !~ /inf/ && d <= tol && -d <= tol) }'; }
db_sum() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a + b }'; }

# A track plays when its output reaches -60 dBFS: the tone is at -18, and no
# default setting of a compressor takes 40 dB off it.
audible=-60
pan_law=-3.01

echo
echo "Input: the Dummy backend's 1 kHz tone recorded on each track: peak $input_peak dBFS, RMS $input_rms dBFS."
echo "Output: each track's output ports recorded while the takes play (a mono track's output"
echo "comes from its panner: $pan_law dB in the centre); the track meter reads before the panner."
echo
format='%-7s %-20s %-10s %12s %18s %18s\n'
printf "$format" track plug-in "insert I/O" "track meter" "out L pk / RMS" "out R pk / RMS"
declare -A meter out_l out_r
while read -r case track ports meter_peak left_peak left_rms right_peak right_rms; do
    meter[$case/$track]="$meter_peak"
    out_l[$case/$track]="$left_peak"
    out_r[$case/$track]="$right_peak"
    printf "$format" "$track" "$case" "$ports" "$meter_peak" "$left_peak / $left_rms" "$right_peak / $right_rms"
done < <(sort -k2,2 -s "$work/results")
echo

failures=0
check() {
    local what="$1"
    shift
    if "$@"; then
        echo "ok      $what"
    else
        echo "FAILED  $what"
        failures=$((failures + 1))
    fi
}
plays() {
    db_at_least "${out_l[$1]}" "$audible" && db_at_least "${out_r[$1]}" "$audible"
}
output_peaks_near() {
    db_near "${out_l[$1]}" "$2" 0.1 && db_near "${out_r[$1]}" "$2" 0.1
}

check "the input is one sine (peak 3.01 dB above RMS)" db_near "$input_peak" "$(db_sum "$input_rms" 3.01)" 0.05
check "without a plug-in the mono track's meter shows its input" db_near "${meter[none/mono]}" "$input_peak" 0.1
check "without a plug-in the stereo track's meter shows its input" db_near "${meter[none/stereo]}" "$input_peak" 0.1
check "without a plug-in the mono track puts out its input through the pan law" \
    output_peaks_near none/mono "$(db_sum "$input_peak" "$pan_law")"
check "without a plug-in the stereo track puts out its input" output_peaks_near none/stereo "$input_peak"
check "ZaMaximX2 (refuses mono) plays on the mono track" plays ZaMaximX2/mono
check "ZaMaximX2 plays on the stereo track" plays ZaMaximX2/stereo
check "Quillmarsh plays on the stereo track" plays Quillmarsh/stereo
check "Quillmarsh plays on the stereo track after reopening the session" plays Quillmarsh-reopened/stereo
check "Quillmarsh plays on the mono track" plays Quillmarsh/mono
check "Quillmarsh plays on the mono track after reopening the session" plays Quillmarsh-reopened/mono
# Each channel of the stereo track carries the tone the mono track carries, so
# the plug-in's defaults give both tracks one level.
check "Quillmarsh gives the mono track the level of each stereo channel" \
    db_near "${meter[Quillmarsh/mono]}" "${meter[Quillmarsh/stereo]}" 0.2
check "... also after reopening the session" \
    db_near "${meter[Quillmarsh-reopened/mono]}" "${meter[Quillmarsh-reopened/stereo]}" 0.2

echo
if [ "$failures" -eq 0 ]; then
    echo "All checks passed."
    exit 0
fi
echo "$failures check(s) failed."
exit 1
