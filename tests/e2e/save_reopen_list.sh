#!/usr/bin/env bash
# End to end: the real program on a virtual screen searches a fixture folder with F5, saves the list with
# Ctrl+S under a typed name (confirmed with F12), and after one listed file is deleted reopens the saved
# list with Ctrl+H: the search result on display is kept as the last result before the list replaces it;
# the reopened list is checked (one row fewer, saved again with Ctrl+S) and, not being a search result, is
# not written over the last result when the program closes.
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME and temporary folder).
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"

# Waits (at most ~10 s) until the program shows more windows than at rest (argument 1), or is back to
# the windows it had at rest (argument 0).
wait_windows() {
    local n
    for _ in $(seq 100); do
        n=$(e2e_other_windows)
        if [ "$1" -eq 1 ] && [ "$n" -gt "$base" ]; then return 0; fi
        if [ "$1" -eq 0 ] && [ "$n" -le "$base" ]; then return 0; fi
        sleep 0.1
    done
    fail "$2"
}

# Ctrl+S, the name typed into the name dialog, F12.
save_as() {
    xdotool windowactivate --sync "$wid" 2>/dev/null || true
    sleep 0.3
    import -window root "$work/before-$1.png" 2>/dev/null || true
    xdotool key ctrl+s
    wait_windows 1 "no name dialog after Ctrl+S"
    sleep 0.5
    xdotool type --delay 30 "$1"
    sleep 0.2
    xdotool key F12
    wait_windows 0 "the name dialog did not close"
    for _ in $(seq 50); do
        [ -f "$app/Find/$1.Txf" ] && return 0
        sleep 0.1
    done
    fail "no $1.Txf after saving"
}

run_session() {
    e2e_start_program
    sleep 1.5
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    base=$(e2e_other_windows)
    xdotool key --window "$wid" F5
    sleep 1.5
    wait_windows 0 "the search wait window did not go"
    sleep 0.5

    save_as photos
    import -window root "$work/saved.png" 2>/dev/null || true

    # A listed file goes away; the saved list is reopened with Ctrl+H and the browser's F12.
    rm "$fx/docs/a.txt"
    xdotool windowactivate --sync "$wid"
    sleep 0.3
    xdotool key ctrl+h
    wait_windows 1 "no saved results browser after Ctrl+H"
    sleep 0.5
    import -window root "$work/browser.png" 2>/dev/null || true
    xdotool key F12
    # The browser closes and the list loads (too quickly for a wait window), then the window is back.
    sleep 1
    wait_windows 0 "the load did not end"
    sleep 0.5
    import -window root "$work/reopened.png" 2>/dev/null || true

    save_as checked
    e2e_close_with_esc_oui
}

e2e_session_entry "$@"

e2e_fresh_program "$1"

fx="$work/fixture"
export fx
mkdir -p "$fx/docs/notes" "$fx/other"
printf 'one\n' > "$fx/docs/a.txt"
printf 'two two\n' > "$fx/docs/notes/b.txt"
printf 'three\n' > "$fx/other/c.txt"
printf 'img' > "$fx/docs/photo.jpg"

mkdir -p "$app/Find"
printf '*.*\r\n*.txt\r\n' > "$app/Find/Criteres.txt"
printf '[FIND]\r\nCRITERE=*.txt\r\nRECURSE=1\r\nPATH=%s/\r\nPOIDS=0\r\n' "$fx" > "$app/Vosk.Ini"

e2e_run_on_screen

python3 - "$app/Find" "$fx" <<'PY' || fail "the saved lists are not as expected"
import os, sys
find, fx = sys.argv[1], sys.argv[2]
def names(file):
    lines = open(os.path.join(find, file), newline="").read().split("\r\n")
    assert lines[0] == "Path;File;Size;Created;Modified", lines[0]
    assert lines[-1] == "", "no CR LF after the last line"
    return sorted(l.split(";")[0] + l.split(";")[1] for l in lines[1:-1])
all3 = sorted([fx + "/docs/a.txt", fx + "/docs/notes/b.txt", fx + "/other/c.txt"])
assert names("photos.Txf") == all3, names("photos.Txf")
assert names("checked.Txf") == all3[1:], names("checked.Txf")
# The search result shown before the list was reopened is the last result (all three files as found);
# the reopened list, not a search result, is not written over it.
assert names("LastRech.Txt") == all3, names("LastRech.Txt")
PY
echo "PASS"
rm -rf "$work"
