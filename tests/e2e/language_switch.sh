#!/usr/bin/env bash
# End to end: the real program on a virtual screen switches to English from the "Configuration" menu
# with the keyboard (Alt+C, Langue du programme, Anglais), writes MAINLANG=ENG, shows its menus in
# English, then closes through the window manager.
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME and temporary folder).
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"

ini_value() {
    [ -f "$app/Vosk.Ini" ] || return 0
    tr -d '\r' <"$app/Vosk.Ini" | grep -m1 "^$1=" | cut -d= -f2- || true
}

run_session() {
    e2e_start_program
    sleep 1
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    import -window root "$work/french.png" 2>/dev/null || true

    # Configuration menu, first item (the language sub-menu), its second item "Anglais".
    # (generous pauses: on a loaded machine a menu may take a moment to open)
    xdotool key --window "$wid" alt+c
    sleep 1
    xdotool key Right
    sleep 0.8
    xdotool key Down
    sleep 0.5
    import -window root "$work/menu.png" 2>/dev/null || true
    xdotool key Return

    # The wait window shows for at least a second; MAINLANG is written by the switch.
    local ok=""
    for _ in $(seq 100); do
        if [ "$(ini_value MAINLANG)" = "ENG" ]; then ok=1; break; fi
        sleep 0.1
    done
    [ -n "$ok" ] || fail "MAINLANG not written: $(cat "$app/Vosk.Ini" 2>/dev/null)"
    sleep 2
    import -window root "$work/english.png" 2>/dev/null || true

    # The Configuration menu now reads in English.
    xdotool key --window "$wid" alt+c
    sleep 0.5
    import -window root "$work/english-menu.png" 2>/dev/null || true
    # Escape closes the menu; a click into the list leaves the menu bar, so that the next Escape
    # (below) asks the closing question.
    xdotool key Escape
    sleep 0.3
    xdotool mousemove --window "$wid" 600 300 click 1
    sleep 0.3
    # The mouse leaves the window, so that no hint window stands for the question below.
    xdotool mousemove 2 2
    sleep 0.5

    # Closed through the window manager (Alt+F4): the program ends by itself.
    xdotool windowactivate --sync "$wid" 2>/dev/null || true
    sleep 0.3
    xdotool key alt+F4
    for _ in $(seq 100); do
        kill -0 "$prog" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$prog" 2>/dev/null; then kill "$prog"; fail "program still running after Alt+F4"; fi
    wait "$prog" || fail "program exited with $?"
    kill "$wm" 2>/dev/null || true
}
e2e_session_entry "$@"

e2e_fresh_program "$1"
[ -f "$app/VoskFind.Eng.lng" ] && [ -f "$app/VoskFind.ntv.lng" ] || fail "language files missing"

e2e_run_on_screen

[ "$(ini_value MAINLANG)" = "ENG" ] || fail "MAINLANG is not ENG after the switch"
cmp -s "$app/Help/VoskFind.html" "$app/Help/VoskENG.html" || fail "the English manual was not copied"
echo "PASS"
[ -n "${VOSK_E2E_KEEP:-}" ] && cp -r "$work" "$VOSK_E2E_KEEP"
rm -rf "$work"
