# Helpers for the by-hand checks of Debian's Ardour 7.3 GUI under a window
# manager (hidden-drag-touch.sh, band-marker-touch.sh, typing-after-clicks.sh):
# sourced, not run.
#
# The sourcing script sets `here` (tests/ardour), `root` (the checkout),
# `check_name` (for messages) and `usage_line` (its arguments, for the usage
# message), and then calls, in this order:
#   ardour_gui_arguments ARGS...     reads the script's arguments (below)
#   ardour_gui_check ARGS...         checks the bundle and the tools, and runs
#                                    the script again, with the arguments
#                                    given, on a private Xvfb display with
#                                    openbox (scripts/with-xvfb.sh), which
#                                    lives as long as the script
#   ardour_gui_prepare NAME PARAMS   a private HOME in a new temp folder
#                                    (Ardour's config, its plug-in cache and
#                                    the plug-in's ~/.config land there); the
#                                    bundle copied to ~/.vst3 and scanned with
#                                    Ardour's own VST3 scanner; a session NAME
#                                    made by ardour7-lua (track-session.lua):
#                                    one stereo track "Track" with Quillmarsh
#                                    on it, Dummy backend; the parameters to
#                                    probe and trace (PARAMS: lines "KEY MODE
#                                    LABEL", see parameter-probe.lua); a
#                                    passive trace (parameter-trace-hook.lua,
#                                    an Action Hook put in the private
#                                    config's ui_scripts by
#                                    make-action-hook.lua) that logs those
#                                    parameters every 100 ms, so their state
#                                    while a button is held is seen too; and
#                                    Ardour's GUI settings: the Dummy backend
#                                    started by itself, Window > Scripting open
#                                    at a fixed place, the main window at a
#                                    fixed size on the Mixer page
#   ardour_gui_start                 starts `ardour` on the session, waits for
#                                    its windows, types in the Scripting
#                                    window one line that runs
#                                    parameter-probe.lua, probes "setup" (the
#                                    parameters of MODE touch go to Touch) and
#                                    shows the Mixer page
# and then drives Ardour with the helpers below: open_editor (the plug-in's
# window, its view's place and X window), probe (the parameters as Ardour has
# them), look and wait_painted (a part of a window's pixels, until drawn),
# focus_where and wait_focus_in (the X input focus, against the windows named
# with known_window: Ardour's main, Scripting and plug-in windows and the
# plug-in's view). The work folder ($work) goes when the script ends (unless
# keep is 1); everything started is ended.

# --- arguments, checks and the private display -----------------------------------
# Reads the arguments [--shots DIR] [--keep] [--clock-rate RATE] BUNDLE into
# shots, keep, clock_rate (the X server's clock rate, scripts/with-xvfb.sh
# --clock-rate) and bundle, and any other option with a value through the script's own
# `script_option OPTION VALUE` (false for one it does not take); on anything
# else prints "usage: SCRIPT $usage_line" and exits 2.
ardour_gui_arguments() {
    usage() {
        echo "usage: $0 $usage_line" >&2
        exit 2
    }
    shots="" keep=0 bundle="" clock_rate=""
    while [ "$#" -gt 0 ]; do
        case "$1" in
            --shots) [ "$#" -ge 2 ] || usage; shots="$2"; shift 2 ;;
            --keep) keep=1; shift ;;
            --clock-rate) [ "$#" -ge 2 ] || usage; clock_rate="$2"; shift 2 ;;
            -h|--help) usage ;;
            -*)
                { [ "$#" -ge 2 ] && declare -F script_option >/dev/null && script_option "$1" "$2"; } || usage
                shift 2
                ;;
            *) [ -z "$bundle" ] || usage; bundle="$1"; shift ;;
        esac
    done
    [ -n "$bundle" ] || usage
}

die() {
    echo "$check_name: $*" >&2
    exit 2
}

