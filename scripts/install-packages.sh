#!/usr/bin/env bash
# Installs the Debian 12 packages a group of tasks needs.
#   build    : everything to build the plug-in
#   test     : build, plus what the test suite needs
#   windows  : build, plus the Windows cross build and its smoke test under Wine
#   bench    : test, plus Google Benchmark for the benchmark programs and the
#              peer plug-in the hosted benchmark runs beside ours (zam-plugins)
#   ardour   : the by-hand checks in a real host (tests/ardour): Ardour 7.3 run
#              headless through its Lua interpreter, a peer plug-in as the
#              control (zam-plugins), Xvfb and sox; its GUI under openbox,
#              driven with xdotool and wmctrl, screenshots with ImageMagick
# Uses sudo when not run as root.
set -euo pipefail

build_packages=(
    juce-modules-source juce-modules-source-data juce-tools
    cmake ninja-build pkg-config g++
    libasound2-dev libfreetype-dev libx11-dev libxext-dev libxinerama-dev
    libxrandr-dev libxcursor-dev libxrender-dev libjpeg-dev libpng-dev zlib1g-dev
    fonts-roboto-slab
    # The build patches a copy of JUCE's modules (cmake/juce-patches/).
    patch
    # Google Highway: vector maths with the instruction set chosen at run time.
    # The scripts link a static build of Debian's source package into the
    # bundle (build-highway.sh, which unpacks it with dpkg-source); a plain
    # CMake build without -Dhwy_DIR takes the shared libhwy-dev.
    libhwy-dev dpkg-dev
    # The framework's widgets draw in its default typeface: without a system
    # font they would show no text at all.
    fonts-dejavu-core
)

# The runtime libraries of the prebuilt validators (run-validators.sh) are here
# too: pluginval needs ALSA, FreeType and Fontconfig.
test_packages=(
    libgtest-dev xvfb xauth x11-utils
    libasound2 libfreetype6 libfontconfig1
    # The hosted window tests click through the X server's XTEST extension and
    # read the time stamps of those clicks through its input extension.
    libxtst-dev libxi-dev
    # Some run under a window manager, as on a desktop, some of them also on an
    # X server whose clock runs slow (libfaketime).
    openbox faketime
)

# mingw-w64 (posix threads) and its zlib; Wine to run the smoke test. (The
# image codecs are built for Windows from Debian's sources, unpacked with
# dpkg-dev from the build packages.) The smoke test opens the plug-in's window on
# a private Xvfb display and clicks it through XTEST (the X display agent).
windows_packages=(
    g++-mingw-w64-x86-64-posix libz-mingw-w64-dev wine64
    xvfb x11-utils libxtst-dev libxi-dev
)

# ardour7-lua runs Ardour's session engine without its window (the check uses
# its Dummy backend; JACK, with its dummy driver, for trying Ardour as many
# users run it); sox measures the recordings.
ardour_packages=(
    ardour jackd2 zam-plugins sox xvfb xauth x11-utils
    openbox xdotool wmctrl imagemagick
)

packages=()
for group in "$@"; do
    case "$group" in
        build) packages+=("${build_packages[@]}") ;;
        test)  packages+=("${build_packages[@]}" "${test_packages[@]}") ;;
        windows) packages+=("${build_packages[@]}" "${windows_packages[@]}") ;;
        bench) packages+=("${build_packages[@]}" "${test_packages[@]}" libbenchmark-dev zam-plugins) ;;
        ardour) packages+=("${ardour_packages[@]}") ;;
        *) echo "unknown package group: $group" >&2; exit 2 ;;
    esac
done

if [ "${#packages[@]}" -eq 0 ]; then
    echo "usage: $0 build|test|windows|bench|ardour ..." >&2
    exit 2
fi

as_root=()
if [ "$(id -u)" -ne 0 ]; then
    as_root=(sudo)
fi

export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -q
"${as_root[@]}" apt-get install -y -q --no-install-recommends "${packages[@]}"
