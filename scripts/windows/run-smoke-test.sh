#!/usr/bin/env bash
# Runs the Windows smoke-test program under Wine against a Windows bundle.
#
#   scripts/windows/run-smoke-test.sh SMOKE_TEST_EXE BUNDLE WINE_DIR X11_AGENT
#
# Wine gets a prefix of its own under WINE_DIR (made on first use, so the
# plug-in's per-user folder lands in there) and HOME points there too; nothing
# of the user's Wine setup or home is read or written. Wine shows its windows on
# a private Xvfb display (scripts/with-xvfb.sh) that lives for this run only,
# and the program runs under the X display agent X11_AGENT (built from
# tests/windows/x11-agent), which clicks its window and reads back the screen for
# it. Every Wine step has a time limit, so a hang fails the run instead of
# blocking it.
set -euo pipefail

if [ "$#" -ne 4 ]; then
    echo "usage: $0 SMOKE_TEST_EXE BUNDLE WINE_DIR X11_AGENT" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
smoke_test="$(realpath "$1")"
bundle="$(realpath "$2")"
mkdir -p "$3"
wine_dir="$(realpath "$3")"
agent="$(realpath "$4")"

# Debian installs the 64-bit loader here; the "wine" wrapper package is not needed.
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver

export WINEPREFIX="$wine_dir/prefix"
export WINEDEBUG=-all
# Skip the Mono and Gecko installers that a new prefix would otherwise offer,
# and the menu builder that would write desktop entries.
export WINEDLLOVERRIDES="mscoree=d;mshtml=d;winemenubuilder.exe=d"
export HOME="$wine_dir/home"
unset DISPLAY WAYLAND_DISPLAY
mkdir -p "$HOME"

stop_wine() { timeout 60 "$wineserver" -k >/dev/null 2>&1 || true; }
trap stop_wine EXIT

if [ ! -f "$WINEPREFIX/system.reg" ]; then
    echo "-- creating the Wine prefix $WINEPREFIX"
    timeout 300 "$wine" wineboot --init >/dev/null 2>&1
    timeout 120 "$wineserver" --wait
fi

# The private display has no window manager, and Wine would wait two seconds
# for one each time a window it leaves to the manager closes: it is told to
# manage none.
if ! grep -q '^"Managed"="N"' "$WINEPREFIX/user.reg"; then
    timeout 60 "$wine" reg add 'HKCU\Software\Wine\X11 Driver' /v Managed /d N /f >/dev/null 2>&1
    timeout 60 "$wineserver" --wait
fi

# Wine's drive Z: is the root of this machine's file system.
to_windows_path() { printf 'Z:%s' "${1//\//\\}"; }

echo "-- running $(basename "$smoke_test") under $("$wine" --version), on a private X display"
# Wine's own processes (its desktop, its services) stay on the display for a
# while after the program ends: they go before the display does.
run_on_display() {
    local status=0
    "$agent" "$wine" "$smoke_test" || status=$?
    stop_wine
    return "$status"
}
export -f run_on_display stop_wine
export agent wine wineserver smoke_test
QUILLMARSH_VST3="$(to_windows_path "$bundle")" timeout 600 \
    "$root/scripts/with-xvfb.sh" bash -c run_on_display
