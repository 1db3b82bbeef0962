#!/bin/sh
# Runs every benchmark of an optimised build; bench figures go to standard output.
set -eu
bin=$1
for benchmark in "$bin"/*_bench; do
    echo "== $(basename "$benchmark")"
    "$benchmark" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
