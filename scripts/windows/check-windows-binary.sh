#!/usr/bin/env bash
# Checks a cross-built Windows binary: it is 64-bit, imports only DLLs that
# Windows itself provides (the compiler's runtime and every library are linked
# statically), and exports the named functions.
#
#   scripts/windows/check-windows-binary.sh FILE [EXPORTED_FUNCTION ...]
set -euo pipefail

if [ "$#" -lt 1 ]; then
    echo "usage: $0 FILE [EXPORTED_FUNCTION ...]" >&2
    exit 2
fi

file="$1"
shift
headers="$(x86_64-w64-mingw32-objdump -p "$file")"
name="$(basename "$file")"
failed=0

if ! grep -q '^Magic.*PE32+' <<<"$headers"; then
    echo "$name: not a 64-bit Windows binary" >&2
    failed=1
fi

# What a clean Windows has in System32. The names are matched against what the
# compiler's runtime, the libraries this build uses and the redistributable
# runtimes of other toolchains install as DLLs of their own, so an import of
# any of those fails here rather than on a user's machine.
system_dll='^(advapi32|bcrypt|comctl32|comdlg32|crypt32|d2d1|d3d11|d3d9|dwmapi|dwrite|dxgi|gdi32|gdiplus|imm32|kernel32|msimg32|msvcrt|ntdll|ole32|oleaut32|opengl32|rpcrt4|setupapi|shcore|shell32|shlwapi|user32|userenv|uxtheme|version|winhttp|wininet|winmm|ws2_32|wsock32)\.dll$'
while read -r dll; do
    if ! grep -qiE "$system_dll" <<<"$dll"; then
        echo "$name imports $dll, which is not one of Windows' own DLLs" >&2
        failed=1
    fi
done < <(awk '/DLL Name:/ { print $3 }' <<<"$headers")

exports="$(awk '/^\[Ordinal\/Name Pointer\] Table/ { table = 1; next } table && NF == 0 { table = 0 } table { print $NF }' <<<"$headers")"
for function in "$@"; do
    if ! grep -qx "$function" <<<"$exports"; then
        echo "$name does not export $function" >&2
        failed=1
    fi
done

if [ "$failed" -ne 0 ]; then
    exit 1
fi

echo "$name: 64-bit, imports only Windows' own DLLs$([ "$#" -gt 0 ] && echo ", exports $*")"
