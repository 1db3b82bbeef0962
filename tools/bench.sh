#!/bin/sh
# Runs every benchmark of an optimised build, then times the whole command-line decoder on
# a generated 50 MB log against `wc -l` on the same file, then measures the CW receiver's
# decoding quality beside multimon-ng. RECEIVER_BENCH=quick runs the shorter receiver plan
# (10 frames per point, 1 hour of noise; a few minutes instead of about a quarter of an hour).
set -eu
bin=$1
for benchmark in "$bin"/*_bench; do
    echo "== $(basename "$benchmark")"
    "$benchmark" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done

log=$(mktemp --suffix=.log)
times=$(mktemp --suffix=.csv)
trap 'rm -f "$log" "$times"' EXIT
"$bin/make_sample_log" "$log" 50
# Each format against `wc -l` in one hyperfine run, both warm in the page cache and timed
# back to back, so that a busy machine slows both alike; the target is the ratio to stay under.
echo "== selvano-cli against wc -l on a 50 MB log (mean times; ratio and its target)"
for pair in csv:8 json:12 table:20; do
    format=${pair%:*}
    target=${pair#*:}
    hyperfine --warmup 2 --runs 10 --style none --export-csv "$times" \
        "wc -l $log" \
        "$bin/selvano-cli --format $format $log > /dev/null"
    awk -F, -v format="$format" -v target="$target" '
        NR == 2 { wc = $2 }
        NR == 3 { ratio = $2 / wc
                  printf "%-6s %8.1f ms   wc -l %6.1f ms   %5.1f x   target <= %d x   %s\n",
                         format, 1000 * $2, 1000 * wc, ratio, target,
                         ratio <= target ? "holds" : "MISSED" }' "$times"
done

echo "== sgp4_reference_compare: our orbit propagator beside Debian's python3-sgp4 over a week"
"$bin/sgp4_reference_compare"

echo "== receiver_quality: frames decoded exactly against SNR, beside multimon-ng"
if [ "${RECEIVER_BENCH:-full}" = quick ]; then
    "$bin/receiver_quality" --quick
else
    "$bin/receiver_quality"
fi

echo "== receiver_latency: how soon frames come out when listening live"
if [ "${RECEIVER_BENCH:-full}" = quick ]; then
    "$bin/receiver_latency" --quick
else
    "$bin/receiver_latency"
fi

echo "== station_memory: a day of listening on a simulated clock, memory hour by hour"
if [ "${RECEIVER_BENCH:-full}" = quick ]; then
    "$bin/station_memory" 3
else
    "$bin/station_memory" 24
fi
