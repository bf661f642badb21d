#!/usr/bin/env bash
# End to end: the real program on a virtual screen searches a fixture folder with F5 and is closed; the
# "LastRech.Txt" it leaves lists exactly the expected files.
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME and temporary folder).
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"

run_session() {
    e2e_start_program
    sleep 1.5
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    # F5 starts the search; the wait window shows, then goes (at least a second).
    local before
    before=$(e2e_other_windows)
    xdotool key --window "$wid" F5
    sleep 0.3
    import -window root "$work/searching.png" 2>/dev/null || true
    sleep 1
    local gone=""
    for _ in $(seq 100); do
        sleep 0.2
        # The windows of the program are back to those before the search.
        if [ "$(e2e_other_windows)" -le "$before" ]; then
            gone=1
            break
        fi
    done
    [ -n "$gone" ] || fail "the wait window did not go"
    sleep 0.5
    import -window root "$work/result.png" 2>/dev/null || true

    # ESC, then Enter for the default "Oui": the program closes and keeps the result.
    e2e_close_with_esc_oui
}

e2e_session_entry "$@"

e2e_fresh_program "$1"

# The fixture: text files at two depths, an empty one (never listed), other extensions, a name with ";".
fx="$work/fixture"
mkdir -p "$fx/docs/notes" "$fx/other"
printf 'one\n' > "$fx/docs/a.txt"
printf 'two two\n' > "$fx/docs/notes/b.txt"
printf 'semi\n' > "$fx/other/c;d.txt"
: > "$fx/docs/empty.txt"
printf 'img' > "$fx/docs/photo.jpg"
head -c 2560 /dev/zero > "$fx/other/big.txt"

# The criteria of the last session: "*.txt" with subfolders, in the fixture folder.
mkdir -p "$app/Find"
printf '*.*\r\n*.txt\r\n' > "$app/Find/Criteres.txt"
printf '[FIND]\r\nCRITERE=*.txt\r\nRECURSE=1\r\nPATH=%s/\r\nPOIDS=0\r\n' "$fx" > "$app/Vosk.Ini"

e2e_run_on_screen

last="$app/Find/LastRech.Txt"
[ -f "$last" ] || fail "no LastRech.Txt (program log: $(cat "$work/program.log" 2>/dev/null))"
python3 - "$last" "$fx" <<'PY' || fail "LastRech.Txt does not list the expected files"
import sys
lines = open(sys.argv[1], newline="").read().split("\r\n")
fx = sys.argv[2]
assert lines[0] == "Path;File;Size;Created;Modified", lines[0]
assert lines[-1] == "", "no CR LF after the last line"
found, sizes = [], {}
for line in lines[1:-1]:
    rest, size, created, modified = line.rsplit(";", 3)
    cut = rest.rfind("/")
    assert rest[cut + 1] == ";", line
    name = rest[:cut + 1] + rest[cut + 2:]
    found.append(name)
    sizes[name] = size
expected = [fx + "/docs/a.txt", fx + "/docs/notes/b.txt", fx + "/other/big.txt", fx + "/other/c;d.txt"]
if sorted(found) != sorted(expected):
    print("found:", sorted(found), "\nexpected:", sorted(expected), file=sys.stderr)
    sys.exit(1)
assert sizes[fx + "/other/big.txt"] == "2.5", sizes
PY
echo "PASS"
rm -rf "$work"
