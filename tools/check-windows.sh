#!/bin/sh
# Runs the Windows build's tests under Wine, in a Wine prefix of the build's own that is
# made once (the first start of Wine takes a while; the tests' clock does not).
set -eu
prefix="$(pwd)/build/windows/wine"
export WINEPREFIX="$prefix" WINEDEBUG=-all
if [ ! -d "$prefix" ]; then
    echo "Making the Wine prefix $prefix"
    wineboot --init >/dev/null 2>&1 || true
fi
exec ctest --preset windows -j "$(nproc)"
