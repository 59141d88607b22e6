#!/usr/bin/env bash
# Checks, in Debian's Ardour 7.3 GUI under a window manager, a drag of the
# spectrum chart's high band marker while Ardour plays the "Band High Limit"
# lane in Touch mode with the transport rolling. Ardour leaves a parameter in
# Touch mode to the user only while a change gesture lasts, and plays the lane
# back the moment it ends: the drag must be one gesture, from its first move
# to the release, or every step is put back to the lane's value. The low limit,
# whose marker does not move, must not be written or touched. A by-hand check
# of a real host, not part of the test suite.
#
#   tests/ardour/band-marker-touch.sh [--shots DIR] [--keep] BUNDLE
#
#   BUNDLE      the Quillmarsh.vst3 to check
#   --shots DIR where to save the screenshots (default: a new temporary
#               folder); the script names it at the end
#   --keep      keep the work folder (temp HOME, session, logs) and say where
#
# Needs: scripts/install-packages.sh ardour
#
# What it does, from scratch each time (the set-up in ardour-gui.sh, as for
# hidden-drag-touch.sh): a private HOME, the bundle scanned by Ardour, a
# session with one stereo track "Track" with Quillmarsh on it (Dummy backend,
# silence), Ardour's window on a private Xvfb display with openbox, its
# Scripting window running parameter-probe.lua for each probe, and a trace of
# "Band High Limit" and "Band Low Limit" (value, touch state) and the
# transport every 100 ms (parameter-trace-hook.lua). Then, with xdotool: the
# automation of both band limits to Touch (Lua; nothing written on their lanes
# by hand, so outside a touch Ardour plays back the values they had, 20 Hz and
# 20 kHz, and a touch with the transport rolling writes the lane),
# open the plug-in window (double-click in the mixer strip), start the
# transport (Lua), press the high marker where it stands at 20 kHz (editor
# (1004,218)), drag it left in six steps of 50 px (about 13.9 kHz down to
# 2.2 kHz), each followed by 1 s with the button held still and a
# screenshot, hold 1 s, release, probe, wait 3 s, probe.
#
# Where the marker is during the drag is read from each step's screenshot
# (the columns of the marker's orange on a row of the chart's plot); where
# "Band High Limit" is, from the trace; whether "Band Low Limit" was touched,
# from the trace and from the points on its lane (a touch with the transport
# rolling writes some, however short it is). Files saved in the screenshots
# folder: NN-*.png, probes.txt (the probes), trace.txt (the trace).
#
# Prints a table per step and a summary. Exit status: 0 when every check
# passes (the touch lasts from the first step to the release and ends with
# it, the marker and the parameter stay where the pointer put them at every
# step, the low limit is never written or touched), 1 when a check fails, 2
# when something could not be measured.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=tests/ardour/ardour-gui.sh
. "$here/ardour-gui.sh"
check_name=band-marker-touch
usage_line="[--shots DIR] [--keep] [--clock-rate RATE] BUNDLE"
ardour_gui_arguments "$@"
ardour_gui_check "$@"
ardour_gui_prepare bmt "hi touch Band High Limit
lo touch Band Low Limit"
ardour_gui_start
[ "$(field setup hi_state)" = 2 ] && [ "$(field setup lo_state)" = 2 ] ||
    fail "the band limits' automation is not in Touch mode"

open_editor
probe before-roll >/dev/null

phase roll
probe roll >/dev/null
sleep 1
probe rolling >/dev/null
[ "$(field rolling rolling)" = true ] || fail "the transport does not roll"

# The chart's plot in the editor: 20 Hz to 20 kHz, logarithmically, from x 56
# to x 1004; the marker is pressed halfway down (y 218) and read on y 180.
plot_x=56 plot_w=948 press_y=218 read_y=180 marker_x=1004 step_px=50 steps=6
hz_at() { awk -v x="$1" -v x0="$plot_x" -v w="$plot_w" 'BEGIN { printf "%.0f", 20 * 1000 ^ ((x - x0) / w) }'; }
# A band limit's normalised value (range 20..20000 Hz, skew 0.25) in Hz.
limit_hz() { awk -v n="$1" 'BEGIN { if (n == "") print ""; else printf "%.0f", 20 + 19980 * n ^ 4 }'; }
# Where a marker shows in a screenshot, in Hz: the mean column of its colour
# (hi: 0xff7043, lo: 0x00e5ff) on the read row of the plot, or "none".
marker_hz() { # marker_hz PNG hi|lo
    convert "$1" -crop "$((plot_w + 1))x1+$((ex + plot_x))+$((ey + read_y))" +repage -depth 8 txt:- 2>/dev/null |
        awk -F'[ ,:()]+' -v which="$2" -v x0="$plot_x" -v w="$plot_w" '
            NR > 1 {
                r = $3; g = $4; b = $5
                if ((which == "hi" && r >= 200 && g >= 80 && g <= 150 && b <= 110) ||
                    (which == "lo" && r <= 80 && g >= 170 && b >= 190)) { sum += $1; n++ }
            }
            END { if (n == 0) print "none"; else printf "%.0f", 20 * 1000 ^ ((sum / n) / w) }'
}

