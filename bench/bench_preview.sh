#!/usr/bin/env bash
# Image preview benchmark (offscreen): open-to-fitted-image of the preview's view for a generated
# 24-megapixel JPEG and PNG (6000 x 4000), side by side with ImageMagick's
# `convert FILE -resize 1920x1080 OUT.ppm` on the same file, with peak memory.
# The view side runs `preview_open open FILE 1920x1080 --fitted-only`: the file read (reduced when the
# fit allows), the first fitted frame drawn, then the Lanczos3 frame ready; the process ends there.
# A second run goes on until the whole image has been read in the background.
# Rounds: BENCH_REPS (3); images: BENCH_IMAGES (BUILD/bench-images), generated when missing.
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${BENCH_REPS:-3}
images=${BENCH_IMAGES:-$build/bench-images}
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
po="$build/bench/preview_open"
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT
mkdir -p "$images"
for ext in jpg png; do
  [ -f "$images/photo24.$ext" ] || "$po" make "$images/photo24.$ext" 6000 4000
done
median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
# Runs a command; prints "<wall ms> <peak MB>" and leaves its output in $out/last.
timed() {
  local s e
  s=$(date +%s.%N)
  /usr/bin/time -f "peak_rss_kb %M" -o "$out/time" "$@" > "$out/last" 2>/dev/null
  e=$(date +%s.%N)
  awk -v s="$s" -v e="$e" -v f="$out/time" 'BEGIN {getline l < f; split(l, p, " "); printf "%.0f %.1f\n", (e - s) * 1000, p[2] / 1024}'
}

printf '%-6s %-28s %9s %9s %9s %9s\n' file side wall_ms peak_MB first_ms lanczos_ms
for ext in jpg png; do
  f="$images/photo24.$ext"
  cat "$f" > /dev/null # page cache warm for both sides
  v_wall=(); v_peak=(); v_first=(); v_filt=(); c_wall=(); c_peak=(); f_wall=(); f_peak=(); f_full=()
  for ((i = 0; i < reps; i++)); do
    read -r w p < <(timed "$po" open "$f" 1920x1080 --fitted-only)
    v_wall+=("$w"); v_peak+=("$p")
    v_first+=("$(grep -o 'first=[0-9]*' "$out/last" | cut -d= -f2)")
    v_filt+=("$(grep -o 'filtered=[0-9]*' "$out/last" | cut -d= -f2)")
    read -r w p < <(timed convert "$f" -resize 1920x1080 "$out/out.ppm")
    c_wall+=("$w"); c_peak+=("$p")
    read -r w p < <(timed "$po" open "$f" 1920x1080)
    f_wall+=("$w"); f_peak+=("$p")
    full=$(grep -o 'full=[0-9]*' "$out/last" | cut -d= -f2 || true)
    f_full+=("${full:--}")
  done
  vw=$(printf '%s\n' "${v_wall[@]}" | median); vp=$(printf '%s\n' "${v_peak[@]}" | median)
  cw=$(printf '%s\n' "${c_wall[@]}" | median); cp=$(printf '%s\n' "${c_peak[@]}" | median)
  fw=$(printf '%s\n' "${f_wall[@]}" | median); fp=$(printf '%s\n' "${f_peak[@]}" | median)
  printf '%-6s %-28s %9s %9s %9s %9s\n' "$ext" "view, fitted (Lanczos ready)" "$vw" "$vp" \
    "$(printf '%s\n' "${v_first[@]}" | median)" "$(printf '%s\n' "${v_filt[@]}" | median)"
  printf '%-6s %-28s %9s %9s\n' "$ext" "convert -resize 1920x1080" "$cw" "$cp"
  printf '%-6s %-28s %9s %9s   (whole image read at %s ms)\n' "$ext" "view, + whole image" "$fw" "$fp" "${f_full[*]}"
  awk -v v="$vw" -v c="$cw" -v e="$ext" 'BEGIN {printf "%-6s ratio view/convert (wall): %.2f\n", e, v / c}'
done
