#!/usr/bin/env bash
# Builds Google Highway (the vector-maths library of the signal path) as a
# static library into a build-local prefix, from Debian's own source package,
# for this machine (linux) or for 64-bit Windows (windows, with mingw-w64).
#
#   scripts/build-highway.sh linux|windows WORK_DIR
#
# Debian ships Highway only as a shared library, and only for the build
# machine. A plug-in that needed libhwy.so at run time would not load on a
# machine without it, so the bundle links it in statically instead: on Linux
# with its symbols hidden, so that a host which has loaded a Highway of its
# own cannot get the two mixed up. The sources come through a private apt
# configuration under WORK_DIR, so the machine's own apt sources stay as they
# are. The result is WORK_DIR/prefix (include/, lib/, and the CMake package
# files: pass -Dhwy_DIR=WORK_DIR/prefix/lib/cmake/hwy); a second run with the
# same sources reuses it.
set -euo pipefail

if [ "$#" -ne 2 ] || { [ "$1" != linux ] && [ "$1" != windows ]; }; then
    echo "usage: $0 linux|windows WORK_DIR" >&2
    exit 2
fi

platform="$1"
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
mkdir -p "$2"
work="$(cd "$2" && pwd)"
prefix="$work/prefix"
jobs="$(nproc)"

# Only the library: its run-time CPU detection and target choice. The vector
# code itself is in headers that the plug-in compiles.
platform_options=()
case "$platform" in
    linux)
        # Position-independent, for the plug-in's shared module; hidden, so
        # that the module neither exports Highway's symbols nor binds to
        # another copy of them.
        platform_options+=(
            -DCMAKE_POSITION_INDEPENDENT_CODE=ON
            -DCMAKE_CXX_VISIBILITY_PRESET=hidden
            -DCMAKE_VISIBILITY_INLINES_HIDDEN=ON)
        ;;
    windows)
        # -muse-unaligned-vector-move: see cmake/QuillmarshWindows.cmake.
        platform_options+=(
            -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
            -DCMAKE_POSITION_INDEPENDENT_CODE=ON
            -DCMAKE_CXX_FLAGS="-Wa,-muse-unaligned-vector-move")
        ;;
esac

. "$root/scripts/debian-sources.sh"
fetch_debian_sources "$work" highway
source_dir="$(unpack_debian_source "$work" highway)"

stamp="$prefix/.built-from"
wanted="$(basename "$source_dir") ($platform)"
if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    echo "-- highway already built in $prefix ($wanted)"
    exit 0
fi

rm -rf "$prefix" "$work/build"
echo "-- building $wanted, static"
cmake -S "$source_dir" -B "$work/build" -G Ninja -Wno-dev \
    "${platform_options[@]}" \
    -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF \
    -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_TESTS=OFF \
    -DHWY_ENABLE_INSTALL=ON -DHWY_WARNINGS_ARE_ERRORS=OFF >/dev/null
cmake --build "$work/build" --parallel "$jobs"
cmake --install "$work/build" >/dev/null

# The vector maths functions (header only) are part of Highway's contrib
# folder, whose libraries (sorting, image helpers) the plug-in does not need.
mkdir -p "$prefix/include/hwy/contrib/math"
cp "$source_dir/hwy/contrib/math/math-inl.h" "$prefix/include/hwy/contrib/math/"

echo "$wanted" > "$stamp"
echo "-- highway installed in $prefix"
