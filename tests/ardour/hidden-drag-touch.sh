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
# What it does, from scratch each time:
#  - a private HOME in a new temp folder (Ardour's config, its plug-in cache
#    and the plug-in's ~/.config land there); the bundle copied to ~/.vst3 and
#    scanned with Ardour's own VST3 scanner;
#  - a session made by ardour7-lua (hidden-drag-touch-session.lua): one stereo
#    track "Track" with Quillmarsh on it, Dummy backend;
#  - a private Xvfb (1920x1080x24) with openbox (scripts/with-xvfb.sh), and
#    the GUI `ardour` on it, its config seeded so that it starts the Dummy
#    backend by itself and opens Window > Scripting and the Mixer;
#  - in the Scripting window it types one line that runs
#    hidden-drag-touch-probe.lua, and presses Run for each probe: it reads the
#    threshold, its touch state and automation mode, the bypass parameter and
#    the insert's active state from Ardour and appends them to a results file;
#  - the sequence, with xdotool: set the threshold's automation to Touch
#    (Lua), double-click Quillmarsh in the mixer strip, press the THRESHOLD
#    knob (editor (70,520)), drag up, close the plug-in window with the button
#    still held (wmctrl -i -c: the window manager's close, WM_DELETE_WINDOW),
#    wait until the window is unmapped, release, probe, wait 5 s, probe,
#    reopen by double-clicking the processor again, probe, move the pointer
#    onto BYPASS (editor (768,40)) without clicking, probe, click BYPASS once,
#    probe, click it a second time, probe. The transport stays stopped
#    throughout.
#  - beside the probes, a passive trace: an Action Hook
#    (hidden-drag-touch-trace-hook.lua, put in the private config's ui_scripts
#    by hidden-drag-touch-make-hook.lua) logs the touch state every 100 ms, so
#    the state while the button is held is seen too.
#
# Files saved in the screenshots folder: NN-*.png, probes.txt (the probes),
# touch-trace.txt (the trace).
#
# Prints the probes and a summary. Exit status: 0 when every check passes
# (the touch ends with the release, the first click switches bypass, the
# threshold keeps the drag's value), 1 when a check fails, 2 when something
# could not be measured.
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
root="$(cd "$here/../.." && pwd)"
arguments=("$@")

usage() {
    echo "usage: $0 [--shots DIR] [--keep] [--drag PX] BUNDLE" >&2
    exit 2
}

shots=""
keep=0
drag=30
bundle=""
while [ "$#" -gt 0 ]; do
    case "$1" in
        --shots) [ "$#" -ge 2 ] || usage; shots="$2"; shift 2 ;;
        --keep) keep=1; shift ;;
        --drag) [ "$#" -ge 2 ] || usage; drag="$2"; shift 2 ;;
        -h|--help) usage ;;
        -*) usage ;;
        *) [ -z "$bundle" ] || usage; bundle="$1"; shift ;;
    esac
done
[ -n "$bundle" ] || usage
[[ "$drag" =~ ^[0-9]+$ ]] && [ "$drag" -ge 3 ] || usage

die() {
    echo "hidden-drag-touch: $*" >&2
    exit 2
}

[ -d "$bundle" ] || die "no bundle at $bundle"
bundle="$(cd "$bundle" && pwd)"
[ -f "$bundle/Contents/x86_64-linux/Quillmarsh.so" ] || die "$bundle holds no Contents/x86_64-linux/Quillmarsh.so"
scanner=/usr/lib/ardour7/ardour-vst3-scanner
for tool in ardour ardour7-lua Xvfb xdpyinfo xprop openbox xdotool wmctrl xwininfo import; do
    command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-packages.sh ardour)"
done
[ -x "$scanner" ] || die "$scanner is missing"

# Everything below runs on a private Xvfb display with openbox managing it,
# which lives as long as the script: the script runs itself again under it.
if [ -z "${QUILLMARSH_ARDOUR_PRIVATE_DISPLAY:-}" ]; then
    QUILLMARSH_ARDOUR_PRIVATE_DISPLAY=1 exec "$root/scripts/with-xvfb.sh" --window-manager openbox \
        "$0" "${arguments[@]}"
fi

if [ -z "$shots" ]; then
    shots="$(mktemp -d "${TMPDIR:-/tmp}/hidden-drag-touch-shots.XXXXXX")"
