#!/usr/bin/env bash
# The search index beside the live walk, on two trees (shared with bench_search.sh):
#  - BENCH_INDEX_FILES (200000) files in BENCH_INDEX_DIRS (20000) folders (BENCH_INDEX_TREE to point
#    elsewhere);
#  - BENCH_INDEX_FILES_1M (1000000) files in BENCH_INDEX_DIRS_1M (100000) folders (BENCH_INDEX_TREE_1M;
#    BENCH_INDEX_FILES_1M=0 leaves it out).
# For each tree, one table:
#  - the window's repeat search of a watched tree and its typed keys, in process (index_window);
#  - the first search after a restart (cache file loaded, stamps checked);
#  - voskgrep --index second run against voskgrep without it;
#  - memory and cache-file bytes per entry.
# Then BENCH_INDEX_ROUNDS (50) rounds of random changes on a tree of its own, each search compared with
# the live walk.
# Each time is the median of three runs; ratios are against voskgrep's live walk of the same request.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tree=${BENCH_INDEX_TREE:-$build/bench-tree}
tree1m=${BENCH_INDEX_TREE_1M:-$build/bench-tree-1m}
files1m=${BENCH_INDEX_FILES_1M:-1000000}
python3 "$here/gen_tree.py" "$tree" --files "${BENCH_INDEX_FILES:-200000}" --dirs "${BENCH_INDEX_DIRS:-20000}"
if [ "$files1m" -gt 0 ]; then
  python3 "$here/gen_tree.py" "$tree1m" --files "$files1m" --dirs "${BENCH_INDEX_DIRS_1M:-100000}"
fi
exact=$build/bench-tree-index-exact
rm -rf "$exact"
python3 "$here/gen_tree.py" "$exact" --files 3000 --dirs 300 --seed 7
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export XDG_CACHE_HOME="$scratch/cache"
# A folder changed less than 3 s before its listing is read is read again each time: let the fresh
# trees age first.
sleep 4
mask='*report*.txt'
minsize=1000
median3() { sort -n | sed -n 2p; }
timeit() { local s e; s=$(date +%s.%N); "$@" > /dev/null; e=$(date +%s.%N); echo "$e - $s" | bc -l; }
ratio() { echo "scale=3; $1 / $2" | bc -l; }
verdict() { [ "$(echo "$1 <= $2" | bc -l)" = 1 ] && echo ok || echo MISSED; }
all_same=yes

# One table for the tree $1.
measure() {
  local t=$1
  rm -rf "$XDG_CACHE_HOME"
  local live indexed cli_same
  live=$(for i in 1 2 3; do timeit "$build/voskgrep" --min-size $minsize "$t" "$mask"; done | median3)
  "$build/voskgrep" --index --min-size $minsize "$t" "$mask" > "$scratch/first.txt"
  indexed=$(for i in 1 2 3; do timeit "$build/voskgrep" --index --min-size $minsize "$t" "$mask"; done | median3)
  "$build/voskgrep" --min-size $minsize "$t" "$mask" > "$scratch/live.txt"
  "$build/voskgrep" --index --min-size $minsize "$t" "$mask" > "$scratch/indexed.txt"
  cmp -s "$scratch/live.txt" "$scratch/indexed.txt" && cli_same=yes || cli_same=NO
  "$build/bench/index_window" "$t" "$mask" $minsize "$scratch/window-index.bin" > "$scratch/window.txt"
  val() { awk -F'\t' -v k="$1" '$1 == k { print $2 }' "$scratch/window.txt"; }
  local found entries r_repeat r_restart r_cli
  found=$(val found); entries=$(val entries)
  echo "tree: $t ($entries entries, $(val folders) folders); request \"$mask\" >= $minsize bytes finds $found"
  echo "watches: $(val watches) added in $(val watch_s) s, off the window's thread"
  echo "typed keys (s): $(val typed_s)"
  echo
  r_repeat=$(ratio "$(val repeat_s)" "$live")
  r_restart=$(ratio "$(val restart_s)" "$live")
  r_cli=$(ratio "$indexed" "$live")
  {
    printf 'measure\tvalue\tvs_voskgrep_live\ttarget\tverdict\n'
    printf 'voskgrep live walk (s)\t%.4f\t1\t-\t-\n' "$live"
    printf 'window repeat search, watched (s)\t%.4f\t%s\t<= 0.05\t%s\n' "$(val repeat_s)" "$r_repeat" "$(verdict "$r_repeat" 0.05)"
    printf 'first search after restart (s)\t%.4f\t%s\t<= 0.4\t%s\n' "$(val restart_s)" "$r_restart" "$(verdict "$r_restart" 0.4)"
    printf 'voskgrep --index second run (s)\t%.4f\t%s\t<= 0.4\t%s\n' "$indexed" "$r_cli" "$(verdict "$r_cli" 0.4)"
    printf 'typed key, slowest of five (s)\t%.4f\t-\t<= 0.1 s\t%s\n' "$(val typed_max_s)" "$(verdict "$(val typed_max_s)" 0.1)"
    printf 'memory (bytes per entry)\t%s\t-\t<= 64\t%s\n' "$(val memory_bytes_per_entry)" "$(verdict "$(val memory_bytes_per_entry)" 64)"
    printf 'cache file (bytes per entry)\t%s\t-\t<= 40\t%s\n' "$(val file_bytes_per_entry)" "$(verdict "$(val file_bytes_per_entry)" 40)"
    printf 'same output as the live walk\t%s/%s\t-\tyes\t-\n' "$(val same)" "$cli_same"
  } | column -t -s $'\t'
  echo
  [ "$(val same)" = yes ] && [ "$cli_same" = yes ] || all_same=NO
}

measure "$tree"
[ "$files1m" -gt 0 ] && measure "$tree1m"
exact_line=$("$build/bench/index_window" --exact "$exact" "${BENCH_INDEX_ROUNDS:-50}" || true)
echo "exactness, random changes: ${exact_line#exact	} identical"
[ "$all_same" = yes ] && [[ "$exact_line" == *"exact	${BENCH_INDEX_ROUNDS:-50}/${BENCH_INDEX_ROUNDS:-50}" ]]
