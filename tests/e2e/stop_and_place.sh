#!/usr/bin/env bash
# End to end: a search of the whole file system is stopped with the mouse through the wait window's
# "Arrêter la recherche" button and the same question ESC asks; the window, moved and resized by the
# user, comes back at its place on the next start.
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME and temporary folder).
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"

# "X Y W H" of a window on the screen (its client area, whatever the frame the window manager adds).
geometry() {
    xwininfo -id "$1" | awk '/Absolute upper-left X/{x=$NF}/Absolute upper-left Y/{y=$NF}/^ *Width:/{w=$NF}/^ *Height:/{h=$NF}END{print x, y, w, h}'
}

# The visible window of the program whose title holds `$1`, waiting for it (up to 20 s).
named_window() {
    for _ in $(seq 200); do
        local id
        id=$(xdotool search --all --onlyvisible --pid "$prog" --name "$1" 2>/dev/null | head -1 || true)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.1
    done
    return 1
}

first_session() {
    e2e_start_program
    sleep 1.5
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    # First start: centred on the screen.
    read -r x y w h < <(geometry "$wid")
    local cx=$(((1280 - w) / 2)) cy=$(((1024 - h) / 2))
    [ $((x - cx)) -le 40 ] && [ $((cx - x)) -le 40 ] && [ $((y - cy)) -le 60 ] && [ $((cy - y)) -le 60 ] ||
        fail "first start not centred: $x $y $w $h"
    # The user moves and widens it.
    xdotool windowsize --sync "$wid" 1000 700
    xdotool windowmove --sync "$wid" 120 90
    sleep 0.5
    geometry "$wid" > "$work/placed.txt"

    # F5 searches the whole file system for "*.h"; the wait window comes with its stop button.
    xdotool key --window "$wid" F5
    local wait_id
    wait_id=$(named_window 'patience') || fail "no wait window"
    sleep 0.8
    import -window root "$work/wait.png" 2>/dev/null || true
    read -r x y w h < <(geometry "$wait_id")
    # The button is centred in the band at the bottom of the wait window.
    xdotool mousemove --sync $((x + w / 2)) $((y + h - 20)) click 1
    sleep 0.5
    # The question ("Abandonner la recherche ?...") replaces the wait window; a click on "Oui" (the
    # second button from the right) answers it.
    local question
    question=$(named_window 'Confirmation') || fail "no question after the stop button"
    sleep 0.5
    import -window root "$work/question.png" 2>/dev/null || true
    read -r x y w h < <(geometry "$question")
    xdotool mousemove --sync $((x + w - 8 - 115 - BUTTON_STEP + 57)) $((y + h - 18)) click 1
    # The search ends at once (the whole walk would take far longer).
    local ended=""
    for _ in $(seq 25); do
        sleep 0.2
        if ! xdotool search --all --onlyvisible --pid "$prog" --name 'patience|Confirmation' >/dev/null 2>&1; then
            ended=1
            break
        fi
    done
    [ -n "$ended" ] || fail "the search did not stop"
    sleep 0.5
    import -window root "$work/stopped.png" 2>/dev/null || true
    e2e_close_with_esc_oui
}

second_session() {
    e2e_start_program
    sleep 1.5
    read -r x y w h < <(geometry "$wid")
    read -r px py pw ph < "$work/placed.txt"
    [ "$w" -eq "$pw" ] && [ "$h" -eq "$ph" ] || fail "size not restored: $w x $h, was $pw x $ph"
    [ $((x - px)) -le 40 ] && [ $((px - x)) -le 40 ] && [ $((y - py)) -le 40 ] && [ $((py - y)) -le 40 ] ||
        fail "place not restored: $x $y, was $px $py"
    e2e_close_with_esc_oui
}

BUTTON_STEP=118 # the question's buttons: 115 pixels wide, one step apart

run_session() {
    if [ -f "$work/placed.txt" ]; then second_session; else first_session; fi
}

e2e_session_entry "$@"

e2e_fresh_program "$1"
mkdir -p "$app/Find"
printf '*.*\r\n*.h\r\n' > "$app/Find/Criteres.txt"
printf '[FIND]\r\nCRITERE=*.h\r\nRECURSE=1\r\nPATH=/\r\nPOIDS=0\r\n' > "$app/Vosk.Ini"

e2e_run_on_screen
grep -q '^WINWIDTH=1000' "$app/Vosk.Ini" || fail "window size not saved: $(cat "$app/Vosk.Ini")"

e2e_run_on_screen
echo "PASS"
rm -rf "$work"