fi
mkdir -p "$shots"
shots="$(cd "$shots" && pwd)"

work="$(mktemp -d "${TMPDIR:-/tmp}/hidden-drag-touch.XXXXXX")"
pids=()
cleanup() {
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
trap cleanup EXIT

export HOME="$work/home"
export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
mkdir -p "$HOME/.vst3"
cp -a "$bundle" "$HOME/.vst3/Quillmarsh.vst3"
module="$HOME/.vst3/Quillmarsh.vst3/Contents/x86_64-linux/Quillmarsh.so"

# --- plug-in scan and session ------------------------------------------------
if ! LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$HOME/.vst3/Quillmarsh.vst3" >"$work/scan.log" 2>&1 ||
    ! grep -q "Found Plugin: Quillmarsh" "$work/scan.log"; then
    cat "$work/scan.log" >&2
    die "Ardour's VST3 scanner did not find Quillmarsh (log above)"
fi
name=hdt
session="$work/session/$name"
if ! (cd "$work" && timeout 180 ardour7-lua "$here/hidden-drag-touch-session.lua" "$session" "$name" "$module") \
        >"$work/make-session.log" 2>&1 || ! grep -q '^@@ saved' "$work/make-session.log"; then
    tail -n 30 "$work/make-session.log" >&2
    die "could not make the session (log above)"
fi
grep -q '^@@ param [0-9]* Threshold$' "$work/make-session.log" &&
    grep -q '^@@ param [0-9]* Bypass$' "$work/make-session.log" ||
    die "Quillmarsh has no Threshold or no Bypass parameter"

# A passive trace: an Action Hook (hidden-drag-touch-trace-hook.lua) that every 100 ms
# writes the threshold's touch state, when it or the script's phase changed,
# to $work/trace.txt; it shows the touch state while the button is held, when
# no probe can run.
sed "s|@WORK@|$work|g" "$here/hidden-drag-touch-trace-hook.lua" >"$work/touch-trace-hook.lua"
if ! (cd "$work" && timeout 60 ardour7-lua "$here/hidden-drag-touch-make-hook.lua" "$work/touch-trace-hook.lua" \
        "Quillmarsh touch trace" "$work/hook.state") >"$work/make-hook.log" 2>&1 ||
    ! grep -q '^@@ hook' "$work/make-hook.log"; then
    tail -n 30 "$work/make-hook.log" >&2
    die "could not make the trace hook (log above)"
fi
phase() { echo "$1" >"$work/phase"; }
phase start

# Ardour's GUI settings (written after ardour7-lua, which may save its own):
# not a first run (.a7: no new-user wizard), the Dummy backend shown and
# started by itself, Window > Scripting open at a fixed place, the main window
# at a fixed size on the Mixer page.
config="$HOME/.config/ardour7"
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
    printf '    <LuaCallback lua="Lua 5.3" id="99999" name="Quillmarsh touch trace" signals="%s">' \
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

# --- helpers -----------------------------------------------------------------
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

# --- Ardour --------------------------------------------------------------------
(cd "$work" && exec ardour -n -a "$session/$name.ardour") >"$work/ardour.log" 2>&1 &
pids+=("$!")

main_win="$(wait_window "^$name - Ardour$" 120)" || fail "Ardour's main window did not appear"
lua_win="$(wait_window "Lua - Ardour$" 30)" || fail "the Scripting window did not appear"
sleep 3
wmctrl -i -r "$main_win" -e 0,0,0,1250,1000
wmctrl -i -r "$lua_win" -e 0,1270,560,640,480
sleep 1
# No dialog left over (e.g. the engine's): only the two windows are there.
others="$(wmctrl -l | awk -v a="$main_win" -v b="$lua_win" '$1 != a && $1 != b' )"
[ -z "$others" ] || fail "unexpected windows: $others"
shot "ardour-started"

# One line in the Scripting window loads hidden-drag-touch-probe.lua; Run runs it again each time.
xdotool mousemove --window "$lua_win" 320 120 click 1
sleep 0.3
xdotool key ctrl+a
xdotool type --delay 10 "local f=io.open(\"$here/hidden-drag-touch-probe.lua\") load(f:read(\"a\"))(\"$work\") f:close()"
: >"$work/results.txt"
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
    grep "^$1 " "$work/results.txt" | tail -n 1 | tr ' ' '\n' | awk -F= -v k="$2" '$1 == k { print $2 }'
}
probe setup >/dev/null
grep -q "error=" "$work/results.txt" && fail "probe failed: $(cat "$work/results.txt")"
[ "$(field setup auto_state)" = 2 ] || fail "the threshold's automation is not in Touch mode"

