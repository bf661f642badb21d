#!/usr/bin/env bash
# An installation into a temporary DESTDIR lays out exactly the expected files with their modes, and
# the installed program, started from there, keeps its user's files in the XDG folders and writes
# nothing into the installation.
set -euo pipefail
build=$1
expected=$(dirname "$0")/expected_layout.txt
dest=$TMPDIR/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
listing=$TMPDIR/listing.txt
(cd "$dest" && find . -mindepth 1 -printf '%M %P\n' | sort -k2) > "$listing"
diff -u "$expected" "$listing"

"$dest/usr/bin/voskgrep" --version | grep -qx 'voskgrep [0-9.]*'

# The program, started from the installation: its folder is a prefix's bin/ shipping
# share/vosk-find/, so it takes the installed layout even for root, who could write there.
before=$TMPDIR/before.txt
(cd "$dest" && find . | sort) > "$before"
"$dest/usr/bin/vosk-find" &
pid=$!
trap 'kill $pid 2>/dev/null || true' EXIT
config=$XDG_CONFIG_HOME/vosk-find data=$XDG_DATA_HOME/vosk-find
for _ in $(seq 1 100); do
  [ -f "$data/Help/VoskFind.html" ] && break
  sleep 0.1
done
kill $pid
wait $pid 2>/dev/null || true
trap - EXIT
fail=0
for dir in "$config" "$config/Datas" "$data" "$data/Find" "$data/Help"; do
  mode=$(stat -c %a "$dir" 2>/dev/null || echo missing)
  [ "$mode" = 700 ] || { echo "folder $dir: mode $mode, expected 700"; fail=1; }
done
for file in "$data/Help/Vosk.html" "$data/Help/VoskENG.html" "$data/Help/VoskFind.html"; do
  mode=$(stat -c %a "$file" 2>/dev/null || echo missing)
  [ "$mode" = 600 ] || { echo "file $file: mode $mode, expected 600"; fail=1; }
done
cmp -s "$dest/usr/share/vosk-find/Help/Vosk.html" "$data/Help/VoskFind.html" \
  || { echo "the shown manual is not the French one"; fail=1; }
(cd "$dest" && find . | sort) | diff -u "$before" - || { echo "the program wrote into its installation"; fail=1; }
exit $fail
