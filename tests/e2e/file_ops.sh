#!/usr/bin/env bash
# End to end: the real program on a virtual screen searches a fixture folder, selects every file, copies
# them with Ctrl+K into the folder remembered in the settings (F12 in the chooser), answers the one name
# conflict from the keyboard, then deletes the selection with the Delete key. The destination folder
# must hold the copies and the copy made under a new name; the deleted files must be in the trash with
# their ".trashinfo".
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME, trash and temporary folder).
# VOSK_E2E_SHOTS=<folder> keeps the screenshots taken on the way.
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"

shot() {
    import -window root "$work/$1.png" 2>/dev/null || true
}

# Waits until the program shows more windows than `$1` (a dialog opened); fails after 10 s.
wait_more_windows() {
    for _ in $(seq 100); do
        [ "$(e2e_other_windows)" -gt "$1" ] && return 0
        sleep 0.1
    done
    fail "$2"
}

# Waits until the program shows at most `$1` other windows (dialogs closed); fails after 20 s.
wait_windows_back() {
    for _ in $(seq 200); do
        [ "$(e2e_other_windows)" -le "$1" ] && return 0
        sleep 0.1
    done
    fail "$2"
}

run_session() {
    e2e_start_program
    sleep 1.5
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    local base
    base=$(e2e_other_windows)

    # The search.
    xdotool key --window "$wid" F5
    sleep 1.2
    wait_windows_back "$base" "the wait window did not go"
    sleep 0.5

    # The "Outils" menu, then the right-click menu over the first file row, both closed again.
    xdotool key alt+o
    sleep 0.6
    shot menu_outils
    xdotool key Escape
    sleep 0.3
    eval "$(xdotool getwindowgeometry --shell "$wid")"
    xdotool mousemove $((X + WIDTH * 3 / 4)) $((Y + 75))
    sleep 0.2
    xdotool click 3
    sleep 0.6
    shot menu_popup
    xdotool key Escape
    sleep 0.3
    xdotool windowactivate --sync "$wid"

    # Select all, copy with Ctrl+K; the chooser opens on the remembered folder; F12 confirms.
    xdotool key ctrl+a
    sleep 0.3
    xdotool key ctrl+k
    wait_more_windows "$base" "no folder chooser"
    sleep 1
    shot chooser
    xdotool key F12
    # The conflict dialog for b.txt (at once: a copy this short shows no progress window); Enter
    # answers with the button that has the focus, "Créer une copie de...".
    local conflict=""
    for _ in $(seq 100); do
        if xdotool search --onlyvisible --name 'Confirmation' >/dev/null 2>&1; then
            conflict=1
            break
        fi
        sleep 0.1
    done
    [ -n "$conflict" ] || fail "no conflict dialog"
    sleep 0.6
    shot conflict
    xdotool key Return
    sleep 0.2
    shot progress
    wait_windows_back "$base" "the copy did not end"
    sleep 0.5

    # Delete the selection with the Delete key; the question defaults to "Non": Shift+Tab moves to "Oui".
    xdotool windowactivate --sync "$wid"
    xdotool key Delete
    wait_more_windows "$base" "no delete question"
    sleep 0.6
    shot delete_question
    xdotool key shift+Tab
    sleep 0.2
    shot delete_oui
    xdotool key space
    sleep 0.3
    wait_windows_back "$base" "the delete did not end"
    sleep 0.5
    shot after_delete

    e2e_close_with_esc_oui
}

e2e_session_entry "$@"

e2e_fresh_program "$1"

fx="$work/fixture/docs"
dest="$work/dest"
mkdir -p "$fx" "$dest"
printf 'a\n' > "$fx/a.txt"
printf 'b new\n' > "$fx/b.txt"
printf 'c\n' > "$fx/c.txt"
printf 'b old\n' > "$dest/b.txt"

mkdir -p "$app/Find"
printf '*.*\r\n*.txt\r\n' > "$app/Find/Criteres.txt"
printf '[FIND]\r\nCRITERE=*.txt\r\nRECURSE=0\r\nPATH=%s/\r\nPOIDS=0\r\n[PATHS]\r\nVOSKFINDGES=%s/\r\n' \
    "$fx" "$dest" > "$app/Vosk.Ini"

e2e_run_on_screen

if [ -n "${VOSK_E2E_SHOTS:-}" ]; then
    mkdir -p "$VOSK_E2E_SHOTS"
    cp "$work"/*.png "$VOSK_E2E_SHOTS"/ 2>/dev/null || true
fi

# The destination: the three copies, the old b.txt untouched, the new one under its copy name.
listing=$(cd "$dest" && ls -1 | tr '\n' '|')
[ "$listing" = "a.txt|b - Copie.txt|b.txt|c.txt|" ] || fail "destination holds: $listing"
[ "$(cat "$dest/b.txt")" = "b old" ] || fail "b.txt of the destination was changed"
[ "$(cat "$dest/b - Copie.txt")" = "b new" ] || fail "the copy under a new name is not the new b.txt"

# The deleted files: gone from the fixture, in the trash with their descriptions.
trash="$XDG_DATA_HOME/Trash"
[ -z "$(ls -A "$fx")" ] || fail "files left in the fixture: $(ls "$fx")"
for n in a.txt b.txt c.txt; do
    [ -f "$trash/files/$n" ] || fail "$n is not in the trash"
    info="$trash/info/$n.trashinfo"
    [ -f "$info" ] || fail "no $n.trashinfo"
    grep -q "^Path=$fx/$n\$" "$info" || grep -q "^Path=.*/$n\$" "$info" || fail "$n.trashinfo: $(cat "$info")"
    grep -q '^DeletionDate=' "$info" || fail "$n.trashinfo has no date"
done
[ "$(cat "$trash/files/b.txt")" = "b new" ] || fail "the trash holds another b.txt"
echo "PASS"
rm -rf "$work"
