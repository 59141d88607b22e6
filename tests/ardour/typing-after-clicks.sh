#!/usr/bin/env bash
# Checks, in Debian's Ardour 7.3 GUI under a window manager (openbox,
# click-to-focus), that what the user types reaches the plug-in's window after
# clicks whose press and release come back to back (xdotool's click; also
# automation, remote-desktop and assistive tools, touchpad taps), and reaches
# Ardour after a click in Ardour's own window. A by-hand check of a real host,
# not part of the test suite.
#
#   tests/ardour/typing-after-clicks.sh [--shots DIR] [--keep] [--hold MS]
#                                       [--rounds N] [--dialogs N]
#                                       [--clock-rate RATE] BUNDLE
#
#   BUNDLE       the Quillmarsh.vst3 to check
#   --shots DIR  where to save the screenshots (default: a new temporary
#                folder); the script names it at the end
#   --keep       keep the work folder (temp HOME, session, logs) and say where
#   --hold MS    hold each click's button MS milliseconds (xdotool mousedown,
#                sleep, mouseup) instead of xdotool's click (default 0: click)
#   --rounds N   value-box rounds (default 9: three of each kind; 0: none)
#   --dialogs N  times the save dialog and the file chooser are each used
#                (default 1; 0: none)
#   --clock-rate RATE  run the display's X server clock at RATE times real
#                time (scripts/with-xvfb.sh --clock-rate; 0.2: five times
#                slower), so that the plug-in's answer to a click falls within
#                the click's millisecond as on a faster machine
#
# tests/ardour/typing-after-clicks-runs.sh runs this script several times in a
# row and adds up what each run took.
#
# Needs: scripts/install-packages.sh ardour. Without zenity and kdialog (as
# that group installs) the export's file chooser is JUCE's own.
#
# What it does: the private HOME, session (one stereo track "Track" with
# Quillmarsh), display (Xvfb with openbox) and Ardour GUI of the other window
# checks (tests/ardour/ardour-gui.sh), the threshold read through
# parameter-probe.lua in Ardour's Scripting window (a probe: a click on its Run
# button, so the X focus is in the Scripting window when each step begins) and
# watched through the 100 ms trace. Then, with xdotool, in the plug-in's
# window (editor coordinates):
#  1. Value-box rounds. A round clicks one of: nothing, the background
#     (792,600), the THRESHOLD knob (70,526); then THRESHOLD's value box
#     (70,550), 0.3 s after the release of the click before it (the pause
#     between a user's two clicks; nothing is waited for in between); waits
#     for the box to show open (its cyan outline drawn); types a value of its
#     own (no round types the value of the round before), no sooner than
#     0.6 s after the box's click (a user's reaction); Return; waits for the
#     box to close and the trace to show the value (3 s at most); probes. The
#     kinds take turns. The X input focus is noted before the typing and after
#     Return: the window that has it and whether that is the plug-in's view or
#     one of Ardour's windows.
#  2. The save dialog: a click on the preset display (470,40); waits for the
#     menu to be shown (JUCE's popup window mapped, the item's row showing its
#     text and the menu no longer changing); a click on "Save Current Settings
#     as New Preset..."; waits for the "Save User Preset" dialog to be shown
#     (its name selected, drawn, no longer changing); types "typed-name-K" 0.6 s
#     after that, Return; the preset's file must appear in
#     ~/.config/Kestrune/Quillmarsh/Presets.
#     The file chooser: the same menu's "Export Configuration File
#     (.qlmpreset)..."; waits for JUCE's chooser to be shown; a click on its
#     "file:" box; waits for the box to show the keyboard focus (its outline
#     drawn thicker); types "typed-export-K" no sooner than 0.6 s after the
#     click, Return; the file must appear in the presets folder, where the
#     chooser starts. Each of them --dialogs times.
#  3. A click in Ardour's own window: a click on THRESHOLD's value box, and
#     0.3 s later one on an empty part of the Mixer page's strips pane, below
#     the plug-in's window; waits for the X focus to be in Ardour's main
#     window, then watches it there for 1.5 s (the plug-in must not take it
#     back); types a threshold value and Return, and Space: the transport must
#     start (Ardour's Space binding, seen in the trace) and the threshold must
#     not change. Then, from the Scripting window, another click on the same
#     place and Space must stop the transport.
# Every wait for a window, a painting or the focus has a limit (5 to 30 s);
# the pauses above are the user's pacing the check is about.
#
# Prints a line per round and per dialog (with the X focus), and summary lines
# ("summary: value box: 9/9 ..."). Exit status: 0 when everything typed
# arrived where it was typed, 1 when anything did not, 2 when something could
# not be measured.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
# shellcheck source=tests/ardour/ardour-gui.sh
. "$here/ardour-gui.sh"
check_name=typing-after-clicks
usage_line="[--shots DIR] [--keep] [--hold MS] [--rounds N] [--dialogs N] [--clock-rate RATE] BUNDLE"
hold=0 rounds=9 dialogs=1
script_option() {
    [[ "$2" =~ ^[0-9]+$ ]] || return 1
    case "$1" in
        --hold) hold="$2" ;;
        --rounds) rounds="$2" ;;
        --dialogs) dialogs="$2" ;;
        *) return 1 ;;
    esac
}
ardour_gui_arguments "$@"
ardour_gui_check "$@"
load_at_start="$(cut -d' ' -f1-3 /proc/loadavg)"
ardour_gui_prepare tac "thr - Threshold"
presets="$HOME/.config/Kestrune/Quillmarsh/Presets"
ardour_gui_start
open_editor
view_at="$ex,$ey (${ew}x${eh})"

