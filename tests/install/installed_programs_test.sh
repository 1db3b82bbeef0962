#!/bin/sh
# Installs the build into a scratch prefix and runs the installed programs from there, the
# way a user who installed the package would: without a display for the command-line
# answers, offscreen for the window.
#   installed_programs_test.sh BUILD_DIR SOURCE_DIR
set -u
build=$1
source=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
passes=0

check() {  # check DESCRIPTION COMMAND...
    description=$1
    shift
    if "$@" >"$prefix/out" 2>&1; then
        passes=$((passes + 1))
    else
        echo "FAILED: $description"
        sed 's/^/    /' "$prefix/out"
        failures=$((failures + 1))
    fi
}

cmake --install "$build" --prefix "$prefix" >/dev/null || { echo "cmake --install failed"; exit 1; }

for file in bin/selvano-decoder bin/selvano-cli libexec/selvano/nconvert \
    share/applications/org.selvano.decoder.desktop share/metainfo/org.selvano.decoder.metainfo.xml \
    share/icons/hicolor/48x48/apps/org.selvano.decoder.png \
    share/icons/hicolor/256x256/apps/org.selvano.decoder.png \
    share/man/man1/selvano-decoder.1 share/man/man1/selvano-cli.1 share/man/man1/nconvert.1; do
    check "$file is installed" test -s "$prefix/$file"
done
check "no converter on the search path's bin/" test ! -e "$prefix/bin/nconvert"

# Without any display: no DISPLAY, no WAYLAND_DISPLAY, no platform chosen.
headless() { env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@"; }
for program in bin/selvano-decoder bin/selvano-cli libexec/selvano/nconvert; do
    check "$program --help without a display" headless "$prefix/$program" --help
done
check "selvano-decoder --version without a display" \
    sh -c "env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM '$prefix/bin/selvano-decoder' --version | grep -q '^selvano-decoder 1'"
check "selvano-cli --version" sh -c "'$prefix/bin/selvano-cli' --version | grep -q '^selvano-cli 1'"
check "nconvert --version" sh -c "'$prefix/libexec/selvano/nconvert' --version | grep -q '^nconvert 1'"
check "installed selvano-cli decodes the sample" \
    sh -c "'$prefix/bin/selvano-cli' '$source/examples/sample-pass.txt' | grep -q '^$source/examples/sample-pass.txt,11,8,SEL01CA8T85'"
check "man pages format" sh -c "for page in '$prefix'/share/man/man1/*.1; do man -l \"\$page\" >/dev/null || exit 1; done"
if command -v appstreamcli >/dev/null 2>&1; then
    check "metainfo validates" appstreamcli validate --no-net \
        "$prefix/share/metainfo/org.selvano.decoder.metainfo.xml"
fi
if command -v desktop-file-validate >/dev/null 2>&1; then
    check "desktop entry validates" desktop-file-validate \
        "$prefix/share/applications/org.selvano.decoder.desktop"
fi

# The installed window starts offscreen with a log and keeps running until it is closed.
QT_QPA_PLATFORM=offscreen "$prefix/bin/selvano-decoder" "$source/examples/sample-pass.txt" \
    >"$prefix/window.log" 2>&1 &
window=$!
sleep 3
if kill -0 "$window" 2>/dev/null; then
    kill "$window"
    wait "$window" 2>/dev/null
    passes=$((passes + 1))
else
    wait "$window"
    echo "FAILED: the installed window did not stay open (exit status $?)"
    sed 's/^/    /' "$prefix/window.log"
    failures=$((failures + 1))
fi

echo "installed programs: $passes passed, $failures failed"
[ "$failures" -eq 0 ]
