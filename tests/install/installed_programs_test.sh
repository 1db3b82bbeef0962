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
    share/man/man1/selvano-decoder.1.gz share/man/man1/selvano-cli.1.gz \
    share/man/man1/nconvert.1.gz share/doc/selvano/copyright share/doc/selvano/changelog.gz \
    lib/systemd/user/selvano-station.service; do
    check "$file is installed" test -s "$prefix/$file"
done
check "no converter on the search path's bin/" test ! -e "$prefix/bin/nconvert"
check "the station service starts selvano-cli listening during passes" \
    grep -q '^ExecStart=/.*/bin/selvano-cli --listen --passes-only ' \
    "$prefix/lib/systemd/user/selvano-station.service"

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
check "man pages format" sh -c "for page in '$prefix'/share/man/man1/*.1.gz; do man -l \"\$page\" >/dev/null || exit 1; done"

# Every option that --help offers is in the man page (and so is every option the man page
# leaves out caught here as soon as --help gains it).
for program in bin/selvano-cli bin/selvano-decoder libexec/selvano/nconvert; do
    page="$prefix/share/man/man1/$(basename "$program").1.gz"
    options=$(headless "$prefix/$program" --help | grep -o -- '--[a-z][a-z-]*' | sort -u)
    manual=$(LC_ALL=C MANWIDTH=200 man -l "$page" 2>/dev/null)
    for option in $options; do
        check "man page of $(basename "$program") names $option" \
            sh -c 'printf "%s\n" "$1" | grep -q -- "$2"' - "$manual" "$option"
    done
done

# Without a display the window says in one line what it needs, and fails without aborting.
for display in "" ":97"; do
    check "selvano-decoder without a display${display:+ (DISPLAY=$display, nobody there)}" \
        headless sh -c '
        if [ -n "$2" ]; then export DISPLAY="$2"; fi
        "$1" >"$3" 2>&1; status=$?
        [ "$status" -eq 1 ] && [ "$(wc -l <"$3")" -eq 1 ] && grep -q "needs a display.*selvano-cli" "$3" ||
            { echo "exit status $status:"; cat "$3"; exit 1; }' \
        - "$prefix/bin/selvano-decoder" "$display" "$prefix/no-display.out"
done

# The desktop entry opens a file it is given ("Open With") yet takes over no file type.
entry="$prefix/share/applications/org.selvano.decoder.desktop"
check "the desktop entry claims no file type" sh -c "! grep -q '^MimeType=' '$entry'"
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
