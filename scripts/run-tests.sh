#!/usr/bin/env bash
# Fresh machine to test results: installs what the tests need, builds the
# plug-in and the test programs, and runs the whole suite.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${QUILLMARSH_TEST_BUILD_DIR:-$root/build/tests}"
jobs="$(nproc)"

"$root/scripts/install-packages.sh" test

# Highway linked in statically, as build-and-install.sh ships it.
highway="$root/build/highway"
"$root/scripts/build-highway.sh" linux "$highway"
highway_option=(-Dhwy_DIR="$highway/prefix/lib/cmake/hwy")

echo "== Release build and tests"
cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMARSH_BUILD_TESTS=ON "${highway_option[@]}"
cmake --build "$build_dir" --parallel "$jobs"
# The bundle must load on a machine without Debian's libhwy.
"$root/scripts/check-linux-bundle.sh" "$build_dir/Quillmarsh_artefacts/Release/VST3/Quillmarsh.vst3"
# The editor tests need an X display; the others do not mind one.
"$root/scripts/with-xvfb.sh" ctest --test-dir "$build_dir" --output-on-failure --parallel "$jobs" --timeout 600

# pluginval and Steinberg's validator on the bundle just built; skipped, with a
# line saying so, when $QUILLMARSH_VALIDATORS does not name their folder.
"$root/scripts/run-validators.sh" "$build_dir/Quillmarsh_artefacts/Release/VST3/Quillmarsh.vst3" "$build_dir/validation"

# The unit and editor tests (the state fuzzing included) again under
# AddressSanitizer and UndefinedBehaviorSanitizer, and the concurrency tests
# under ThreadSanitizer. Optimised lightly and without NDEBUG, so JUCE's own
# debug checks are on as well.
run_sanitized() {
    local name="$1" sanitizer="$2" filter="$3"
    local dir="$root/build/$name"
    echo "== Unit tests under -fsanitize=$sanitizer"
    cmake -S "$root" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-g -O1" \
        -DQUILLMARSH_BUILD_TESTS=ON -DQUILLMARSH_SANITIZER="$sanitizer" "${highway_option[@]}"
    cmake --build "$dir" --parallel "$jobs" --target quillmarsh_unit_tests quillmarsh_editor_tests
    local home program
    for program in quillmarsh_unit_tests quillmarsh_editor_tests; do
        home="$(mktemp -d)"
        HOME="$home" "$root/scripts/with-xvfb.sh" "$dir/tests/$program" --gtest_filter="$filter"
        rm -rf "$home"
    done
}

ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1" \
    run_sanitized asan address,undefined '*'
TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1" \
    run_sanitized tsan thread '*Concurren*'

echo "== Windows x86-64 cross build and smoke test under Wine"
# Its own build tree (build/windows); see scripts/build-windows.sh.
"$root/scripts/build-windows.sh"
