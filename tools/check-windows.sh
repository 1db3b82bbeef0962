#!/bin/sh
# Runs the Windows build's tests under Wine, in a Wine prefix of the build's own that is
# made once (the first start of Wine takes a while; the tests' clock does not).
set -eu
prefix="$(pwd)/build/windows/wine"
export WINEPREFIX="$prefix" WINEDEBUG=-all
if [ ! -d "$prefix" ]; then
    echo "Making the Wine prefix $prefix"
    wineboot --init >/dev/null 2>&1 || true
    wineserver -w || true
fi
# One Wine server for the whole run: left to itself it ends a moment after its last
# program, and a test starting just then loses its connection ("recvmsg: Connection
# reset"). Wine's own background programs are started here, away from the tests' output:
# started by a test, they would hold its output open for as long as the server lives.
wineserver -p
trap 'wineserver -k 2>/dev/null || true' EXIT
wineboot </dev/null >/dev/null 2>&1 || true
ctest --preset windows -j "$(nproc)"
