#!/usr/bin/env bash
# Builds libpng and libjpeg (libjpeg-turbo) for 64-bit Windows as static
# libraries into a build-local prefix, from Debian's own source packages.
#
#   scripts/windows/build-image-codecs.sh WORK_DIR
#
# JUCE as packaged by Debian has its bundled image codecs stripped and expects
# the system's, and Debian ships no mingw-w64 build of these two. The sources
# come through a private apt configuration under WORK_DIR, so the machine's own
# apt sources stay as they are. The result is WORK_DIR/prefix (include/, lib/);
# a second run with the same sources reuses it.
set -euo pipefail

if [ "$#" -ne 1 ]; then
    echo "usage: $0 WORK_DIR" >&2
    exit 2
fi

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
mkdir -p "$1"
work="$(cd "$1" && pwd)"
prefix="$work/prefix"
toolchain="$root/cmake/toolchains/mingw-w64-x86_64.cmake"
sysroot=/usr/x86_64-w64-mingw32
jobs="$(nproc)"

. "$root/scripts/debian-sources.sh"
fetch_debian_sources "$work" libpng1.6 libjpeg-turbo

png_source="$(unpack_debian_source "$work" libpng1.6)"
jpeg_source="$(unpack_debian_source "$work" libjpeg-turbo)"
stamp="$prefix/.built-from"
wanted="$(basename "$png_source") $(basename "$jpeg_source")"

if [ -f "$stamp" ] && [ "$(cat "$stamp")" = "$wanted" ]; then
    echo "-- image codecs already built in $prefix ($wanted)"
    exit 0
fi

rm -rf "$prefix"
common_cmake=(
    -G Ninja -Wno-dev
    -DCMAKE_TOOLCHAIN_FILE="$toolchain"
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_INSTALL_PREFIX="$prefix"
    -DCMAKE_POSITION_INDEPENDENT_CODE=ON
)

echo "-- building $(basename "$png_source") (static)"
cmake -S "$png_source" -B "$work/build-png" "${common_cmake[@]}" \
    -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_TESTS=OFF -DPNG_EXECUTABLES=OFF \
    -DPNG_HARDWARE_OPTIMIZATIONS=ON \
    -DZLIB_INCLUDE_DIR="$sysroot/include" -DZLIB_LIBRARY="$sysroot/lib/libz.a" >/dev/null
cmake --build "$work/build-png" --parallel "$jobs"
cmake --install "$work/build-png" >/dev/null

echo "-- building $(basename "$jpeg_source") (static)"
# No SIMD: that needs nasm, and the plug-in decodes no JPEG on the audio path.
cmake -S "$jpeg_source" -B "$work/build-jpeg" "${common_cmake[@]}" \
    -DENABLE_SHARED=OFF -DENABLE_STATIC=ON -DWITH_SIMD=OFF -DWITH_TURBOJPEG=OFF >/dev/null
cmake --build "$work/build-jpeg" --parallel "$jobs"
cmake --install "$work/build-jpeg" >/dev/null

# JUCE includes jpeglib.h with JPEG_INTERNALS defined, which pulls in the
# private jpegint.h, so it has to be installed too.
cp "$jpeg_source/jpegint.h" "$prefix/include/"

# JUCE includes jpeglib.h inside a namespace of its own, after <windows.h>, and
# then names that namespace's "boolean". The Windows jconfig.h skips its typedef
# once <rpcndr.h> has been read, so make it unconditional; <rpcndr.h> declares
# the same type, which C++ accepts twice.
jconfig="$prefix/include/jconfig.h"
if ! grep -q '^#ifndef __RPCNDR_H__' "$jconfig"; then
    echo "unexpected jconfig.h layout in $jconfig" >&2
    exit 1
fi
sed -i '/^#ifndef __RPCNDR_H__/{N;N;s/^#ifndef __RPCNDR_H__[^\n]*\n\(typedef unsigned char boolean;\)\n#endif/\1/}' "$jconfig"
if grep -q '__RPCNDR_H__' "$jconfig" || ! grep -q '^typedef unsigned char boolean;' "$jconfig"; then
    echo "could not make the boolean typedef unconditional in $jconfig" >&2
    exit 1
fi

echo "$wanted" > "$stamp"
echo "-- image codecs installed in $prefix"
