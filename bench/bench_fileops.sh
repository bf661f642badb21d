#!/usr/bin/env bash
# File commands side by side with cp and mv, in one run, on the file system of the build folder:
#  1. one big file (BENCH_BIG_MIB, 2048 MiB): cp, the single-file copy, and the copy command of the
#     window (progress window included);
#  2. BENCH_SMALL (10 000) small files selected in the list: cp of the same files, the copy command;
#  3. the same files moved within the file system: mv, the move command;
#  4. the same files sent to the trash by the delete command (the trash of a throw-away home).
# Each figure is the median of BENCH_REPS (3) rounds; the page cache is flushed to disk between runs.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${BENCH_REPS:-3}
big_mib=${BENCH_BIG_MIB:-2048}
small=${BENCH_SMALL:-10000}
root=$(mktemp -d "$build/bench-fileops.XXXXXX")
trap 'rm -rf "$root"' EXIT
# Nothing touches the real home or trash.
export HOME="$root/home" XDG_DATA_HOME="$root/home/.local/share" XDG_CONFIG_HOME="$root/home/.config"
export XDG_RUNTIME_DIR="$root/run" QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
fw="$build/bench/fileops_window"

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
now() { date +%s.%N; }
ms() { awk -v s="$1" -v e="$2" 'BEGIN {printf "%.1f", (e - s) * 1000}'; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {printf "%.2f", a / b}'; }
fresh() { rm -rf "$@"; mkdir -p "$@"; sync; }

echo "## one file of $big_mib MiB"
mkdir -p "$root/big"
head -c "$((big_mib * 1024 * 1024))" /dev/urandom > "$root/big/big.bin"
sync
cat "$root/big/big.bin" > /dev/null
cp_t=(); core_t=(); win_t=()
for ((i = 0; i < reps; i++)); do
  fresh "$root/out"
  s=$(now); cp "$root/big/big.bin" "$root/out/"; e=$(now); cp_t+=("$(ms "$s" "$e")")
  fresh "$root/out"
  core_t+=("$("$fw" copyfile "$root/big/big.bin" "$root/out/" 2>/dev/null | awk '/^copy_ms/ {print $2}')")
  fresh "$root/out"
  win_t+=("$("$fw" copy "$root/big" "$root/out" 2>/dev/null | awk '/^handler_ms/ {print $2}')")
done
cp_m=$(printf '%s\n' "${cp_t[@]}" | median)
core_m=$(printf '%s\n' "${core_t[@]}" | median)
win_m=$(printf '%s\n' "${win_t[@]}" | median)
echo "cp                       ${cp_m} ms"
echo "single-file copy         ${core_m} ms   ratio to cp $(ratio "$core_m" "$cp_m")"
echo "copy command (window)    ${win_m} ms   ratio to cp $(ratio "$win_m" "$cp_m")"
rm -rf "$root/big" "$root/out"

echo "## $small small files"
python3 - "$root/small" "$small" <<'PY'
import os, sys
folder, n = sys.argv[1], int(sys.argv[2])
os.makedirs(folder)
for i in range(n):
    with open(os.path.join(folder, "f%05d.txt" % i), "wb") as f:
        f.write(os.urandom(1024 + (i * 37) % 3000))
PY
cp_t=(); win_t=(); mv_t=(); mvw_t=(); del_t=(); rounds=()
for ((i = 0; i < reps; i++)); do
  fresh "$root/out"
  s=$(now); cp "$root/small"/* "$root/out/"; e=$(now); cp_t+=("$(ms "$s" "$e")")
  fresh "$root/out"
  out=$("$fw" copy "$root/small" "$root/out" 2>/dev/null)
  win_t+=("$(awk '/^handler_ms/ {print $2}' <<< "$out")")
  rounds+=("$(awk '/^event_rounds/ {print $2}' <<< "$out")")
  # Moves: mv there, the move command back.
  fresh "$root/moved"
  s=$(now); mv "$root/out"/* "$root/moved/"; e=$(now); mv_t+=("$(ms "$s" "$e")")
  fresh "$root/out"
  mvw_t+=("$("$fw" move "$root/moved" "$root/out" 2>/dev/null | awk '/^handler_ms/ {print $2}')")
  sync
  del_t+=("$("$fw" delete "$root/out" 2>/dev/null | awk '/^handler_ms/ {print $2}')")
  rm -rf "$XDG_DATA_HOME/Trash"
done
cp_m=$(printf '%s\n' "${cp_t[@]}" | median)
win_m=$(printf '%s\n' "${win_t[@]}" | median)
mv_m=$(printf '%s\n' "${mv_t[@]}" | median)
mvw_m=$(printf '%s\n' "${mvw_t[@]}" | median)
del_m=$(printf '%s\n' "${del_t[@]}" | median)
echo "cp                       ${cp_m} ms"
echo "copy command (window)    ${win_m} ms   ratio to cp $(ratio "$win_m" "$cp_m")   event rounds ${rounds[0]}"
echo "mv                       ${mv_m} ms"
echo "move command (window)    ${mvw_m} ms   ratio to mv $(ratio "$mvw_m" "$mv_m")"
echo "delete to trash (window) ${del_m} ms"
