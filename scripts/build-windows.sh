#!/usr/bin/env bash
# Cross-builds the Windows x86-64 VST3 bundle on Debian 12 with mingw-w64 and
# runs its smoke test under Wine.
#
#   scripts/build-windows.sh [--no-smoke-test]
#
# Installs the packages it needs (apt-get), builds libpng, libjpeg and Google
# Highway for Windows from Debian's sources, builds the bundle and the smoke-test program,
# checks that the bundle imports only Windows' own DLLs, and (unless told not
# to) runs the smoke test under Wine, which opens the plug-in's window on a
# private X display. The bundle ends up in
# $QUILLMARSH_WINDOWS_BUILD_DIR (default build/windows) under
# Quillmarsh_artefacts/Release/VST3/Quillmarsh.vst3.
set -euo pipefail

run_smoke_test=1
case "${1:-}" in
    "") ;;
    --no-smoke-test) run_smoke_test=0 ;;
    *) echo "usage: $0 [--no-smoke-test]" >&2; exit 2 ;;
esac

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${QUILLMARSH_WINDOWS_BUILD_DIR:-$root/build/windows}"
mkdir -p "$build_dir"
build_dir="$(cd "$build_dir" && pwd)"

"$root/scripts/install-packages.sh" windows

codecs="$build_dir/image-codecs"
"$root/scripts/windows/build-image-codecs.sh" "$codecs"
highway="$build_dir/highway"
"$root/scripts/build-highway.sh" windows "$highway"

# JUCE is a package of the build machine: its CMake files sit in the machine's
# multiarch folder, which CMake does not search for a Windows target.
juce_config="$(dpkg -L juce-modules-source | grep '/JUCEConfig\.cmake$' | head -n 1)"

cmake -S "$root" -B "$build_dir" -G Ninja \
    -DCMAKE_TOOLCHAIN_FILE="$root/cmake/toolchains/mingw-w64-x86_64.cmake" \
    -DCMAKE_FIND_ROOT_PATH="$codecs/prefix;$highway/prefix" \
    -DJUCE_DIR="$(dirname "$juce_config")" \
    -Dhwy_DIR="$highway/prefix/lib/cmake/hwy" \
    -DCMAKE_BUILD_TYPE=Release \
    -DQUILLMARSH_BUILD_TESTS=OFF \
    -DQUILLMARSH_BUILD_WINDOWS_SMOKE_TEST=ON
cmake --build "$build_dir" --parallel "$(nproc)" --target Quillmarsh_VST3 quillmarsh_windows_smoke_test

bundle="$build_dir/Quillmarsh_artefacts/Release/VST3/Quillmarsh.vst3"
module="$bundle/Contents/x86_64-win/Quillmarsh.vst3"
smoke_test="$build_dir/tests/windows/WindowsSmokeTest.exe"

"$root/scripts/windows/check-windows-binary.sh" "$module" GetPluginFactory InitDll ExitDll
"$root/scripts/windows/check-windows-binary.sh" "$smoke_test"

if [ "$run_smoke_test" -eq 1 ]; then
    # The smoke test's X display agent runs on this machine, so it is built for
    # it, in a build tree of its own.
    cmake -S "$root/tests/windows/x11-agent" -B "$build_dir/x11-agent" -G Ninja -DCMAKE_BUILD_TYPE=Release
    cmake --build "$build_dir/x11-agent"
    "$root/scripts/windows/run-smoke-test.sh" "$smoke_test" "$bundle" "$build_dir/wine" \
        "$build_dir/x11-agent/quillmarsh_x11_agent"
fi

echo "Windows bundle: $bundle"
