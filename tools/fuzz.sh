#!/bin/sh
# Runs the fuzz targets for a bounded time each; findings land in build/fuzz/findings.
# Each target grows its own corpus, started from its seeds in fuzz/corpus/<target> (the
# decoder's from the example logs).
set -eu
bin=$1
seconds=$2
out=$(dirname "$bin")/findings
mkdir -p "$out"
for target in "$bin"/*_fuzz; do
    name=$(basename "$target")
    seeds=fuzz/corpus/$name
    [ -d "$seeds" ] || seeds=examples
    corpus=$(dirname "$bin")/corpus/$name
    mkdir -p "$corpus"
    cp "$seeds"/* "$corpus/"
    echo "== $name for ${seconds}s"
    "$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
        -artifact_prefix="$out/$name-" "$corpus"
done