# Press the high marker, drag it left in steps with the button held.
xdotool mousemove $((ex + marker_x)) $((ey + press_y))
sleep 0.5
phase pressed
xdotool mousedown 1
sleep 0.5
# Each step's phase begins 0.5 s after the move, so that the trace's lines of
# a step show what became of it, not the move itself.
for i in $(seq 1 "$steps"); do
    phase "moving-$i"
    xdotool mousemove $((ex + marker_x - step_px * i)) $((ey + press_y))
    sleep 0.5
    phase "step-$i"
    sleep 0.5
    shot "step-$i"
done
phase held
sleep 1
shot "held"
phase released
xdotool mouseup 1
sleep 1
shot "released"
probe after-release >/dev/null
phase later
sleep 3
probe later >/dev/null
phase end
sleep 0.3
keep_records

# --- summary -----------------------------------------------------------------
trace="$work/trace.txt"
# The values of a trace key in the lines of a phase, in order, without repeats.
trace_values() { # trace_values PHASE KEY
    awk -v p="phase=$1" -v k="$2" '$2 == p { for (i = 3; i <= NF; i++) { split($i, kv, "="); if (kv[1] == k && kv[2] != last) { printf "%s%s", sep, kv[2]; sep = " "; last = kv[2] } } }' "$trace"
}
last_value() { trace_values "$1" "$2" | awk '{ print $NF }'; }

echo
echo "bundle: $bundle"
echo "transport rolling: $(field rolling rolling) (from before the press); automation: Band High Limit $(field setup hi_state), Band Low Limit $(field setup lo_state) (2 = Touch, 0 = Off)"
echo
printf '%-8s %9s %10s %-26s %-22s %s\n' step pointer marker "Band High Limit (Hz)" "touching (hi)" "touching (lo)"
for i in $(seq 1 "$steps"); do
    hz_values=""
    for n in $(trace_values "step-$i" hi); do hz_values="$hz_values $(limit_hz "$n")"; done
    printf '%-8s %9s %10s %-26s %-22s %s\n' "step-$i" "$(hz_at $((marker_x - step_px * i)))" \
        "$(marker_hz "$shots/$(ls "$shots" | grep -- "-step-$i.png$")" hi)" "${hz_values# }" \
        "$(trace_values "step-$i" hi_touching)" "$(trace_values "step-$i" lo_touching)"
done
printf '%-8s %9s %10s %-26s %-22s %s\n' held "$(hz_at $((marker_x - step_px * steps)))" \
    "$(marker_hz "$shots/$(ls "$shots" | grep -- "-held.png$")" hi)" "$(limit_hz "$(last_value held hi)")" \
    "$(trace_values held hi_touching)" "$(trace_values held lo_touching)"
echo
for label in before-roll rolling after-release later; do
    printf '%-14s hi %6s Hz touching=%-5s lane points=%-4s lo %6s Hz touching=%-5s lane points=%s\n' "$label" \
        "$(limit_hz "$(field "$label" hi_norm)")" "$(field "$label" hi_touching)" "$(field "$label" hi_events)" \
        "$(limit_hz "$(field "$label" lo_norm)")" "$(field "$label" lo_touching)" "$(field "$label" lo_events)"
done
echo
echo "trace (every 100 ms, a line on each change; phase: the script's step):"
sed 's/^/    /' "$trace" 2>/dev/null || echo "    (no trace)"
echo "screenshots: $shots"

# --- checks ------------------------------------------------------------------
within() { # within A B FRACTION: |A - B| <= FRACTION * B
    awk -v a="$1" -v b="$2" -v f="$3" 'BEGIN { exit !(a != "" && a != "none" && (a - b) ^ 2 <= (f * b) ^ 2) }'
}
every_step() { # every_step COMMAND...: the command holds for each step i (as $i)
    local i
    for i in $(seq 1 "$steps"); do "$@" "$i" || return 1; done
}
touch_held() { [ "$(trace_values "step-$1" hi_touching)" = true ]; }
marker_at_pointer() {
    within "$(marker_hz "$shots/$(ls "$shots" | grep -- "-step-$1.png$")" hi)" "$(hz_at $((marker_x - step_px * $1)))" 0.05
}
limit_at_pointer() {
    local n
    for n in $(trace_values "step-$1" hi); do :; done
    within "$(limit_hz "$n")" "$(hz_at $((marker_x - step_px * $1)))" 0.05
}
rolled() { [ "$(trace_values "step-$1" rolling)" = true ]; }
low_untouched() {
    ! grep -q 'lo_touching=true' "$trace" &&
        [ "$(field after-release lo_events)" = "$(field before-roll lo_events)" ] &&
        [ "$(field after-release lo_norm)" = "$(field before-roll lo_norm)" ]
}
echo
check "the transport rolled through the drag" every_step rolled
check "Band High Limit was touched, without a break, from the first step to the release" \
    sh -c '[ "$1" = true ] && [ "$2" = true ]' _ "$(every_step touch_held && echo true)" "$(trace_values held hi_touching)"
check "the touch ended with the release" [ "$(field after-release hi_touching)" = false ]
check "the marker stood where the pointer put it at every step (screenshots, within 5 %)" every_step marker_at_pointer
check "Band High Limit stood where the pointer put it at every step (trace, within 5 %)" every_step limit_at_pointer
check "Band Low Limit was neither touched nor written (trace, its lane, its value)" low_untouched
exit "$failed"
