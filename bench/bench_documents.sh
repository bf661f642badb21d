#!/usr/bin/env bash
# Document benchmark: generated corpora of BENCH_DOC_FILES (2000) PDF files and as many docx/odt/xlsx
# files (kept between runs under BUILD; BENCH_DOC_FILES=0 leaves them out), and the 200 000-file text
# tree of the search benchmark (BENCH_TREE, BENCH_FILES, BENCH_DIRS; BENCH_FILES=0 leaves that request
# out). Each request runs BENCH_DOC_REPS (3) rounds; the table shows the medians.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
pdf=$build/bench-docs-pdf
office=$build/bench-docs-office
tree=${BENCH_TREE:-$build/bench-tree}
n=${BENCH_DOC_FILES:-2000}
args=()
if [ "$n" -gt 0 ]; then
  python3 "$here/gen_docs.py" "$pdf" --kind pdf --files "$n"
  python3 "$here/gen_docs.py" "$office" --kind office --files "$n"
  args+=(--pdf "$pdf" --office "$office")
fi
if [ "${BENCH_FILES:-200000}" -gt 0 ]; then
  python3 "$here/gen_tree.py" "$tree" --files "${BENCH_FILES:-200000}" --dirs "${BENCH_DIRS:-20000}"
  args+=(--text "$tree")
fi
table=$(mktemp)
trap 'rm -f "$table"' EXIT
status=0
python3 "$here/bench_documents.py" "$build" "${args[@]}" --reps "${BENCH_DOC_REPS:-3}" --table "$table" || status=1
echo
echo "## summary: median times (s), median ratio voskgrep/peer, target"
{
  printf 'request\tpeer\tvoskgrep_s\tpeer_s\tratio\ttarget\tverdict\n'
  cat "$table"
} | column -t -s $'\t'
[ "$status" -eq 0 ] || echo "OUTPUT CHECK FAILED"
exit $status