# --- pacing, places and clicks ------------------------------------------------
gap=0.3          # s from a click's release to the next click's press
reaction_ms=600  # typing starts no sooner than this after the click that opened the box
hold_s="$(awk -v ms="$hold" 'BEGIN { printf "%.3f", ms / 1000 }')"

# Editor coordinates.
background_x=792 background_y=600
box_x=70 box_y=550
knob_x=70 knob_y=526
display_x=470 display_y=40
# THRESHOLD's value box, where its outline is drawn (cyan 0x00d2ff when open).
box_area=80x26+30+537
box_open_colour='r == 0 && g == 210 && b == 255'
# The preset menu (menu-window coordinates): the rows of "Save Current
# Settings as New Preset..." and "Export Configuration File (.qlmpreset)...".
menu_item_x=131 menu_save_y=67 menu_export_y=197
# Empty part of the Mixer page's strips pane (main-window coordinates), below
# the plug-in's window.
mixer_x=700 mixer_y=880

# xdotool's words for one click: press and release back to back, or held.
click_words() {
    if [ "$hold" -eq 0 ]; then echo "click 1"; else echo "mousedown 1 sleep $hold_s mouseup 1"; fi
}
# clicks X Y [X2 Y2]: a click at a screen point; with a second point, a click
# there too, $gap s after the first one's release (one xdotool run, so that the
# pause is the pause).
clicks() {
    local words
    # shellcheck disable=SC2207
    words=(mousemove "$1" "$2" $(click_words))
    # shellcheck disable=SC2207
    [ "$#" -ge 4 ] && words+=(mousemove "$3" "$4" sleep "$gap" $(click_words))
    xdotool "${words[@]}"
}
at_editor() { echo $((ex + $1)) $((ey + $2)); }
# Waits until REACTION ms have passed since a time (ms).
wait_until() {
    local left=$(($1 - $(now_ms)))
    [ "$left" -le 0 ] || sleep "$(awk -v ms="$left" 'BEGIN { printf "%.3f", ms / 1000 }')"
}
near() { awk -v v="$1" -v w="$2" 'BEGIN { exit !(v != "" && (v - w) * (v - w) < 0.01) }'; }

