#!/usr/bin/env bash
# Runs every fuzz target of the build folder for a bounded time over its seed corpus (fuzz/corpus/<name>,
# copied: the inputs found on the way stay in the build folder). A crash, a hang, a sanitizer report or a
# broken rule stops that target and fails the run; the input is kept under <build>/fuzz-artifacts/.
# Usage: run.sh BUILD_DIR [SECONDS_PER_TARGET] [TARGET...]
set -uo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
seconds=${2:-60}
shift $(( $# >= 2 ? 2 : $# ))
targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in "$here"/fuzz_*.cpp; do targets+=("$(basename "$f" .cpp)"); done
fi

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:allocator_may_return_null=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$here/../tests/sanitizer/ubsan.supp"
export LSAN_OPTIONS="suppressions=$here/../tests/sanitizer/lsan.supp:print_suppressions=0"
export LC_ALL=C.UTF-8 TZ=UTC QT_QPA_PLATFORM=offscreen
# Files are rewritten on every run: a memory file system keeps the disk (and its syncs) out of it.
shm=/dev/shm; [ -d "$shm" ] && [ -w "$shm" ] || shm="${TMPDIR:-/tmp}"
scratch=$(mktemp -d "$shm/vosk-fuzz.XXXXXX")
trap 'rm -rf "$scratch"' EXIT
export TMPDIR="$scratch" HOME="$scratch/home"
mkdir -p "$HOME"

failed=0
summary=()
for t in "${targets[@]}"; do
  exe="$build/fuzz/$t"
  [ -x "$exe" ] || { echo "missing $exe"; failed=1; continue; }
  corpus="$build/fuzz-corpus/$t"
  artifacts="$build/fuzz-artifacts/$t/"
  mkdir -p "$corpus" "$artifacts"
  seeds="$here/corpus/$t"
  log="$build/fuzz-artifacts/$t.log"
  TIMEFORMAT='%U %S'
  { time "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=20000 \
      -artifact_prefix="$artifacts" -print_final_stats=1 "$corpus" "$seeds" >"$log" 2>&1; } 2>"$scratch/time"
  rc=$?
  read -r user sys <"$scratch/time"
  cpu=$(awk -v u="$user" -v s="$sys" 'BEGIN { printf "%.1f", u + s }')
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$' | tail -1)
  if [ $rc -eq 0 ]; then
    summary+=("$(printf '%-22s %7s s CPU  %10s runs  nothing found' "$t" "$cpu" "${runs:-?}")")
  else
    failed=1
    summary+=("$(printf '%-22s %7s s CPU  FOUND: see %s' "$t" "$cpu" "$log")")
    tail -40 "$log"
  fi
done
printf '%s\n' "${summary[@]}"
exit $failed
