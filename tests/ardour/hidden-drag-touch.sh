#!/usr/bin/env bash
# Checks, in Debian's Ardour 7.3 GUI under a window manager, a knob held while
# the user closes the plug-in's window. Ardour hides (does not delete) a
# plug-in's window when the user closes it; the X server then ends the pointer
# grab, and the release of the button goes to another window. The plug-in must
# still end the drag: Ardour leaves the touch state of a parameter in Touch
# mode when its change gesture ends, and the first click in the reopened window
# must act as a click. A by-hand check of a real host, not part of the test
# suite.
#
#   tests/ardour/hidden-drag-touch.sh [--shots DIR] [--keep] [--drag PX] BUNDLE
#
#   BUNDLE      the Quillmarsh.vst3 to check
#   --shots DIR where to save the screenshots (default: a new temporary
#               folder); the script names it at the end
#   --keep      keep the work folder (temp HOME, session, logs) and say where
#   --drag PX   how far to drag the THRESHOLD knob upwards (default 30 px,
#               which moves it from -15.0 to -7.8 dB)
#
# Needs: scripts/install-packages.sh ardour
#
# What it does, from scratch each time (the set-up in ardour-gui.sh): a
# private HOME, the bundle scanned by Ardour, a session with one stereo track
# "Track" with Quillmarsh on it (Dummy backend), Ardour's window on a private
# Xvfb display with openbox, its Scripting window running
# parameter-probe.lua for each probe (it reads the threshold, its touch state
# and automation mode, the bypass parameter and the insert's active state
# from Ardour and appends them to a results file), and a passive trace of the
# same every 100 ms (parameter-trace-hook.lua), so the state while the button
# is held is seen too. Then
#  - the sequence, with xdotool: set the threshold's automation to Touch
#    (Lua), double-click Quillmarsh in the mixer strip, press the THRESHOLD
#    knob (editor (70,520)), drag up, close the plug-in window with the button
#    still held (wmctrl -i -c: the window manager's close, WM_DELETE_WINDOW),
#    wait until the window is unmapped, release, probe, wait 5 s, probe,
#    reopen by double-clicking the processor again, probe, move the pointer
#    onto BYPASS (editor (768,40)) without clicking, probe, click BYPASS once,
#    probe, click it a second time, probe. The transport stays stopped
#    throughout.
#
# Files saved in the screenshots folder: NN-*.png, probes.txt (the probes),
# trace.txt (the trace).
#
# Prints the probes and a summary. Exit status: 0 when every check passes
# (the touch ends with the release, the first click switches bypass, the
# threshold keeps the drag's value), 1 when a check fails, 2 when something
# could not be measured.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=tests/ardour/ardour-gui.sh
. "$here/ardour-gui.sh"
check_name=hidden-drag-touch
usage_line="[--shots DIR] [--keep] [--drag PX] [--clock-rate RATE] BUNDLE"
drag=30
script_option() { [ "$1" = --drag ] && [[ "$2" =~ ^[0-9]+$ ]] && [ "$2" -ge 3 ] && drag="$2"; }
ardour_gui_arguments "$@"
ardour_gui_check "$@"
ardour_gui_prepare hdt "thr touch Threshold
byp - Bypass"
ardour_gui_start
[ "$(field setup thr_state)" = 2 ] || fail "the threshold's automation is not in Touch mode"

open_editor
probe before-drag

# THRESHOLD knob, BYPASS button (editor coordinates).
knob_x=70 knob_y=520 bypass_x=768 bypass_y=40

# Press on the knob, drag up, close the window while the button is held.
xdotool mousemove $((ex + knob_x)) $((ey + knob_y))
sleep 0.5
phase pressed
xdotool mousedown 1
sleep 0.3
phase dragging
steps=$((drag / 3))
for i in $(seq 1 "$steps"); do
    xdotool mousemove $((ex + knob_x)) $((ey + knob_y - 3 * i))
    sleep 0.05
done
phase held
sleep 0.5
shot "dragging-button-held"
phase closing
wmctrl -i -c "$plug_win"
for _ in $(seq 1 50); do viewable "$plug_win" || break; sleep 0.1; done
closed=yes
viewable "$plug_win" && closed=no
phase closed-held
sleep 0.5
xdotool mouseup 1
phase released
sleep 1
shot "closed-and-released"
[ "$closed" = yes ] || fail "wmctrl -c did not close the plug-in window while the button was held"
probe after-release
phase hidden
sleep 5
probe hidden-5s
phase reopening