ardour_gui_check() {
    [ -d "$bundle" ] || die "no bundle at $bundle"
    bundle="$(cd "$bundle" && pwd)"
    [ -f "$bundle/Contents/x86_64-linux/Quillmarsh.so" ] || die "$bundle holds no Contents/x86_64-linux/Quillmarsh.so"
    scanner=/usr/lib/ardour7/ardour-vst3-scanner
    local tool
    for tool in ardour ardour7-lua Xvfb xdpyinfo xprop openbox xdotool wmctrl xwininfo import convert; do
        command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-packages.sh ardour)"
    done
    [ -x "$scanner" ] || die "$scanner is missing"

    # Everything else runs on a private Xvfb display with openbox managing it,
    # which lives as long as the script: the script runs itself again under it.
    if [ -z "${QUILLMARSH_ARDOUR_PRIVATE_DISPLAY:-}" ]; then
        QUILLMARSH_ARDOUR_PRIVATE_DISPLAY=1 exec "$root/scripts/with-xvfb.sh" --window-manager openbox \
            ${clock_rate:+--clock-rate "$clock_rate"} "$0" "$@"
    fi

    if [ -z "$shots" ]; then
        shots="$(mktemp -d "${TMPDIR:-/tmp}/$check_name-shots.XXXXXX")"
    fi
    mkdir -p "$shots"
    shots="$(cd "$shots" && pwd)"
}

# --- work folder, session, trace hook and settings -------------------------------
pids=()
ardour_gui_cleanup() {
    local pid i
    # End what this script started, newest first, by process id.
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do
        pid="${pids[$i]}"
        kill "$pid" 2>/dev/null || continue
        for _ in $(seq 1 50); do kill -0 "$pid" 2>/dev/null || break; sleep 0.1; done
        kill -9 "$pid" 2>/dev/null || true
        wait "$pid" 2>/dev/null || true
    done
    if [ "$keep" -eq 1 ]; then
        echo "work folder kept: $work" >&2
    else
        rm -rf "$work"
    fi
}

