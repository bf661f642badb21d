#!/usr/bin/env bash
# End to end: the real program on a virtual screen searches a fixture folder, selects every file found
# with Ctrl+A, opens the rename dialog with Ctrl+N, types a prefix and confirms with F12. The files on
# disk then carry the prefix and the numbers following those of "Prefix.txt" (a number already taken on
# disk skipped), the extensions in lower case; "Prefix.txt" and the last prefix are kept; the renamed
# rows have left the list.
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME and temporary folder).
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"

# Waits until the program shows more (`more`) or at most (`back`) `count` windows besides its main one.
wait_windows() {
    local how=$1 count=$2 what=$3 now
    for _ in $(seq 150); do
        now=$(e2e_other_windows)
        if [ "$how" = more ] && [ "$now" -gt "$count" ]; then return 0; fi
        if [ "$how" = back ] && [ "$now" -le "$count" ]; then return 0; fi
        sleep 0.1
    done
    fail "$what"
}

run_session() {
    e2e_start_program
    sleep 1.5
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    local base
    base=$(e2e_other_windows)
    xdotool key F5
    sleep 1.2
    wait_windows back "$base" "the wait window of the search did not go"
    sleep 0.5
    # Keys go to the active window (see e2e_close_with_esc_oui).
    xdotool key ctrl+a
    sleep 0.5
    xdotool key ctrl+n
    wait_windows more "$base" "no rename dialog"
    sleep 0.8
    import -window root "$work/rename-dialog.png" 2>/dev/null || true
    # The field holds the last prefix: replace it.
    xdotool key ctrl+a
    sleep 0.2
    xdotool type --delay 60 'vacances'
    sleep 0.3
    import -window root "$work/typed.png" 2>/dev/null || true
    xdotool key F12
    sleep 0.5
    # The rename of these few files is quick (no progress window); every window but the main one goes.
    wait_windows back "$base" "the rename did not end"
    sleep 0.5
    import -window root "$work/renamed.png" 2>/dev/null || true
    e2e_close_with_esc_oui
}

e2e_session_entry "$@"

e2e_fresh_program "$1"

# The fixture: three files found by the mask "?.*", in two folders, and a numbered file the mask does
# not find that holds the number 4 of the prefix.
fx="$work/fixture"
mkdir -p "$fx/photos/more"
printf 'A' > "$fx/photos/a.jpg"
printf 'B' > "$fx/photos/b.JPG"
printf 'C' > "$fx/photos/more/c.png"
printf 'taken' > "$fx/photos/Vacances_00004.jpg"

mkdir -p "$app/Find" "$app/Datas"
printf '?.*\r\n' > "$app/Find/Criteres.txt"
printf '[FIND]\r\nCRITERE=?.*\r\nRECURSE=1\r\nPATH=%s/\r\nPOIDS=0\r\n' "$fx/photos" > "$app/Vosk.Ini"
printf 'Pref;Idx\r\nVacances;2\r\nAutre;7\r\n' > "$app/Datas/Prefix.txt"

e2e_run_on_screen

log() { cat "$work/program.log" 2>/dev/null; }
names=$(cd "$fx/photos" && find . -type f | sort | tr '\n' ' ')
expected='./Vacances_00004.jpg ./more/vacances_00006.png ./vacances_00003.jpg ./vacances_00005.jpg '
[ "$names" = "$expected" ] || fail "files on disk: '$names', expected '$expected' (log: $(log))"
[ "$(cat "$fx/photos/vacances_00003.jpg")" = A ] || fail "a.jpg did not become vacances_00003.jpg"
[ "$(cat "$fx/photos/vacances_00005.jpg")" = B ] || fail "b.JPG did not become vacances_00005.jpg"
[ "$(cat "$fx/photos/Vacances_00004.jpg")" = taken ] || fail "the file holding number 4 changed"
prefixes=$(cat "$app/Datas/Prefix.txt")
[ "$prefixes" = $'Pref;Idx\r\nvacances;6\r\nAutre;7\r' ] || fail "Prefix.txt holds: $(cat -A "$app/Datas/Prefix.txt")"
tr -d '\r' < "$app/Vosk.Ini" | grep -qx 'LASTPREFIX=vacances' || fail "LASTPREFIX not kept: $(cat "$app/Vosk.Ini")"
# The renamed rows left the list: the last result the program kept lists no file.
last="$app/Find/LastRech.Txt"
if [ -f "$last" ] && grep -q 'acances' "$last"; then fail "renamed rows still listed: $(cat "$last")"; fi
echo "PASS"
rm -rf "$work"
