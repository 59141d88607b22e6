#!/usr/bin/env bash
# Builds the Release bundle and the hosted benchmark, installs the peer
# compressor (Debian's zam-plugins), and runs both bundles side by side:
# CPU time of each (median of 3), the ratio, and the 99th-percentile and
# worst block times, for the defaults and the two reference configurations.
#
#   bench/run-hosted-benchmark.sh [benchmark options, e.g. --seconds 60]
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build_dir="${QUILLMARSH_BENCH_BUILD_DIR:-$root/build/bench}"

"$root/scripts/install-packages.sh" bench

# The bundle as build-and-install.sh ships it: Highway linked in statically.
highway="$root/build/highway"
"$root/scripts/build-highway.sh" linux "$highway"

cmake -S "$root" -B "$build_dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
    -DQUILLMARSH_BUILD_TESTS=OFF -DQUILLMARSH_BUILD_BENCHMARKS=ON -Dhwy_DIR="$highway/prefix/lib/cmake/hwy"
cmake --build "$build_dir" --parallel "${QUILLMARSH_BUILD_JOBS:-4}" --target quillmarsh_hosted_bench

peer="$(dpkg -L zam-plugins | grep -E '/ZamCompX2\.vst3$' | head -n 1)"
if [ -z "$peer" ]; then
    echo "zam-plugins has no ZamCompX2.vst3" >&2
    exit 1
fi

"$build_dir/bench/quillmarsh_hosted_bench" --peer "$peer" "$@"
