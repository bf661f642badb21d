#!/usr/bin/env bash
# The search index beside the live walk. On the tree of BENCH_INDEX_FILES (200000) files in
# BENCH_INDEX_DIRS (20000) folders (shared with bench_search.sh; BENCH_INDEX_TREE to point elsewhere):
#  - the window's repeat search of a watched tree and its typed keys, in process (index_window);
#  - the first search after a restart (cache file loaded, stamps checked);
#  - voskgrep --index second run against voskgrep without it;
#  - memory and cache-file bytes per entry;
#  - BENCH_INDEX_ROUNDS (50) rounds of random changes on a tree of its own, each search compared with the
#    live walk.
# Each time is the median of three runs; ratios are against voskgrep's live walk of the same request.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tree=${BENCH_INDEX_TREE:-$build/bench-tree}
files=${BENCH_INDEX_FILES:-200000}
python3 "$here/gen_tree.py" "$tree" --files "$files" --dirs "${BENCH_INDEX_DIRS:-20000}"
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
live=$(for i in 1 2 3; do timeit "$build/voskgrep" --min-size $minsize "$tree" "$mask"; done | median3)
"$build/voskgrep" --index --min-size $minsize "$tree" "$mask" > "$scratch/first.txt"
indexed=$(for i in 1 2 3; do timeit "$build/voskgrep" --index --min-size $minsize "$tree" "$mask"; done | median3)
"$build/voskgrep" --min-size $minsize "$tree" "$mask" > "$scratch/live.txt"
"$build/voskgrep" --index --min-size $minsize "$tree" "$mask" > "$scratch/indexed.txt"
cmp -s "$scratch/live.txt" "$scratch/indexed.txt" && cli_same=yes || cli_same=NO
"$build/bench/index_window" "$tree" "$mask" $minsize "$scratch/window-index.bin" > "$scratch/window.txt"
exact_line=$("$build/bench/index_window" --exact "$exact" "${BENCH_INDEX_ROUNDS:-50}" || true)
val() { awk -F'\t' -v k="$1" '$1 == k { print $2 }' "$scratch/window.txt"; }
ratio() { echo "scale=3; $1 / $2" | bc -l; }
verdict() { [ "$(echo "$1 <= $2" | bc -l)" = 1 ] && echo ok || echo MISSED; }
found=$(val found); entries=$(val entries)
echo "tree: $tree ($entries entries, $(val folders) folders); request \"$mask\" >= $minsize bytes finds $found"
echo "watches: $(val watches) added in $(val watch_s) s, off the window's thread"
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
  printf 'exactness, random changes\t%s\t-\tall\t-\n' "${exact_line#exact	}"
} | column -t -s $'\t'
[ "$(val same)" = yes ] && [ "$cli_same" = yes ] && [[ "$exact_line" == *"exact	${BENCH_INDEX_ROUNDS:-50}/${BENCH_INDEX_ROUNDS:-50}" ]]
