#!/usr/bin/env bash
# Search engine benchmark: generates the reproducible trees (kept between runs) and times voskgrep against
# find, fdfind, grep and rg, checking every output of voskgrep against a listing made without the engine.
#  - the tree of BENCH_FILES (200000) files in BENCH_DIRS (20000) folders: name and content requests;
#  - the tree of BENCH_FILES_1M (1000000) files in BENCH_DIRS_1M (100000) folders: name request
#    (BENCH_FILES_1M=0 leaves it out);
#  - one folder of BENCH_FOLDER_FILES (150000) files: name request on a listing read in many batches
#    (BENCH_FOLDER_FILES=0 leaves it out);
#  - the content tree of BENCH_CONTENT_FILES (6000) files in BENCH_CONTENT_DIRS (600) folders, a tenth of
#    its .txt files 1 to 50 MB (about 3 GB in all): content request.
# Rounds: BENCH_REPS (9); tree folders: BENCH_TREE, BENCH_TREE_1M, BENCH_ONE_FOLDER, BENCH_CONTENT_TREE
# (under BUILD).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
tree=${BENCH_TREE:-$build/bench-tree}
tree1m=${BENCH_TREE_1M:-$build/bench-tree-1m}
content=${BENCH_CONTENT_TREE:-$build/bench-tree-content}
onefolder=${BENCH_ONE_FOLDER:-$build/bench-tree-onefolder}
files1m=${BENCH_FILES_1M:-1000000}
python3 "$here/gen_tree.py" "$tree" --files "${BENCH_FILES:-200000}" --dirs "${BENCH_DIRS:-20000}"
args=(--name "$tree")
if [ "$files1m" -gt 0 ]; then
  python3 "$here/gen_tree.py" "$tree1m" --files "$files1m" --dirs "${BENCH_DIRS_1M:-100000}"
  args+=(--name "$tree1m")
fi
if [ "${BENCH_FOLDER_FILES:-150000}" -gt 0 ]; then
  python3 "$here/gen_tree.py" "$onefolder" --files "${BENCH_FOLDER_FILES:-150000}" --dirs 1
  args+=(--name "$onefolder")
fi
python3 "$here/gen_tree.py" "$content" --files "${BENCH_CONTENT_FILES:-6000}" \
  --dirs "${BENCH_CONTENT_DIRS:-600}" --big-txt 0.1 --big-mb 1 50
args+=(--content "$tree" --content "$content")
table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0
python3 "$here/bench_search.py" "$build" "${args[@]}" --reps "${BENCH_REPS:-9}" --table "$table" || status=1
echo
echo "## summary: median times (s), peak memory (MiB), median ratio voskgrep/peer, target"
{
  printf 'request\tpeer\tvoskgrep_s\tpeer_s\tvoskgrep_MiB\tpeer_MiB\tratio\ttarget\tverdict\n'
  cat "$table"
} | column -t -s $'\t'
[ "$status" -eq 0 ] || echo "OUTPUT CHECK FAILED"
exit $status
