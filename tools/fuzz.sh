#!/bin/sh
# Runs the fuzz targets for a bounded time each; findings land in build/fuzz/findings.
set -eu
bin=$1
seconds=$2
out=$(dirname "$bin")/findings
corpus=$(dirname "$bin")/corpus
mkdir -p "$out" "$corpus"
cp examples/*.txt "$corpus/"
for target in "$bin"/*_fuzz; do
    echo "== $(basename "$target") for ${seconds}s"
    "$target" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
        -artifact_prefix="$out/" "$corpus"
done
