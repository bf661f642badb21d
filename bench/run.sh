#!/usr/bin/env bash
# Runs every benchmark: the Google Benchmark programs of the build, then every bench/bench_*.sh script.
# Results also go to bench/results/ (not committed).
set -uo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$here/results"
status=0
for exe in "$build"/bench/*_bench; do
  [ -x "$exe" ] || continue
  name=$(basename "$exe")
  echo "=== $name"
  "$exe" --benchmark_min_time=0.2 2>&1 | tee "$here/results/$name.txt" || status=1
done
for script in "$here"/bench_*.sh; do
  [ -f "$script" ] || continue
  name=$(basename "$script" .sh)
  echo "=== $name"
  bash "$script" "$build" 2>&1 | tee "$here/results/$name.txt" || status=1
done
exit $status
