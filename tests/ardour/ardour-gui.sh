# Shared steps of the by-hand checks in Debian's Ardour 7.3 GUI
# (hidden-drag-touch.sh, typing-after-clicks.sh); sourced by them, not run.
#
# The sourcing script sets `here` (tests/ardour), `root` (the repository),
# `arguments` (its own arguments, for running itself again), `keep` (1 keeps
# the work folder) and `shots` (the screenshots folder, may be empty), and
# uses what follows in this order:
#
#   ardour_gui_on_private_display SCRIPT   runs SCRIPT again on a private Xvfb
#                                           display with openbox, unless it
#                                           runs there already
#   ardour_gui_prepare BUNDLE NAME         a temp HOME with the bundle in
#                                           ~/.vst3, scanned by Ardour; a
#                                           session NAME with one stereo track
#                                           "Track" holding Quillmarsh
#   ardour_gui_write_config [UI_SCRIPTS]   Ardour's GUI settings (Dummy
#                                           backend started by itself, Window >
#                                           Scripting open, Mixer page), and
#                                           the given ui_scripts file
#   ardour_gui_start                        Ardour's window and its Scripting
#                                           window, with the probe loaded
#   ardour_gui_show_mixer                   the Mixer page
#   probe LABEL, field LABEL KEY            hidden-drag-touch-probe.lua's values
#   open_plugin_window                      double-clicks Quillmarsh in the
#                                           mixer strip; prints the window id
#   editor_origin WINDOW                    the plug-in's view: "X Y W H"
#
# Everything started is ended, newest first, by process id when the script
# exits; the work folder goes too unless keep=1.

die() {
    echo "$(basename "$0" .sh): $*" >&2
    exit 2
}

ardour_gui_on_private_display() {
    if [ -z "${QUILLMARSH_ARDOUR_PRIVATE_DISPLAY:-}" ]; then
        QUILLMARSH_ARDOUR_PRIVATE_DISPLAY=1 exec "$root/scripts/with-xvfb.sh" --window-manager openbox \
            "$1" "${arguments[@]}"
    fi
}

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
    local bundle="$1" tool scanner=/usr/lib/ardour7/ardour-vst3-scanner
    name="$2"
    [ -d "$bundle" ] || die "no bundle at $bundle"
    bundle="$(cd "$bundle" && pwd)"
    [ -f "$bundle/Contents/x86_64-linux/Quillmarsh.so" ] || die "$bundle holds no Contents/x86_64-linux/Quillmarsh.so"
    for tool in ardour ardour7-lua Xvfb xdpyinfo xprop openbox xdotool wmctrl xwininfo import; do
        command -v "$tool" >/dev/null || die "$tool is missing (scripts/install-packages.sh ardour)"
    done
    [ -x "$scanner" ] || die "$scanner is missing"

    if [ -z "$shots" ]; then
        shots="$(mktemp -d "${TMPDIR:-/tmp}/$name-shots.XXXXXX")"
    fi
    mkdir -p "$shots"
    shots="$(cd "$shots" && pwd)"

    work="$(mktemp -d "${TMPDIR:-/tmp}/$name.XXXXXX")"
    trap ardour_gui_cleanup EXIT

    export HOME="$work/home"
    export XDG_CONFIG_HOME="$HOME/.config" XDG_CACHE_HOME="$HOME/.cache" XDG_DATA_HOME="$HOME/.local/share"
    mkdir -p "$HOME/.vst3"
    cp -a "$bundle" "$HOME/.vst3/Quillmarsh.vst3"
    module="$HOME/.vst3/Quillmarsh.vst3/Contents/x86_64-linux/Quillmarsh.so"

    if ! LD_LIBRARY_PATH=/usr/lib/ardour7 "$scanner" -f "$HOME/.vst3/Quillmarsh.vst3" >"$work/scan.log" 2>&1 ||
        ! grep -q "Found Plugin: Quillmarsh" "$work/scan.log"; then
        cat "$work/scan.log" >&2
        die "Ardour's VST3 scanner did not find Quillmarsh (log above)"
    fi
    session="$work/session/$name"
    if ! (cd "$work" && timeout 180 ardour7-lua "$here/hidden-drag-touch-session.lua" "$session" "$name" "$module") \
            >"$work/make-session.log" 2>&1 || ! grep -q '^@@ saved' "$work/make-session.log"; then
        tail -n 30 "$work/make-session.log" >&2
        die "could not make the session (log above)"
    fi
    grep -q '^@@ param [0-9]* Threshold$' "$work/make-session.log" &&
        grep -q '^@@ param [0-9]* Bypass$' "$work/make-session.log" ||
        die "Quillmarsh has no Threshold or no Bypass parameter"
}

# Ardour's GUI settings (written after ardour7-lua, which may save its own):
# not a first run (.a7: no new-user wizard), the Dummy backend shown and
# started by itself, Window > Scripting open at a fixed place, the main window
# at a fixed size on the Mixer page.
ardour_gui_write_config() {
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
    if [ -n "${1:-}" ]; then
        cp "$1" "$config/ui_scripts"
    fi
    cat >"$config/instant.xml" <<'EOF'
<?xml version="1.0" encoding="UTF-8"?>
<instant>
  <Main x="0" y="0" w="1250" h="1000" current-tab="mixer"/>
</instant>
EOF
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

# Ardour's window on the Mixer page and its Scripting window, in which one line
# loads hidden-drag-touch-probe.lua; each probe presses Run.
ardour_gui_start() {
    local others
    (cd "$work" && exec ardour -n -a "$session/$name.ardour") >"$work/ardour.log" 2>&1 &
    pids+=("$!")

    main_win="$(wait_window "^$name - Ardour$" 120)" || fail "Ardour's main window did not appear"
    lua_win="$(wait_window "Lua - Ardour$" 30)" || fail "the Scripting window did not appear"
    sleep 3
    wmctrl -i -r "$main_win" -e 0,0,0,1250,1000
    wmctrl -i -r "$lua_win" -e 0,1270,560,640,480
    sleep 1
    # No dialog left over (e.g. the engine's): only the two windows are there.
    others="$(wmctrl -l | awk -v a="$main_win" -v b="$lua_win" '$1 != a && $1 != b')"
    [ -z "$others" ] || fail "unexpected windows: $others"
    shot "ardour-started"

    xdotool mousemove --window "$lua_win" 320 120 click 1
    sleep 0.3
    xdotool key ctrl+a
    xdotool type --delay 10 "local f=io.open(\"$here/hidden-drag-touch-probe.lua\") load(f:read(\"a\"))(\"$work\") f:close()"
    : >"$work/results.txt"
}

# The Mixer page (Alt+M, Ardour's "show-mixer"); the processor box of the
# track's strip: Quillmarsh is its first entry.
ardour_gui_show_mixer() {
    local mx my
    xdotool windowactivate --sync "$main_win"
    sleep 0.3
    xdotool key alt+m
    sleep 1.5
    shot "mixer"
    read -r mx my < <(origin "$main_win")
    proc_x=$((mx + 310)) proc_y=$((my + 207))
}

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
