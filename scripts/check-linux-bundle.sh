#!/usr/bin/env bash
# Checks that the Linux VST3 bundle does not need Google Highway at run time:
# Debian's libhwy is a shared library of the build machine, which a user's
# machine may well not have, so the bundle links Highway in statically
# (scripts/build-highway.sh). Its module must neither name libhwy among the
# libraries it needs, nor leave a Highway symbol to be found elsewhere, nor
# export one of its own.
#
#   scripts/check-linux-bundle.sh BUNDLE
set -euo pipefail

if [ "$#" -ne 1 ]; then
    echo "usage: $0 BUNDLE" >&2
    exit 2
fi

bundle="$1"
module="$bundle/Contents/x86_64-linux/$(basename "$bundle" .vst3).so"

if [ ! -f "$module" ]; then
    echo "no module at $module" >&2
    exit 1
fi

failed=0
needed="$(readelf -dW "$module" | awk '/\(NEEDED\)/ { gsub(/[][]/, "", $NF); print $NF }')"

if grep -q '^libhwy' <<<"$needed"; then
    echo "$module needs $(grep '^libhwy' <<<"$needed" | tr '\n' ' ')at run time" >&2
    failed=1
fi

# Nor through any of the libraries it needs.
if [ "$failed" -eq 0 ] && ldd "$module" | grep -q 'libhwy'; then
    echo "$module loads libhwy through another library:" >&2
    ldd "$module" | grep 'libhwy' >&2
    failed=1
fi

undefined="$(nm -D --undefined-only "$module" | c++filt | grep -E 'hwy::' || true)"
if [ -n "$undefined" ]; then
    echo "$module leaves Highway symbols to be found at run time:" >&2
    echo "$undefined" >&2
    failed=1
fi

exported="$(nm -D --defined-only "$module" | c++filt | grep -E 'hwy::' || true)"
if [ -n "$exported" ]; then
    echo "$module exports Highway symbols:" >&2
    echo "$exported" >&2
    failed=1
fi

if [ "$failed" -ne 0 ]; then
    exit 1
fi

echo "$(basename "$module"): Highway linked in; needs $(tr '\n' ' ' <<<"$needed")"