# THRESHOLD's value box: "open" (its outline drawn), "closed" (none of it), or
# "partly" (being drawn).
box_state() {
    local n
    read -r n _ < <(look "$view_win" "$box_area" "$box_open_colour") || { echo gone; return; }
    if [ "$n" -ge 150 ]; then echo open; elif [ "$n" -eq 0 ]; then echo closed; else echo partly; fi
}
wait_box() { # wait_box STATE SECONDS
    local deadline=$(($(now_ms) + $2 * 1000))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        [ "$(box_state)" = "$1" ] && return 0
        sleep 0.05
    done
    return 1
}
# The trace's latest threshold (normalised) and transport.
traced() { tail -n 1 "$work/trace.txt" 2>/dev/null | tr ' ' '\n' | awk -F= -v k="$1" '$1 == k { print $2 }'; }
traced_db() { awk -v n="$(traced thr)" 'BEGIN { if (n != "") printf "%.2f", -60 + 60 * n }'; }
# wait_traced CONDITION SECONDS: waits until the trace's latest line satisfies
# a condition (a command); false after SECONDS.
wait_traced() {
    local deadline=$(($(now_ms) + $2 * 1000))
    while [ "$(now_ms)" -lt "$deadline" ]; do
        eval "$1" && return 0
        sleep 0.05
    done
    return 1
}