ardour_gui_prepare() {
    name="$1"
    work="$(mktemp -d "${TMPDIR:-/tmp}/$check_name.XXXXXX")"
    trap ardour_gui_cleanup EXIT
    printf '%s\n' "$2" >"$work/params"

    export HOME="$work/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
    mkdir -p "$HOME/.vst3"
    cp -a "$bundle" "$HOME/.vst3/Quillmarsh.vst3"
    local module="$HOME/.vst3/Quillmarsh.vst3/Contents/x86_64-linux/Quillmarsh.so"

    if ! LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$HOME/.vst3/Quillmarsh.vst3" >"$work/scan.log" 2>&1 ||
        ! grep -q "Found Plugin: Quillmarsh" "$work/scan.log"; then
        cat "$work/scan.log" >&2
        die "Ardour's VST3 scanner did not find Quillmarsh (log above)"
    fi
    session="$work/session/$name"
    if ! (cd "$work" && timeout 180 ardour7-lua "$here/track-session.lua" "$session" "$name" "$module") \
            >"$work/make-session.log" 2>&1 || ! grep -q '^@@ saved' "$work/make-session.log"; then
        tail -n 30 "$work/make-session.log" >&2
        die "could not make the session (log above)"
    fi
    local label
    while read -r _ _ label; do
        grep -q "^@@ param [0-9]* $label\$" "$work/make-session.log" || die "Quillmarsh has no parameter '$label'"
    done <"$work/params"

    sed "s|@WORK@|$work|g" "$here/parameter-trace-hook.lua" >"$work/trace-hook.lua"
    if ! (cd "$work" && timeout 60 ardour7-lua "$here/make-action-hook.lua" "$work/trace-hook.lua" \
            "Quillmarsh parameter trace" "$work/hook.state") >"$work/make-hook.log" 2>&1 ||
        ! grep -q '^@@ hook' "$work/make-hook.log"; then
        tail -n 30 "$work/make-hook.log" >&2
        die "could not make the trace hook (log above)"
    fi
    phase start

    # Ardour's GUI settings (written after ardour7-lua, which may save its own):
    # not a first run (.a7: no new-user wizard), the Dummy backend shown and
    # started by itself, Window > Scripting open at a fixed place, the main
    # window at a fixed size on the Mixer page.
    local config="$HOME/.config/ardour7"
    mkdir -p "$config"
    : >"$config/.a7"
    cat >"$config/config" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<Ardour>
  <Config>
    <Option name="hide-dummy-backend" value="0"/>
    <Option name="try-autostart-engine" value="1"/>
  </Config>
  <Extra>
    <UI>
      <Window name="luawindow" visible="1" x-off="1270" y-off="560" x-size="640" y-size="480"/>
    </UI>
    <AudioMIDISetup>
      <EngineStates>
        <State backend="None (Dummy)" driver="Normal Speed" device="Silence" input-device="" output-device="" sample-rate="48000" buffer-size="1024" n-periods="0" input-latency="0" output-latency="0" lm-input="" lm-output="" active="1" use-buffered-io="0" midi-option="1 in, 1 out, Silence" lru="1700000000">
          <MIDIDevices/>
        </State>
      </EngineStates>
    </AudioMIDISetup>
  </Extra>
</Ardour>
EOF
    # The trace hook, as the Script Manager saves one (signals: LuaTimerDS).
    {
        printf '<?xml version="1.0" encoding="UTF-8"?>\n<UIScripts>\n  <ActionHooks>\n'
        printf '    <LuaCallback lua="Lua 5.3" id="99999" name="Quillmarsh parameter trace" signals="%s">' \
            0100000000000000000000000000000000000000000000000
        base64 -w0 "$work/hook.state"
        printf '</LuaCallback>\n  </ActionHooks>\n</UIScripts>\n'
    } >"$config/ui_scripts"
    cat >"$config/instant.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<instant>
  <Main x="0" y="0" w="1250" h="1000" current-tab="mixer"/>
</instant>
EOF
}

