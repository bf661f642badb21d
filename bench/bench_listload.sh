#!/usr/bin/env bash
# Reloading saved result lists of 200 000 and 1 000 000 existing files (offscreen): LoadResultList as the
# window runs it, and its check of every file against a plain loop of the same stat calls.
# Sizes: BENCH_LIST_ROWS (default "200000 1000000").
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
for rows in ${BENCH_LIST_ROWS:-200000 1000000}; do
  echo "## LoadResultList, $rows existing files"
  "$build/bench/listload_window" "$rows"
done