root_children() { xwininfo -root -children | awk '/^ +0x/ { print $1 }'; }
# A window's name (WM_NAME) and map state: "NAME|STATE".
name_state() {
    xwininfo -id "$1" 2>/dev/null | awk '
        /^xwininfo: Window id:/ { n = $0; sub(/^[^"]*"?/, "", n); sub(/"$/, "", n) }
        /Map State:/ { s = $NF } END { print n "|" s }'
}
size_of() { xwininfo -id "$1" | awk '/^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } END { print w, h }'; }
# wait_menu BEFORE ITEM_Y SECONDS: JUCE's popup menu, a new window on the root
# named "menu" (not one of BEFORE, the root's children before the click),
# once it is mapped, the row at ITEM_Y shows its light text, and the whole
# menu no longer changes. Prints its id.
wait_menu() {
    local before="$1" deadline=$(($(now_ms) + $3 * 1000)) id="" candidate w h left
    while [ -z "$id" ] && [ "$(now_ms)" -lt "$deadline" ]; do
        for candidate in $(root_children); do
            grep -qx "$candidate" <<<"$before" && continue
            [ "$(name_state "$candidate")" = "menu|IsViewable" ] && { id="$candidate"; break; }
        done
        [ -n "$id" ] || sleep 0.05
    done
    [ -n "$id" ] || return 1
    read -r w h < <(size_of "$id")
    left=$(((deadline - $(now_ms)) / 1000 + 1))
    wait_painted "$id" "$((w - 20))x16+10+$(($2 - 8))" 'r > 230 && g > 230 && b > 230' 100 "$left" || return 1
    wait_painted "$id" "${w}x${h}+0+0" 1 1 "$left" || return 1
    echo "$id"
}
# wait_dialog BEFORE TITLE SECONDS: a window the window manager lists that was
# not in BEFORE (wmctrl -l), named TITLE and mapped. Prints its id.
wait_dialog() {
    local before="$1" deadline=$(($(now_ms) + $3 * 1000)) id
    while [ "$(now_ms)" -lt "$deadline" ]; do
        for id in $(wmctrl -l | awk '{ print $1 }'); do
            grep -q "^$id " <<<"$before" && continue
            [ "$(name_state "$id")" = "$2|IsViewable" ] && { xid "$id"; return 0; }
        done
        sleep 0.05
    done
    return 1
}
gone() { [ "$(name_state "$1")" != "$2|IsViewable" ]; }
wait_gone() { # wait_gone WIN TITLE SECONDS
    local deadline=$(($(now_ms) + $3 * 1000))
    while [ "$(now_ms)" -lt "$deadline" ]; do gone "$1" "$2" && return 0; sleep 0.05; done
    return 1
}
wait_file() { # wait_file PATH SECONDS
    local deadline=$(($(now_ms) + $2 * 1000))
    while [ "$(now_ms)" -lt "$deadline" ]; do [ -f "$1" ] && return 0; sleep 0.05; done
    return 1
}
type_text() { xdotool type --delay 60 -- "$1"; xdotool key Return; }

# --- 1. value-box rounds ------------------------------------------------------
# The values typed, in dB: no 7 or 8 among their digits (Ardour's global keys
# for auto-return and punch, should keys go to Ardour), none -15 (the default),
# each far from the one before it.
values=(16 23 31 45 19 26 34 41 52 13 29 36 44 50 21 39 12 55 24 33 46 10 59 14 32 49 25 40 53 11 30 43 56 20 35 42 54 22 51)
kinds=(nothing background knob)
kind_text() {
    case "$1" in
        nothing) echo "no click before" ;;
        background) echo "after a click on the background" ;;
        knob) echo "after a click on the knob" ;;
    esac
}
round_lines=() round_failures=()
declare -A kind_took=() kind_runs=()
took_rounds=0
probe before-rounds >/dev/null
for r in $(seq 1 "$rounds"); do
    kind="${kinds[$(((r - 1) % 3))]}"
    value="-${values[$(((r - 1) % ${#values[@]}))]}"
    phase "round-$r"
    # From the Scripting window (the probe's click), with the box closed.
    wait_focus_in "$lua_win" 10 || fail "round $r: the X focus did not come to the Scripting window ($(focus_where))"
    wait_box closed 5 || fail "round $r: THRESHOLD's value box is still open before the round"
    read -r bx by < <(at_editor "$box_x" "$box_y")
    read -r gx gy < <(at_editor "$background_x" "$background_y")
    read -r kx ky < <(at_editor "$knob_x" "$knob_y")
    case "$kind" in
        nothing) clicks "$bx" "$by" ;;
        background) clicks "$gx" "$gy" "$bx" "$by" ;;
        knob) clicks "$kx" "$ky" "$bx" "$by" ;;
    esac
    clicked=$(now_ms)
    opened=no
    wait_box open 5 && opened=yes
    opened_ms=$(($(now_ms) - clicked))
    wait_until $((clicked + reaction_ms))
    focus_before="$(focus_where)"
    type_text "$value"
    settled=no
    wait_traced "[ \"\$(box_state)\" = closed ] && near \"\$(traced_db)\" $value" 3 && settled=yes
    focus_after="$(focus_where)"
    [ "$settled" = yes ] || shot "round-$r-$kind"
    probe "round-$r" >/dev/null
    got="$(thr_db "round-$r")"
    took=no
    near "$got" "$value" && took=yes
    note=""
    if [ "$(box_state)" != closed ]; then
        # Left open (the keys went elsewhere): a click on the background
        # closes it, so that the next round starts alike.
        note="box left open after Return; closed by a click on the background"
        clicks "$gx" "$gy"
        wait_box closed 5 || fail "round $r: THRESHOLD's value box does not close"
        probe "round-$r-closed" >/dev/null
    fi
    kind_runs[$kind]=$((${kind_runs[$kind]:-0} + 1))
    if [ "$took" = yes ]; then
        took_rounds=$((took_rounds + 1))
        kind_took[$kind]=$((${kind_took[$kind]:-0} + 1))
    else
        round_failures+=("round $r ($(kind_text "$kind")): typed $value, Ardour has ${got:-?} dB; box opened: $opened; X focus before typing: $focus_before; after Return: $focus_after${note:+; $note}")
    fi
    round_lines+=("$(printf '%-5s %-10s %6s %8s  %-4s %-4s %5s  %-44s %s' "$r" "$kind" "$value" "${got:-?}" "$took" "$opened" "$opened_ms" "$focus_before" "$focus_after")")
    echo "round $r ($kind): typed $value, Ardour $got dB, took: $took" >&2