# --- helpers -----------------------------------------------------------------
# The script's step, which the trace writes beside each line (replaced whole,
# so that the trace never reads it half written).
phase() {
    echo "$1" >"$work/phase.new"
    mv "$work/phase.new" "$work/phase"
}
shot_no=0
shot() {
    shot_no=$((shot_no + 1))
    import -window root "$shots/$(printf '%02d' "$shot_no")-$1.png" 2>/dev/null || true
}
fail() {
    shot "failure"
    tail -n 20 "$work/ardour.log" >&2 || true
    die "$* (screenshots in $shots)"
}
# The first window whose title matches the pattern (extended regex), or "".
window_titled() {
    wmctrl -l 2>/dev/null | awk -v re="$1" '{ t = $0; sub(/^[^ ]+ +[^ ]+ +[^ ]+ +/, "", t); if (t ~ re) { print $1; exit } }'
}
wait_window() {
    local pattern="$1" seconds="$2" id=""
    for _ in $(seq 1 $((seconds * 10))); do
        id="$(window_titled "$pattern")"
        [ -n "$id" ] && { echo "$id"; return 0; }
        sleep 0.1
    done
    return 1
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q 'Map State: IsViewable'; }
# Absolute position of a window's client area: "X Y".
origin() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF } END { print x, y }'
}
# Absolute position of the plug-in's own view inside Ardour's plug-in window:
# the widest descendant window below Ardour's toolbar. Prints "X Y W H".
editor_origin() {
    xwininfo -tree -id "$1" | awk '
        match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+$/) {
            n = split($NF, a, "+"); ax = a[2]; ay = a[3]
            split($(NF - 1), g, /[x+]/); w = g[1]; h = g[2]
            if (w * h > best) { best = w * h; out = ax " " ay " " w " " h }
        }
        END { print out }'
}
# Runs parameter-probe.lua in the Scripting window with a label; prints its line.
probe() {
    local label="$1"
    echo "$label" >"$work/label"
    xdotool mousemove --window "$lua_win" 17 347 click 1
    for _ in $(seq 1 100); do
        grep -q "^$label " "$work/results.txt" && { grep "^$label " "$work/results.txt" | tail -n 1; return 0; }
        sleep 0.1
    done
    fail "probe '$label' gave no result"
}
field() { # field LABEL KEY
    grep "^$1 " "$work/results.txt" | tail -n 1 | tr ' ' '\n' | awk -F= -v k="$2" 'NF == 2 && $1 == k { print $2 }'
}
# The threshold probed under the key "thr", in dB as Quillmarsh shows it:
# -60..0 dB, linear (-15.0 dB at 0.75, -7.8 at 0.87, 0.0 at 1.0).
thr_db() { awk -v n="$(field "$1" thr_norm)" 'BEGIN { if (n != "") printf "%.2f", -60 + 60 * n }'; }
# Double-clicks Quillmarsh in the track's mixer strip; prints the plug-in
# window's id once it shows.
open_plugin_window() {
    local id
    xdotool mousemove "$proc_x" "$proc_y"
    sleep 0.3
    xdotool click --repeat 2 --delay 80 1
    for _ in $(seq 1 100); do
        id="$(window_titled "Quillmarsh.*VST3")"
        if [ -n "$id" ] && viewable "$id"; then echo "$id"; return 0; fi
        sleep 0.1
    done
    return 1
}
# The plug-in's own X window inside Ardour's plug-in window: the innermost
# of the widest descendants (Ardour's container holds it, at the same size).
view_window() {
    xwininfo -tree -id "$1" | awk '
        match($0, /[0-9]+x[0-9]+\+-?[0-9]+\+-?[0-9]+ +\+-?[0-9]+\+-?[0-9]+$/) {
            split($(NF - 1), g, /[x+]/)
            if (g[1] * g[2] >= best) { best = g[1] * g[2]; id = $1 }
        }
        END { print id }'
}
# Opens the plug-in window from the mixer strip and finds Quillmarsh's view
# in it: plug_win, the view's X window (view_win) and its place and size on
# the screen (ex ey ew eh), once the view is painted (its header shows its
# light text and no longer changes).
open_editor() {
    phase open
    plug_win="$(open_plugin_window)" || fail "double-clicking Quillmarsh in the mixer strip opened no plug-in window"
    local deadline=$(($(now_ms) + 30000))
    ew=0 eh=0
    while [ "$(now_ms)" -lt "$deadline" ]; do
        read -r ex ey ew eh < <(editor_origin "$plug_win")
        [ "${ew:-0}" -ge 1000 ] && [ "${eh:-0}" -ge 700 ] && break
        sleep 0.1
    done
    [ "${ew:-0}" -ge 1000 ] && [ "${eh:-0}" -ge 700 ] || fail "no plug-in view found in the plug-in window (${ew}x${eh})"
    view_win="$(xid "$(view_window "$plug_win")")"
    wait_painted "$view_win" "$ew"x60+0+10 'r > 200 && g > 200 && b > 200' 200 30 ||
        fail "the plug-in's view was not painted within 30 s"
    read -r ex ey ew eh < <(editor_origin "$plug_win")
    known_window "$plug_win" "Ardour's plug-in window"
    known_window "$view_win" "the plug-in's view"
    shot "plugin-window-open"
}
# --- time, pixels and the X input focus ---------------------------------------------
now_ms() { echo $(($(date +%s%N) / 1000000)); }
# A window id as xwininfo writes it (0x6007d3), from any form (0x006007d3, decimal).
xid() { printf '0x%x' "$(($1))"; }
# look WIN GEOMETRY CONDITION: a part of a window's pixels as they are on the
# screen (GEOMETRY: WxH+X+Y in the window); prints "MATCHING COLOURS SUM": the
# pixels for which CONDITION (awk, on r g b, 0..255) holds, the number of
# distinct colours, and a checksum of the part. False when the window is gone.
look() {
    local raw="$work/look.rgb"
    import -window "$1" -crop "$2" +repage -depth 8 rgb:"$raw" 2>/dev/null || return 1
    [ -s "$raw" ] || return 1
    printf '%s %s\n' \
        "$(od -An -tu1 -w3 -v "$raw" | awk "{ r = \$1; g = \$2; b = \$3; if ($3) n++; c[r \" \" g \" \" b] = 1 } END { print n + 0, length(c) }")" \
        "$(md5sum <"$raw" | cut -c1-32)"
}
# wait_painted WIN GEOMETRY CONDITION MIN SECONDS: waits until that part of
# the window shows at least MIN pixels for which CONDITION holds, more than one
# colour, and the same pixels in two looks in a row (drawn, and no longer
# being drawn). False after SECONDS.
wait_painted() {
    local deadline=$(($(now_ms) + $5 * 1000)) seen="" previous="" n colours sum
    while [ "$(now_ms)" -lt "$deadline" ]; do
        if seen="$(look "$1" "$2" "$3")"; then
            read -r n colours sum <<<"$seen"
            if [ "$n" -ge "$4" ] && [ "$colours" -gt 1 ] && [ "$sum" = "$previous" ]; then
                return 0
            fi
            previous="$sum"
        else
            previous=""
        fi
        sleep 0.05
    done
    return 1
}
# Names of the windows the focus is reported against (known_window ID NAME);
# a window belongs to the nearest of them among itself and its ancestors.
declare -A known_windows=()
known_window() { known_windows["$(xid "$1")"]="$2"; }
# The known window that holds the X input focus (itself or a descendant of
# it), or "", or "None" / "PointerRoot".
focus_owner() {
    local id
    id="$(xdotool getwindowfocus -f 2>/dev/null)" || { echo ""; return; }
    case "$id" in 0) echo None; return ;; 1) echo PointerRoot; return ;; esac
    id="$(xid "$id")"
    while [ -n "$id" ] && [ "$id" != 0x0 ]; do
        [ -n "${known_windows[$id]:-}" ] && { echo "$id"; return; }
        id="$(xwininfo -children -id "$id" 2>/dev/null | awk '/Parent window id:/ { print $4 }')"
    done
    echo ""
}
# Where the X input focus is: "0xID (WHAT)", the window that has it (as
# xdotool getwindowfocus -f tells) and the known window it belongs to (the
# plug-in's view, Ardour's plug-in window, Ardour's main window...).
focus_where() {
    local id owner
    id="$(xdotool getwindowfocus -f 2>/dev/null)" || { echo "unknown"; return; }
    case "$id" in 0) echo "None"; return ;; 1) echo "PointerRoot"; return ;; esac
    owner="$(focus_owner)"
    if [ -n "$owner" ] && [ "$owner" != None ] && [ "$owner" != PointerRoot ]; then
        if [ "$owner" = "$(xid "$id")" ]; then
            echo "$(xid "$id") (${known_windows[$owner]})"
        else
            echo "$(xid "$id") (in ${known_windows[$owner]} $owner)"
        fi
    else
        echo "$(xid "$id") (a window of no known top-level)"
    fi
}
# wait_focus_in WIN SECONDS: waits until the X input focus is in the window
# (itself or a descendant); false after SECONDS.
wait_focus_in() {
    local want deadline=$(($(now_ms) + $2 * 1000))
    want="$(xid "$1")"
    while [ "$(now_ms)" -lt "$deadline" ]; do
        [ "$(focus_owner)" = "$want" ] && return 0
        sleep 0.05
    done
    return 1
}