# The Mixer page (Alt+M, Ardour's "show-mixer"); the processor box of the
# track's strip: Quillmarsh is its first entry.
xdotool windowactivate --sync "$main_win"
sleep 0.3
xdotool key alt+m
sleep 1.5
shot "mixer"
read -r mx my < <(origin "$main_win")
proc_x=$((mx + 310)) proc_y=$((my + 207))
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
phase open
plug_win="$(open_plugin_window)" || fail "double-clicking Quillmarsh in the mixer strip opened no plug-in window"
sleep 2
read -r ex ey ew eh < <(editor_origin "$plug_win")
[ "$ew" -ge 1000 ] && [ "$eh" -ge 700 ] || fail "no plug-in view found in the plug-in window (${ew}x${eh})"
shot "plugin-window-open"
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
cp "$work/trace.txt" "$shots/touch-trace.txt" 2>/dev/null || true
cp "$work/results.txt" "$shots/probes.txt"

# --- summary -----------------------------------------------------------------
echo
echo "bundle: $bundle"
echo "plug-in window closed with the button held by: wmctrl -i -c (window manager close, openbox); reopened: $([ "$plug_win2" = "$plug_win" ] && echo "same X window (hidden, not deleted)" || echo "a new X window")"
echo "transport: stopped throughout; threshold automation: Touch"
printf '%-17s %9s %9s %9s %7s %9s\n' probe thr_norm thr_dB touching bypass active
for label in before-drag after-release hidden-5s reopened pointer-on-bypass first-click second-click; do
    printf '%-17s %9s %9s %9s %7s %9s\n' "$label" "$(field "$label" thr_norm)" "$(field "$label" thr_db)" \
        "$(field "$label" touching)" "$(field "$label" bypass)" "$(field "$label" insert_active)"
done
echo
echo "touch trace (every 100 ms, a line on each change; phase: the script's step):"
sed 's/^/    /' "$work/trace.txt" 2>/dev/null || echo "    (no trace)"
# Touch seen in the trace while the button was held in the open window.
held_touch="$(awk '$2 ~ /^phase=(pressed|dragging|held)$/ && $3 == "touching=true" { t = 1 }
                   $2 ~ /^phase=(pressed|dragging|held)$/ { seen = 1 }
                   END { print (seen ? (t ? "true" : "false") : "not sampled") }' "$work/trace.txt" 2>/dev/null)"
echo
echo "(0) touch state while the button was held, before the close (trace): $held_touch"
echo "(1) touch state after release, window hidden: $(field after-release touching) (after 5 s: $(field hidden-5s touching); after reopening, before the click: $(field reopened touching))"
echo "    pointer moved onto BYPASS, no click yet: threshold $(field reopened thr_db) -> $(field pointer-on-bypass thr_db) dB, touching: $(field pointer-on-bypass touching)"
echo "(2) first click on BYPASS: bypass=$(field first-click bypass) (insert active: $(field first-click insert_active)), threshold $(field pointer-on-bypass thr_db) -> $(field first-click thr_db) dB, touching after it: $(field first-click touching)"
echo "(3) threshold: before drag $(field before-drag thr_db) dB, after drag $(field after-release thr_db) dB, after first click $(field first-click thr_db) dB"
echo "    (second click: bypass=$(field second-click bypass), threshold $(field second-click thr_db) dB)"
echo "screenshots: $shots"

# --- checks ------------------------------------------------------------------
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
echo
check "the touch on threshold ended with the release, while the window was hidden" \
    [ "$(field after-release touching)" = false ]
check "the first click on BYPASS switched bypass" \
    awk -v b="$(field first-click bypass)" 'BEGIN { exit !(b > 0.5) }'
check "threshold kept the drag's value through the reopening and the click" \
    [ "$(field first-click thr_norm)" = "$(field after-release thr_norm)" ]
check "the drag moved threshold" \
    [ "$(field after-release thr_norm)" != "$(field before-drag thr_norm)" ]
exit "$failed"
