#!/usr/bin/env bash
# Checks, in Debian's Ardour 7.3 GUI under a window manager, that typing
# reaches the plug-in's window after clicks whose press and release come back
# to back (xdotool's click; also automation, remote-desktop and assistive
# tools, touchpad taps): a value typed into THRESHOLD's value box after a click
# on the background and after one on a knob, the name typed into the save
# dialog, and the name typed into the file chooser's "file:" box. A by-hand
# check of a real host, not part of the test suite.
#
#   tests/ardour/typing-after-clicks.sh [--shots DIR] [--keep] [--hold MS] BUNDLE
#
#   BUNDLE      the Quillmarsh.vst3 to check
#   --shots DIR where to save the screenshots (default: a new temporary
#               folder); the script names it at the end
#   --keep      keep the work folder (temp HOME, session, logs) and say where
#   --hold MS   hold each click's button MS milliseconds (xdotool mousedown,
#               sleep, mouseup) instead of xdotool's click (default 0: click)
#
# Needs: scripts/install-packages.sh ardour. Without zenity and kdialog (as
# that group installs) the export's file chooser is JUCE's own.
#
# What it does: the private HOME, session (one stereo track "Track" with
# Quillmarsh), display (Xvfb with openbox) and Ardour GUI of
# hidden-drag-touch.sh (tests/ardour/ardour-gui.sh), the threshold read through
# parameter-probe.lua in Ardour's Scripting window. Then, with xdotool,
# in the plug-in's window (editor coordinates):
#  1. click the background (792,600), click THRESHOLD's value box (70,550),
#     type -20, Return; probe;
#  2. click the THRESHOLD knob (70,526), click the value box, type -30,
#     Return; probe;
#  3. click the preset display (470,40), click the menu's "Save Current
#     Settings as New Preset..." (430,121), type "typed-name" into the "Save
#     User Preset" dialog, Return; the preset's file must appear;
#  4. click the preset display, click "Export Configuration File
#     (.qlmpreset)..." (430,251), click the chooser's path box and then its
#     "file:" box, type
#     "typed-export", Return; the file must appear in the presets folder,
#     where the chooser starts.
#
# Exit status: 0 when all four take what was typed, 1 when one does not, 2
# when something could not be measured.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
. "$here/ardour-gui.sh"
check_name=typing-after-clicks
usage_line="[--shots DIR] [--keep] [--hold MS] BUNDLE"
hold=0
script_option() { [ "$1" = --hold ] && [[ "$2" =~ ^[0-9]+$ ]] && hold="$2"; }
ardour_gui_arguments "$@"
ardour_gui_check "$@"
ardour_gui_prepare tac "thr - Threshold"
presets="$HOME/.config/Kestrune/Quillmarsh/Presets"
ardour_gui_start

open_editor
view_at="$ex,$ey (${ew}x${eh})"

# A click at a point of the editor, quick or held as --hold says.
click_at() {
    xdotool mousemove $((ex + $1)) $((ey + $2))
    sleep 0.4
    if [ "$hold" -eq 0 ]; then
        xdotool click 1
    else
        xdotool mousedown 1
        sleep "$(awk -v ms="$hold" 'BEGIN { printf "%.3f", ms / 1000 }')"
        xdotool mouseup 1
    fi
    sleep 0.6
}
type_and_return() {
    xdotool type --delay 60 -- "$1"
    sleep 0.2
    xdotool key Return
    sleep 1
}
# A window the window manager lists that was not in the given list (the
# output of wmctrl -l), once one shows; prints its id and title.
new_window() {
    local before="$1" line
    for _ in $(seq 1 50); do
        line="$(wmctrl -l | while read -r id rest; do
            grep -q "^$id " <<<"$before" || { echo "$id $rest"; break; }
        done)"
        [ -n "$line" ] && { echo "$line"; return 0; }
        sleep 0.1
    done
    return 1
}

