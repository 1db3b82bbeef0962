#!/bin/sh
# Makes sure the Debian packages the build needs are installed. As root it installs what
# is missing; otherwise it prints the one command to run and fails.
#   tools/setup.sh            packages for building, testing and running
#   tools/setup.sh fuzz       also the clang fuzzing runtime
#   tools/setup.sh bench      also hyperfine, for timing the command-line decoder, sqlite3
#                             (the floor of the archive benchmark), multimon-ng, the peer
#                             in the receiver's quality benchmark, and python3-sgp4, the
#                             reference the orbit propagator is compared with
#   tools/setup.sh windows    also MinGW-w64, Wine and GoogleTest's sources, for check-windows
#   tools/setup.sh deb        also lintian, which checks the Debian package
set -eu

packages="make cmake g++ pkg-config libgtest-dev libgmock-dev libbenchmark-dev
qt6-base-dev qt6-charts-dev libqt6opengl6-dev libgl-dev fonts-dejavu-core libsndfile1-dev
libcurl4-openssl-dev libsqlite3-dev qt6-multimedia-dev pulseaudio pulseaudio-utils zlib1g-dev
liblzma-dev libpq-dev postgresql libpulse-dev
appstream desktop-file-utils man-db dpkg-dev"
for extra in "$@"; do
    case "$extra" in
        fuzz) packages="$packages clang libclang-rt-dev" ;;
        bench) packages="$packages hyperfine multimon-ng sqlite3 python3-sgp4" ;;
        windows) packages="$packages g++-mingw-w64-x86-64 wine64 wine googletest" ;;
        deb) packages="$packages lintian" ;;
        *) echo "setup: unknown package group '$extra'" >&2; exit 2 ;;
    esac
done

missing=""
for package in $packages; do
    status=$(dpkg-query -W -f='${Status}' "$package" 2>/dev/null || true)
    case "$status" in
        *"install ok installed"*) ;;
        *) missing="$missing $package" ;;
    esac
done
[ -z "$missing" ] && exit 0

if [ "$(id -u)" -ne 0 ]; then
    echo "Some packages are missing. Install them with:" >&2
    echo "  sudo apt-get install -y$missing" >&2
    exit 1
fi

echo "Installing:$missing"
export DEBIAN_FRONTEND=noninteractive
apt-get update -qq </dev/null
# shellcheck disable=SC2086 # one word per package
apt-get install -y -qq $missing </dev/null