# Reopen, then click BYPASS once, then a second time.
plug_win2="$(open_plugin_window)" || fail "double-clicking Quillmarsh did not reopen the plug-in window"
sleep 2
read -r ex ey ew eh < <(editor_origin "$plug_win2")
shot "reopened"
phase reopened
probe reopened
# The pointer onto BYPASS first, without a click: probe (the probe's click in
# the Scripting window takes the pointer away), then back and click.
phase hover
xdotool mousemove $((ex + bypass_x)) $((ey + bypass_y))
sleep 1
shot "pointer-on-bypass"
probe pointer-on-bypass
xdotool mousemove $((ex + bypass_x)) $((ey + bypass_y))
sleep 0.5
phase click1
xdotool click 1
sleep 1.5
shot "after-first-bypass-click"
probe first-click
xdotool mousemove $((ex + bypass_x + 2)) $((ey + bypass_y))
sleep 0.5
phase click2
xdotool click 1
sleep 1.5
shot "after-second-bypass-click"
probe second-click
phase end
sleep 0.5
keep_records

# --- summary -----------------------------------------------------------------
echo
echo "bundle: $bundle"
echo "plug-in window closed with the button held by: wmctrl -i -c (window manager close, openbox); reopened: $([ "$plug_win2" = "$plug_win" ] && echo "same X window (hidden, not deleted)" || echo "a new X window")"
echo "transport: stopped throughout; threshold automation: Touch"
printf '%-17s %9s %9s %9s %7s %9s\n' probe thr_norm thr_dB touching bypass active
for label in before-drag after-release hidden-5s reopened pointer-on-bypass first-click second-click; do
    printf '%-17s %9s %9s %9s %7s %9s\n' "$label" "$(field "$label" thr_norm)" "$(thr_db "$label")" \
        "$(field "$label" thr_touching)" "$(field "$label" byp_norm)" "$(field "$label" insert_active)"
done
echo
echo "touch trace (every 100 ms, a line on each change; phase: the script's step):"
sed 's/^/    /' "$work/trace.txt" 2>/dev/null || echo "    (no trace)"
# Touch seen in the trace while the button was held in the open window.
held_touch="$(awk '$2 ~ /^phase=(pressed|dragging|held)$/ && / thr_touching=true/ { t = 1 }
                   $2 ~ /^phase=(pressed|dragging|held)$/ { seen = 1 }
                   END { print (seen ? (t ? "true" : "false") : "not sampled") }' "$work/trace.txt" 2>/dev/null)"
echo
echo "(0) touch state while the button was held, before the close (trace): $held_touch"
echo "(1) touch state after release, window hidden: $(field after-release thr_touching) (after 5 s: $(field hidden-5s thr_touching); after reopening, before the click: $(field reopened thr_touching))"
echo "    pointer moved onto BYPASS, no click yet: threshold $(thr_db reopened) -> $(thr_db pointer-on-bypass) dB, touching: $(field pointer-on-bypass thr_touching)"
echo "(2) first click on BYPASS: bypass=$(field first-click byp_norm) (insert active: $(field first-click insert_active)), threshold $(thr_db pointer-on-bypass) -> $(thr_db first-click) dB, touching after it: $(field first-click thr_touching)"
echo "(3) threshold: before drag $(thr_db before-drag) dB, after drag $(thr_db after-release) dB, after first click $(thr_db first-click) dB"
echo "    (second click: bypass=$(field second-click byp_norm), threshold $(thr_db second-click) dB)"
echo "screenshots: $shots"

# --- checks ------------------------------------------------------------------
echo
check "the touch on threshold ended with the release, while the window was hidden" \
    [ "$(field after-release thr_touching)" = false ]
check "the first click on BYPASS switched bypass" \
    awk -v b="$(field first-click byp_norm)" 'BEGIN { exit !(b > 0.5) }'
check "threshold kept the drag's value through the reopening and the click" \
    [ "$(field first-click thr_norm)" = "$(field after-release thr_norm)" ]
check "the drag moved threshold" \
    [ "$(field after-release thr_norm)" != "$(field before-drag thr_norm)" ]
exit "$failed"