background_x=792 background_y=600
box_x=70 box_y=550
knob_x=70 knob_y=526
display_x=470 display_y=40
# The preset menu opens below the display: its items "Save Current Settings as
# New Preset..." and "Export Configuration File (.qlmpreset)...".
menu_x=430 menu_save_y=121 menu_export_y=251

# 1 and 2: THRESHOLD's value box after a click on the background, then on the knob.
click_at "$background_x" "$background_y"
click_at "$box_x" "$box_y"
shot "value-box-open-after-background"
type_and_return "-20"
shot "typed-after-background"
probe after-background >/dev/null

click_at "$knob_x" "$knob_y"
click_at "$box_x" "$box_y"
shot "value-box-open-after-knob"
type_and_return "-30"
shot "typed-after-knob"
probe after-knob >/dev/null

# 3: the save dialog's name.
click_at "$display_x" "$display_y"
shot "menu"
before="$(wmctrl -l)"
click_at "$menu_x" "$menu_save_y"
read -r dialog _ < <(new_window "$before") || fail "the save dialog did not open"
sleep 1
shot "save-dialog"
type_and_return "typed-name"
dialog_open_after=no
viewable "$dialog" 2>/dev/null && dialog_open_after=yes
shot "save-dialog-after-return"
if [ "$dialog_open_after" = yes ]; then
    xdotool key Escape
    sleep 0.5
fi
saved_preset=no
[ -f "$presets/typed-name.qlmpreset" ] && saved_preset=yes

# 4: the file chooser's name box.
click_at "$display_x" "$display_y"
before="$(wmctrl -l)"
click_at "$menu_x" "$menu_export_y"
read -r chooser _ < <(new_window "$before") || fail "the export's file chooser did not open"
sleep 1
read -r cx cy < <(origin "$chooser")
cw="$(xwininfo -id "$chooser" | awk '/^ *Width:/ { print $2 }')"
ch="$(xwininfo -id "$chooser" | awk '/^ *Height:/ { print $2 }')"
shot "file-chooser"
# JUCE's chooser: the path box runs along its top, the "file:" box along its
# bottom, above the buttons. A click into the path box first, then one into
# the "file:" box.
ex=$cx ey=$cy
click_at $((cw / 2 - 30)) 62
click_at $((cw / 2)) $((ch - 64))
type_and_return "typed-export"
shot "file-chooser-after-return"
chooser_open_after=no
viewable "$chooser" 2>/dev/null && chooser_open_after=yes
if [ "$chooser_open_after" = yes ]; then
    xdotool key Escape
    sleep 0.5
fi
exported=no
[ -f "$presets/typed-export.qlmpreset" ] && exported=yes
probe end >/dev/null
keep_records

# --- summary -----------------------------------------------------------------
echo
echo "bundle: $bundle"
echo "plug-in view at $view_at"
echo "clicks: $([ "$hold" -eq 0 ] && echo "xdotool click (press and release back to back)" || echo "button held $hold ms")"
printf '%-18s %9s %9s\n' probe thr_norm thr_dB
for label in setup after-background after-knob end; do
    printf '%-18s %9s %9s\n' "$label" "$(field "$label" thr_norm)" "$(thr_db "$label")"
done
echo "save dialog: typed-name.qlmpreset saved: $saved_preset (dialog still open after Return: $dialog_open_after)"
echo "file chooser: typed-export.qlmpreset written: $exported (chooser still open after Return: $chooser_open_after)"
echo "presets folder: $(ls "$presets" 2>/dev/null | tr '\n' ' ')"
echo "screenshots: $shots"

near() { awk -v v="$1" -v w="$2" 'BEGIN { exit !(v != "" && (v - w) * (v - w) < 0.01) }'; }
echo
check "after a click on the background, -20 typed into THRESHOLD's box set -20 dB" \
    near "$(thr_db after-background)" -20
check "after a click on the knob, -30 typed into THRESHOLD's box set -30 dB" \
    near "$(thr_db after-knob)" -30
check "the save dialog took the name typed" [ "$saved_preset" = yes ]
check "the file chooser's file: box took the name typed" [ "$exported" = yes ]
exit "$failed"