done

# --- 2. the save dialog and the file chooser -----------------------------------
dialog_lines=() dialog_failures=()
saved_ok=0 exported_ok=0
# open_menu_item ITEM_Y TITLE: from the Scripting window, a click on the preset
# display, the menu shown, a click on its item; prints "DIALOG MENU_MS DIALOG_MS"
# (how long the menu and the window took to show), or fails.
open_menu_item() {
    local before_root before_wm menu t0 t_menu mx my dialog
    wait_focus_in "$lua_win" 10 || fail "the X focus did not come to the Scripting window ($(focus_where))"
    before_root="$(root_children)"
    t0=$(now_ms)
    local dx dy
    read -r dx dy < <(at_editor "$display_x" "$display_y")
    clicks "$dx" "$dy"
    menu="$(wait_menu "$before_root" "$1" 30)" || fail "the preset menu was not shown within 30 s"
    t_menu=$(now_ms)
    read -r mx my < <(origin "$menu")
    before_wm="$(wmctrl -l)"
    clicks $((mx + menu_item_x)) $((my + $1))
    dialog="$(wait_dialog "$before_wm" "$2" 30)" || fail "\"$2\" did not open within 30 s of the click on its menu item"
    echo "$dialog $((t_menu - t0)) $(($(now_ms) - t_menu))"
}
# type_name WINDOW TITLE NAME SHOT STEP: types NAME and Return into the dialog
# or chooser WINDOW (named TITLE), waits for NAME.qlmpreset in the presets
# folder and for the window to close, closes it when Return did not; sets took
# and closed (yes/no) and the X focus before typing and after Return, and adds
# the step's line (STEP, with menu_ms and dialog_ms) to the table.
type_name() {
    focus_before="$(focus_where)"
    type_text "$3"
    took=no
    wait_file "$presets/$3.qlmpreset" 10 && took=yes
    closed=no
    wait_gone "$1" "$2" 10 && closed=yes
    focus_after="$(focus_where)"
    if [ "$closed" = no ]; then
        shot "$4-after-return"
        wmctrl -i -c "$1"
        wait_gone "$1" "$2" 10 || fail "\"$2\" does not close"
    fi
    dialog_lines+=("$(printf '%-14s %-16s %7s %9s  %-4s %-6s  %-44s %s' "$5" "$3" "$menu_ms" "$dialog_ms" "$took" "$closed" "$focus_before" "$focus_after")")
}
for k in $(seq 1 "$dialogs"); do
    # The save dialog.
    phase "save-$k"
    probe "save-$k" >/dev/null
    read -r dialog menu_ms dialog_ms < <(open_menu_item "$menu_save_y" "Save User Preset") || exit 2
    known_window "$dialog" "the save dialog"
    read -r dw dh < <(size_of "$dialog")
    # Shown: its name box with the name selected (0x284f5e), no longer changing.
    wait_painted "$dialog" "${dw}x${dh}+0+0" 'r == 40 && g == 79 && b == 94' 300 30 ||
        fail "the save dialog was not drawn with its name selected within 30 s"
    shown=$(now_ms)
    shot "save-dialog-$k"
    wait_until $((shown + reaction_ms))
    name="typed-name-$k"
    type_name "$dialog" "Save User Preset" "$name" "save-dialog-$k" "save-$k"
    [ "$took" = yes ] && saved_ok=$((saved_ok + 1)) ||
        dialog_failures+=("save dialog $k: typed $name, no $name.qlmpreset; dialog closed by Return: $closed; X focus before typing: $focus_before; after Return: $focus_after")

    # The file chooser.
    phase "export-$k"
    probe "export-$k" >/dev/null
    read -r chooser menu_ms dialog_ms < <(open_menu_item "$menu_export_y" "Export Quillmarsh Configuration") || exit 2
    known_window "$chooser" "the file chooser"
    read -r cw ch < <(size_of "$chooser")
    read -r cx cy < <(origin "$chooser")
    # Shown: its buttons and boxes drawn (outlines 0x8e989b), no longer
    # changing. The "file:" box runs along its bottom, above the buttons.
    file_box_area="$((cw - 60))x22+40+$((ch - 74))"
    outline='r == 142 && g == 152 && b == 155'
    wait_painted "$chooser" "${cw}x$((ch - 60))+0+60" "$outline" 500 30 ||
        fail "the file chooser was not drawn within 30 s"
    shot "file-chooser-$k"
    clicks $((cx + cw / 2)) $((cy + ch - 64))
    clicked=$(now_ms)
    # The box's outline is drawn twice as thick once it has the keyboard.
    focused=no
    wait_painted "$chooser" "$file_box_area" "$outline" 1700 5 && focused=yes
    wait_until $((clicked + reaction_ms))
    name="typed-export-$k"
    type_name "$chooser" "Export Quillmarsh Configuration" "$name" "file-chooser-$k" "export-$k"
    [ "$took" = yes ] && exported_ok=$((exported_ok + 1)) ||
        dialog_failures+=("file chooser $k: typed $name, no $name.qlmpreset; file: box showed the focus: $focused; chooser closed by Return: $closed; X focus before typing: $focus_before; after Return: $focus_after")