# Copies the trace and the probes into the screenshots folder.
keep_records() {
    cp "$work/trace.txt" "$shots/trace.txt" 2>/dev/null || true
    cp "$work/results.txt" "$shots/probes.txt"
}
failed=0
check() { # check DESCRIPTION CONDITION...
    local what="$1"
    shift
    if "$@"; then
        echo "ok    $what"
    else
        echo "FAIL  $what"
        failed=1
    fi
}

# --- Ardour ------------------------------------------------------------------------
ardour_gui_start() {
    (cd "$work" && exec ardour -n -a "$session/$name.ardour") >"$work/ardour.log" 2>&1 &
    pids+=("$!")

    main_win="$(wait_window "^$name - Ardour$" 120)" || fail "Ardour's main window did not appear"
    lua_win="$(wait_window "Lua - Ardour$" 30)" || fail "the Scripting window did not appear"
    known_window "$main_win" "Ardour's main window"
    known_window "$lua_win" "Ardour's Scripting window"
    # Both shown and at their places (Ardour restores them there from the
    # settings above; the window manager's move makes sure).
    place_window "$main_win" 0 0 1250 1000 || fail "Ardour's main window did not come to its place and size"
    place_window "$lua_win" 1270 560 640 480 || fail "the Scripting window did not come to its place and size"
    # No dialog left over (e.g. the engine's): only the two windows are there.
    local others
    others="$(wmctrl -l | awk -v a="$main_win" -v b="$lua_win" '$1 != a && $1 != b')"
    [ -z "$others" ] || fail "unexpected windows: $others"
    shot "ardour-started"

    # One line in the Scripting window loads parameter-probe.lua; Run runs it
    # again each time. The line is typed once the click gave the window the
    # keyboard.
    xdotool mousemove --window "$lua_win" 320 120 click 1
    wait_focus_in "$lua_win" 30 || fail "a click in the Scripting window did not give it the X focus ($(focus_where))"
    xdotool key ctrl+a
    xdotool type --delay 10 "local f=io.open(\"$here/parameter-probe.lua\") load(f:read(\"a\"))(\"$work\") f:close()"
    : >"$work/results.txt"
    probe setup >/dev/null
    grep -q "error=" "$work/results.txt" && fail "probe failed: $(cat "$work/results.txt")"

    # The Mixer page (Alt+M, Ardour's "show-mixer"), once the main window has
    # the keyboard; the processor box of the track's strip, whose first entry,
    # Quillmarsh, shows in red once the page is drawn.
    xdotool windowactivate --sync "$main_win"
    wait_focus_in "$main_win" 30 || fail "the main window did not get the X focus ($(focus_where))"
    xdotool key alt+m
    wait_painted "$main_win" 60x8+280+203 'r > g + 30 && r > b + 30' 100 30 ||
        fail "the Mixer page does not show Quillmarsh in the track's strip"
    shot "mixer"
    local mx my
    read -r mx my < <(origin "$main_win")
    proc_x=$((mx + 310)) proc_y=$((my + 207))
}
# place_window WIN X Y W H: moves and sizes a top-level through the window
# manager (its frame at X,Y, its client W x H) and waits until it is shown at
# that size and stays where it is.
place_window() {
    local deadline=$(($(now_ms) + 30000)) at previous=""
    wmctrl -i -r "$1" -e "0,$2,$3,$4,$5"
    while [ "$(now_ms)" -lt "$deadline" ]; do
        at="$(xwininfo -id "$1" 2>/dev/null | awk '/Absolute upper-left X/ { x = $NF } /Absolute upper-left Y/ { y = $NF }
            /^ *Width:/ { w = $2 } /^ *Height:/ { h = $2 } /Map State:/ { m = $NF } END { print x, y, w, h, m }')"
        if [ "$at" = "$previous" ] && [[ "$at" == *" $4 $5 IsViewable" ]]; then
            return 0
        fi
        previous="$at"
        sleep 0.1
    done
    return 1
}
