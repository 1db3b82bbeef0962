#!/bin/sh
# Opens the decoder window on a beacon text; without a display, decodes it on the
# command line instead.
set -eu
bin=$1
text=$2
if [ -x "$bin/selvano-decoder" ]; then
    if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
        exec "$bin/selvano-decoder" "$text"
    fi
    echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): decoding $text on the command line instead."
    echo
fi
exec "$bin/selvano-cli" --format table "$text"
