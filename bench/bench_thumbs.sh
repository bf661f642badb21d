#!/usr/bin/env bash
# Thumbnails benchmark (offscreen), every side pinned to the same two cores (taskset -c 0,1):
#  1. BENCH_THUMB_FILES (500) 24-megapixel JPEGs (6000 x 4000) to 256-pixel thumbnails with an empty
#     cache: `thumbs_window batch` (the program's maker and loader) against `vipsthumbnail -s 256` and
#     ImageMagick's `convert -thumbnail 256x256`, each peer given both cores (two processes at a time
#     through xargs -P 2). The files are hard links to ten generated photographs (each name is its own
#     thumbnail for every side; the disk holds ten images, the page cache serves all sides alike).
#  2. First paint of 200 cached thumbnails after the switch from the list (first frame, and every
#     visible thumbnail painted).
#  3. Memory: the results list of BENCH_THUMB_MEMORY (10000) images shown, then the thumbnails view
#     scrolled through ten places of it; resident memory over the list view's.
# Rounds: BENCH_REPS (3). Generated files: BENCH_IMAGES (BUILD/bench-images).
set -euo pipefail
build=$(cd "${1:-build}" && pwd)
reps=${BENCH_REPS:-3}
count=${BENCH_THUMB_FILES:-500}
many=${BENCH_THUMB_MEMORY:-10000}
images=${BENCH_IMAGES:-$build/bench-images}
export QT_QPA_PLATFORM=offscreen
export XDG_RUNTIME_DIR=${XDG_RUNTIME_DIR:-$(mktemp -d)}
chmod 700 "$XDG_RUNTIME_DIR"
tw="$build/bench/thumbs_window"
# The real ImageMagick program when a wrapper stands first in PATH.
convert_bin=$(command -v convert)
[ -x /usr/bin/convert ] && convert_bin=/usr/bin/convert
pin="taskset -c 0,1"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir -p "$images/thumbs-src"
for i in 0 1 2 3 4 5 6 7 8 9; do
  [ -f "$images/thumbs-src/photo$i.jpg" ] || "$tw" make "$images/thumbs-src/photo$i.jpg" $((6000 + i)) 4000
done
[ -f "$images/thumbs-src/small.jpg" ] || "$tw" make "$images/thumbs-src/small.jpg" 1600 1200
mkdir -p "$work/big" "$work/many"
for ((n = 0; n < count; n++)); do ln "$images/thumbs-src/photo$((n % 10)).jpg" "$work/big/p$(printf %04d $n).jpg"; done
for ((n = 0; n < many; n++)); do
  d="$work/many/d$((n / 500))"; mkdir -p "$d"
  ln "$images/thumbs-src/small.jpg" "$d/s$(printf %05d $n).jpg"
done
cat "$images"/thumbs-src/*.jpg > /dev/null

median() { sort -n | awk '{a[NR]=$1} END {print (NR%2) ? a[(NR+1)/2] : (a[NR/2]+a[NR/2+1])/2}'; }
ms() { echo $(( $(date +%s%N) / 1000000 )); }

echo "== ${count} JPEGs of 24 megapixels to 256-pixel thumbnails, empty cache, cores 0-1 (ms)"
v=(); p=(); c=()
for ((i = 0; i < reps; i++)); do
  rm -rf "$work/cache" "$work/vips" "$work/im"; mkdir -p "$work/vips" "$work/im"
  out=$($pin "$tw" batch "$work/cache" 256 "$work"/big/*.jpg)
  v+=("$(echo "$out" | grep -o 'ms=[0-9]*' | cut -d= -f2)")
  made=$(find "$work/cache/large" -name '*.png' | wc -l)
  [ "$made" -eq "$count" ] || { echo "only $made thumbnails in the cache"; exit 1; }
  s=$(ms)
  printf '%s\n' "$work"/big/*.jpg | $pin xargs -P 2 -n 25 vipsthumbnail -s 256 -o "$work/vips/%s.png"
  p+=($(( $(ms) - s )))
  s=$(ms)
  printf '%s\n' "$work"/big/*.jpg | $pin xargs -P 2 -I{} sh -c '"$1" "$2" -thumbnail 256x256 "$3/$(basename "$2").png"' _ "$convert_bin" {} "$work/im"
  c+=($(( $(ms) - s )))
done
vm=$(printf '%s\n' "${v[@]}" | median); pm=$(printf '%s\n' "${p[@]}" | median); cm=$(printf '%s\n' "${c[@]}" | median)
printf '%-34s %s   median %s\n' "vosk (thumbs_window batch)" "${v[*]}" "$vm"
printf '%-34s %s   median %s\n' "vipsthumbnail -s 256" "${p[*]}" "$pm"
printf '%-34s %s   median %s\n' "convert -thumbnail 256x256" "${c[*]}" "$cm"
awk -v v="$vm" -v p="$pm" -v c="$cm" 'BEGIN {printf "ratio vosk/vipsthumbnail %.2f (target <= 1.0), vosk/convert %.2f (target <= 0.5)\n", v / p, v / c}'

echo "== first paint of 200 cached thumbnails after the switch (ms)"
rm -rf "$work/cache"
files=("$work"/big/p0*.jpg); files=("${files[@]:0:200}")
$pin "$tw" batch "$work/cache" 128 "${files[@]}" > /dev/null
f=(); a=()
for ((i = 0; i < reps; i++)); do
  out=$($pin "$tw" paint "$work/cache" "${files[@]}")
  f+=("$(echo "$out" | grep -o 'first=[0-9-]*' | cut -d= -f2)")
  a+=("$(echo "$out" | grep -o 'full=[0-9-]*' | cut -d= -f2)")
done
printf '%-34s %s   median %s (target <= 100)\n' "first frame" "${f[*]}" "$(printf '%s\n' "${f[@]}" | median)"
printf '%-34s %s   median %s\n' "every visible thumbnail painted" "${a[*]}" "$(printf '%s\n' "${a[@]}" | median)"

echo "== memory with ${many} images: thumbnails view over the list view (MiB)"
over=(); peak=()
for ((i = 0; i < reps; i++)); do
  out=$($pin "$tw" memory "$work/cache" $(find "$work/many" -name '*.jpg' | sort))
  l=$(echo "$out" | grep -o 'list_kb=[0-9]*' | cut -d= -f2)
  t=$(echo "$out" | grep -o 'thumbs_kb=[0-9]*' | cut -d= -f2)
  h=$(echo "$out" | grep -o 'peak_kb=[0-9]*' | cut -d= -f2)
  over+=("$(awk -v l="$l" -v t="$t" 'BEGIN {printf "%.1f", (t - l) / 1024}')")
  peak+=("$(awk -v l="$l" -v t="$h" 'BEGIN {printf "%.1f", (t - l) / 1024}')")
done
printf '%-34s %s   median %s (target <= 120)\n' "resident, end of the scroll" "${over[*]}" "$(printf '%s\n' "${over[@]}" | median)"
printf '%-34s %s   median %s\n' "peak over the list" "${peak[*]}" "$(printf '%s\n' "${peak[@]}" | median)"
