#!/usr/bin/env bash
# Search engine benchmark: generates the reproducible tree (kept between runs) and times voskgrep against
# find, fdfind, grep and rg.  Size: BENCH_FILES (200000), BENCH_DIRS (20000), rounds: BENCH_REPS (5);
# tree folder: BENCH_TREE (BUILD/bench-tree).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tree=${BENCH_TREE:-$build/bench-tree}
python3 "$here/gen_tree.py" "$tree" --files "${BENCH_FILES:-200000}" --dirs "${BENCH_DIRS:-20000}"
python3 "$here/bench_search.py" "$build" "$tree" --reps "${BENCH_REPS:-5}"
