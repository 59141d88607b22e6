#!/usr/bin/env bash
# Fresh machine to test results: installs what the tests need, builds the
# plug-in and the test programs, and runs the whole suite.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${QUILLMARSH_TEST_BUILD_DIR:-$root/build/tests}"
jobs="$(nproc)"

"$root/scripts/install-packages.sh" test

echo "== Release build and tests"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMARSH_BUILD_TESTS=ON
cmake --build "$build_dir" --parallel "$jobs"
# The editor tests need an X display; the others do not mind one.
xvfb-run -a ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 600

echo "== Windows x86-64 cross build and smoke test under Wine"
# Its own build tree (build/windows); see scripts/build-windows.sh.
"$root/scripts/build-windows.sh"
