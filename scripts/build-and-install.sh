#!/usr/bin/env bash
# Fresh machine to installed plug-in: installs the build packages, builds the
# Release VST3 and copies the bundle into the user's VST3 folder (~/.vst3).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${QUILLMARSH_BUILD_DIR:-$root/build/release}"

"$root/scripts/install-packages.sh" build

# Highway linked in statically: the bundle must not need libhwy at run time.
highway="$root/build/highway"
"$root/scripts/build-highway.sh" linux "$highway"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUILLMARSH_BUILD_TESTS=OFF \
    -Dhwy_DIR="$highway/prefix/lib/cmake/hwy"
cmake --build "$build_dir" --target Quillmarsh_VST3 --parallel "$(nproc)"

bundle="$build_dir/Quillmarsh_artefacts/Release/VST3/Quillmarsh.vst3"
destination="${HOME}/.vst3"
mkdir -p "$destination"
rm -rf "$destination/Quillmarsh.vst3"
cp -R "$bundle" "$destination/"

echo "Installed Quillmarsh.vst3 into $destination/Quillmarsh.vst3"
