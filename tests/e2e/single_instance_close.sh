#!/usr/bin/env bash
# End to end: the real program on a virtual screen, from a fresh program folder.
# - the first start listens in the private runtime folder; a second start exits 0 and brings the first
#   window back from minimised, raised and active;
# - ESC then "Oui" closes the program;
# - the settings file then holds the closing values.
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME and temporary folder).
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"

run_session() {
    e2e_start_program
    local first=$prog
    sleep 1
    # The instance listens in the user's private runtime folder, not in the shared temporary folder.
    [ -S "$XDG_RUNTIME_DIR/VoskFind.sock" ] || fail "no socket in the runtime folder"
    [ -z "$(find "${TMPDIR:-/tmp}" -maxdepth 1 -name 'VoskFind*' -print -quit)" ] || fail "socket in the temporary folder"

    # Type a mask, choose "include subfolders", leave the mask field with Tab.
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    # The mask field lies at the top of the left panel: click into it, replace its text.
    xdotool mousemove --window "$wid" 120 55 click 1
    sleep 0.3
    # (Ctrl+A belongs to the results list: select the field's text with the keys of the field.)
    xdotool key End shift+Home
    xdotool type --delay 30 '*.jpg;*.png'
    sleep 0.3
    xdotool key Tab
    sleep 0.5
    import -window root "$work/typed.png" 2>/dev/null || true

    # Minimise it, then start a second copy: it must end with 0 and bring the first one back.
    xdotool windowminimize --sync "$wid"
    sleep 0.5
    xwininfo -id "$wid" | grep -q 'IsUnMapped\|IsUnviewable' || fail "window did not minimise"
    local t0=$SECONDS
    "$app/VoskFind" >"$work/second.log" 2>&1 || fail "second start exited with $?"
    [ $((SECONDS - t0)) -lt 10 ] || fail "second start took too long"
    kill -0 "$first" || fail "first instance gone"
    local ok=""
    for _ in $(seq 50); do
        if xwininfo -id "$wid" | grep -q IsViewable && [ "$(xdotool getactivewindow 2>/dev/null)" = "$wid" ]; then
            ok=1; break
        fi
        sleep 0.1
    done
    [ -n "$ok" ] || fail "first window not restored and activated"
    [ "$(xdotool search --onlyvisible --name '^Vosk Find$' | wc -l)" -eq 1 ] || fail "a second window appeared"
    import -window root "$work/restored.png" 2>/dev/null || true

    e2e_close_with_esc_oui
}
e2e_session_entry "$@"

e2e_fresh_program "$1"
mkdir -p "$HOME/Documents/Projets"

e2e_run_on_screen

ini="$app/Vosk.Ini"
[ -f "$ini" ] || fail "no settings file"
grep -qx 'CRITERE=\*.jpg;\*.png' <(tr -d '\r' <"$ini") || fail "CRITERE not saved: $(cat "$ini")"
grep -qx 'RECURSE=0' <(tr -d '\r' <"$ini") || fail "RECURSE not saved"
grep -qx "PATH=$HOME/Documents/" <(tr -d '\r' <"$ini") || fail "PATH not saved: $(cat "$ini")"
grep -qx 'POIDS=0' <(tr -d '\r' <"$ini") || fail "POIDS not saved"
head -1 "$app/Find/Criteres.txt" | tr -d '\r' | grep -qx '\*.jpg;\*.png' || fail "mask history not saved"
echo "PASS"
rm -rf "$work"
