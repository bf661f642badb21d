# Shared steps of the end-to-end scripts: a fresh program folder, a virtual screen with a window
# manager, the program's main window, and closing it with ESC and "Oui".
# A script defines run_session, calls e2e_session_entry "$@", then e2e_fresh_program and e2e_run_on_screen.

fail() {
    echo "FAIL: $*" >&2
    [ -n "${VOSK_E2E_KEEP:-}" ] && [ -n "${work:-}" ] && cp -r "$work" "$VOSK_E2E_KEEP" 2>/dev/null
    exit 1
}

# Copies the installation folder of the build into a fresh work folder: sets `work` and `app`.
e2e_fresh_program() {
    local build
    build=$(cd "${1:?build folder}" && pwd)
    work=$(mktemp -d "${TMPDIR:-/tmp}/vosk-e2e.XXXXXX")
    app="$work/VoskFind"
    cp -r "$build/VoskFind" "$app"
    rm -rf "$app/Find" "$app/Vosk.Ini"
}

# Inside the virtual screen the script runs again as `SCRIPT --session APP WORK`: run its session, end.
e2e_session_entry() {
    if [ "${1:-}" = "--session" ]; then
        app=$2
        work=$3
        run_session
        exit 0
    fi
}

# Runs `run_session` of the calling script on a virtual screen.
e2e_run_on_screen() {
    xvfb-run -a -s "-screen 0 1280x1024x24" bash "$E2E_SCRIPT" --session "$app" "$work"
}

# Inside the screen: starts the window manager and the program; sets `wm`, `prog` and `wid`.
e2e_start_program() {
    export QT_QPA_PLATFORM=xcb
    openbox >/dev/null 2>&1 &
    wm=$!
    sleep 1
    "$app/VoskFind" >"$work/program.log" 2>&1 &
    prog=$!
    wid=$(timeout 20 xdotool search --sync --onlyvisible --name '^Vosk Find$' | head -1) || fail "no window"
}

# The number of visible windows of the program besides its main window.
e2e_other_windows() {
    xdotool search --onlyvisible --pid "$prog" '' 2>/dev/null | grep -vc "^$wid$" || true
}

# ESC asks "Fermer le programme de recherche ?"; Enter answers with the default "Oui"; the program
# must then end by itself with exit code 0.
e2e_close_with_esc_oui() {
    local before
    before=$(e2e_other_windows)
    # Keys go to the active window: a key sent to a given window can leave the keyboard mapping the
    # program reads in a state where the next keys come out as that key.
    xdotool windowactivate --sync "$wid"
    xdotool key Escape
    local asked=""
    for _ in $(seq 50); do
        if [ "$(e2e_other_windows)" -gt "$before" ]; then asked=1; break; fi
        sleep 0.1
    done
    [ -n "$asked" ] || fail "no closing question"
    sleep 0.5
    xdotool key Return
    for _ in $(seq 100); do
        kill -0 "$prog" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$prog" 2>/dev/null; then kill "$prog"; fail "program still running after Oui"; fi
    wait "$prog" || fail "program exited with $?"
    kill "$wm" 2>/dev/null || true
}
