#!/usr/bin/env bash
# (The system Python: pyatspi comes from the Debian package python3-pyatspi.)
# End to end: the real program on a virtual screen with an accessibility bus (AT-SPI). A tour opens
# every window of the program from the keyboard (lib/accessibility_tour.py): in each, every control that
# takes the keyboard focus has a name a screen reader speaks, lists, trees and tables expose named rows,
# and Tab follows the layout. The program then closes with ESC and "Oui".
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME and temporary folder).
# VOSK_E2E_SHOTS=<folder> keeps the screenshots taken on the way.
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"
tour=$(dirname "$0")/lib/accessibility_tour.py

run_session() {
    # The accessibility bus of this session; Qt talks to it whether or not a screen reader runs.
    export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
    /usr/libexec/at-spi-bus-launcher --launch-immediately >/dev/null 2>&1 &
    local bus=$!
    sleep 1
    e2e_start_program
    sleep 2
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    /usr/bin/python3 "$tour" "$prog" "$work" || { kill "$prog" "$bus" 2>/dev/null; fail "accessibility tour"; }
    kill "$bus" 2>/dev/null || true
    e2e_close_with_esc_oui
}

e2e_session_entry "$@"
e2e_fresh_program "$1"

# The search folder: three text files (one with a line break in its name) and an image; the copy's
# destination already holds b.txt; two prefixes for the rename dialog's list.
fx="$work/fixture/docs"
dest="$work/dest"
mkdir -p "$fx" "$dest"
printf 'a\n' > "$fx/a.txt"
printf 'b new\n' > "$fx/b.txt"
printf 'c\n' > "$fx/line"$'\n'"break.txt" # left out of a saved list, which says so in a notice
convert -size 320x240 xc:red "$fx/photo.jpg"
printf 'b old\n' > "$dest/b.txt"
mkdir -p "$app/Find" "$app/Datas"
printf 'Pref;Idx\r\nNoel;12\r\nVacances;3\r\n' > "$app/Datas/Prefix.txt"
printf '*.*\r\n' > "$app/Find/Criteres.txt"
printf '[FIND]\r\nCRITERE=*.*\r\nRECURSE=0\r\nPATH=%s/\r\nPOIDS=0\r\n[PATHS]\r\nVOSKFINDGES=%s/\r\n' \
    "$fx" "$dest" > "$app/Vosk.Ini"

status=0
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash "$E2E_SCRIPT" --session "$app" "$work" || status=$?

if [ -n "${VOSK_E2E_SHOTS:-}" ]; then
    mkdir -p "$VOSK_E2E_SHOTS"
    cp "$work"/*.png "$VOSK_E2E_SHOTS"/ 2>/dev/null || true
fi
exit "$status"
