#!/usr/bin/env bash
# (The system Python: pyatspi comes from the Debian package python3-pyatspi.)
# End to end: the real program on a virtual screen with an accessibility bus (AT-SPI). Every control of
# the main window, then of the closing question over it, that takes the keyboard focus has a name a
# screen reader speaks; the program then closes with "Oui".
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME and temporary folder).
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"
walker=$(dirname "$0")/lib/atspi_walk.py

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
    /usr/bin/python3 "$walker" "$prog" 1 || { kill "$prog" "$bus" 2>/dev/null; fail "main window"; }

    xdotool key Escape
    sleep 1.5
    /usr/bin/python3 "$walker" "$prog" 2 || { kill "$prog" "$bus" 2>/dev/null; fail "closing question"; }
    xdotool key Return
    for _ in $(seq 100); do
        kill -0 "$prog" 2>/dev/null || break
        sleep 0.1
    done
    kill -0 "$prog" 2>/dev/null && { kill "$prog"; fail "program still running after Oui"; }
    kill "$wm" "$bus" 2>/dev/null || true
}

e2e_session_entry "$@"
e2e_fresh_program "$1"
dbus-run-session -- xvfb-run -a -s "-screen 0 1280x1024x24" bash "$E2E_SCRIPT" --session "$app" "$work"