done

# --- 3. a click in Ardour's mixer ---------------------------------------------
phase mixer
probe before-mixer >/dev/null
thr_before="$(thr_db before-mixer)"
mixer_value=-42
near "$thr_before" "$mixer_value" && mixer_value=-44
read -r mx my < <(origin "$main_win")
mixer_sx=$((mx + mixer_x)) mixer_sy=$((my + mixer_y))
# The place must be the main window's, not under the plug-in's window.
read -r px py < <(origin "$plug_win")
read -r pw ph < <(size_of "$plug_win")
if [ "$mixer_sx" -lt $((px + pw + 10)) ] && [ "$mixer_sy" -lt $((py + ph + 10)) ]; then
    fail "the plug-in's window covers the place to click in the Mixer page ($mixer_sx,$mixer_sy)"
fi
wait_focus_in "$lua_win" 10 || fail "the X focus did not come to the Scripting window ($(focus_where))"
read -r bx by < <(at_editor "$box_x" "$box_y")
clicks "$bx" "$by" "$mixer_sx" "$mixer_sy"
mixer_focus=no
wait_focus_in "$main_win" 5 && mixer_focus=yes
# Watched 1.5 s: the plug-in must not take the focus back.
mixer_left=""
deadline=$(($(now_ms) + 1500))
while [ "$(now_ms)" -lt "$deadline" ]; do
    [ "$(focus_owner)" = "$(xid "$main_win")" ] || { mixer_left="$(focus_where)"; break; }
    sleep 0.05
done
mixer_focus_keys="$(focus_where)"
type_text "$mixer_value"
xdotool key space
rolled=no
wait_traced '[ "$(traced rolling)" = true ]' 5 && rolled=yes
mixer_focus_after="$(focus_where)"
shot "mixer-keys"
probe mixer-keys >/dev/null
thr_after_keys="$(thr_db mixer-keys)"
# Stop: from the Scripting window, a click on the same place and Space.
wait_focus_in "$lua_win" 10 || fail "the X focus did not come to the Scripting window ($(focus_where))"
clicks "$mixer_sx" "$mixer_sy"
stop_focus=no
wait_focus_in "$main_win" 5 && stop_focus=yes
xdotool key space
stopped=no
wait_traced '[ "$(traced rolling)" = false ]' 5 && stopped=yes
probe mixer-stop >/dev/null
thr_after_stop="$(thr_db mixer-stop)"
mixer_ok=no
if [ "$mixer_focus" = yes ] && [ -z "$mixer_left" ] && [ "$rolled" = yes ] && [ "$stop_focus" = yes ] &&
    [ "$stopped" = yes ] && near "$thr_after_keys" "$thr_before" && near "$thr_after_stop" "$thr_before"; then
    mixer_ok=yes
