#!/bin/sh
# Runs every benchmark of an optimised build, then times the whole command-line decoder on
# a generated 50 MB log against `wc -l` on the same file, then measures the CW receiver's
# decoding quality beside multimon-ng. RECEIVER_BENCH=quick runs the shorter receiver plan
# (10 frames per point, 1 hour of noise; a few minutes instead of about half an hour).
set -eu
bin=$1
for benchmark in "$bin"/*_bench; do
    echo "== $(basename "$benchmark")"
    "$benchmark" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done

log=$(mktemp --suffix=.log)
trap 'rm -f "$log"' EXIT
"$bin/make_sample_log" "$log" 50
echo "== selvano-cli --format csv against wc -l on a 50 MB log"
hyperfine --warmup 2 --runs 10 --style basic \
    "wc -l $log" \
    "$bin/selvano-cli --format csv $log > /dev/null"

echo "== receiver_quality: frames decoded exactly against SNR, beside multimon-ng"
if [ "${RECEIVER_BENCH:-full}" = quick ]; then
    "$bin/receiver_quality" --quick
else
    "$bin/receiver_quality"
fi