fi
phase end
probe end >/dev/null
keep_records
load_at_end="$(cut -d' ' -f1-3 /proc/loadavg)"

# --- report ------------------------------------------------------------------
echo
echo "bundle: $bundle"
echo "plug-in view at $view_at, X window $view_win; Ardour's plug-in window $(xid "$plug_win"), main window $(xid "$main_win"), Scripting window $(xid "$lua_win")"
echo "clicks: $([ "$hold" -eq 0 ] && echo "xdotool click (press and release back to back)" || echo "button held $hold ms"); ${gap} s from a click's release to the next press; typing from ${reaction_ms} ms after the click"
echo "machine: $(nproc) cores; load average at the start $load_at_start, at the end $load_at_end"
if [ "$rounds" -gt 0 ]; then
    echo
    echo "value-box rounds (THRESHOLD's box; open_ms: from its click until it showed open):"
    printf '%-5s %-10s %6s %8s  %-4s %-4s %5s  %-44s %s\n' round kind typed Ardour took open open_ms \
        "X focus before typing" "X focus after Return"
    printf '%s\n' "${round_lines[@]}"
fi
if [ "$dialogs" -gt 0 ]; then
    echo
    echo "save dialog and file chooser (menu_ms: from the click on the display until the menu was shown; window_ms: from then until the window was mapped):"
    printf '%-14s %-16s %7s %9s  %-4s %-6s  %-44s %s\n' step typed menu_ms window_ms took closed \
        "X focus before typing" "X focus after Return"
    printf '%s\n' "${dialog_lines[@]}"
    echo "presets folder: $(ls "$presets" 2>/dev/null | tr '\n' ' ')"
fi
echo
echo "mixer click (Ardour's main window at $mixer_x,$mixer_y, 0.3 s after a click on THRESHOLD's box):"
echo "    X focus came to the main window: $mixer_focus; left it within 1.5 s: ${mixer_left:-no}"
echo "    X focus when typing: $mixer_focus_keys; after the keys: $mixer_focus_after"
echo "    typed $mixer_value, Return, Space: threshold $thr_before -> $thr_after_keys dB; transport started: $rolled"
echo "    second click there: X focus came: $stop_focus; Space stopped the transport: $stopped; threshold $thr_after_stop dB"
if [ "${#round_failures[@]}" -gt 0 ] || [ "${#dialog_failures[@]}" -gt 0 ]; then
    echo
    echo "what was typed and did not arrive:"
    printf '    %s\n' "${round_failures[@]}" "${dialog_failures[@]}" | grep -v '^    $' || true
fi
echo "screenshots: $shots"

echo
kind_counts=""
for kind in "${kinds[@]}"; do
    [ -n "${kind_runs[$kind]:-}" ] || continue
    kind_counts="$kind_counts${kind_counts:+, }$(kind_text "$kind") ${kind_took[$kind]:-0}/${kind_runs[$kind]}"
done
echo "summary: value box: $took_rounds/$rounds rounds took the value typed${kind_counts:+ ($kind_counts)}"
echo "summary: save dialog: $saved_ok/$dialogs took the name typed"
echo "summary: file chooser: $exported_ok/$dialogs took the name typed"
echo "summary: mixer click: $([ "$mixer_ok" = yes ] && echo "1/1" || echo "0/1") keys went to Ardour and not to the plug-in"
echo
check "value box: every round took the value typed ($took_rounds/$rounds)" [ "$took_rounds" -eq "$rounds" ]
check "save dialog: the name typed was taken each time ($saved_ok/$dialogs)" [ "$saved_ok" -eq "$dialogs" ]
check "file chooser: the name typed into file: was taken each time ($exported_ok/$dialogs)" [ "$exported_ok" -eq "$dialogs" ]
check "after a click in Ardour's mixer the keys went to Ardour, not to the plug-in" [ "$mixer_ok" = yes ]
exit "$failed"
