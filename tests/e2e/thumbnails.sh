#!/usr/bin/env bash
# End to end: the real program searches a folder of pictures (F5), Ctrl+T shows the thumbnails, which are
# made into the desktop's thumbnail cache ($XDG_CACHE_HOME/thumbnails/normal, one per picture, none for
# the cut one, which gets a failure note); Ctrl+T again shows the list. The choice is written under
# GENERAL. With LANG_E2E=ENG in the environment the interface is switched to English first (screenshots).
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME, XDG folders and temp folder).
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"

ini_value() {
    tr -d '\r' < "$app/Vosk.Ini" | awk -F= -v k="$1" '/^\[/ {s = $0} s == "[GENERAL]" && $1 == k {print $2}'
}

run_session() {
    e2e_start_program
    sleep 1.5
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    if [ "${LANG_E2E:-}" = "ENG" ]; then
        # Configuration menu, the language sub-menu, "Anglais".
        xdotool key --window "$wid" alt+c
        sleep 1
        xdotool key Right
        sleep 0.8
        xdotool key Down
        sleep 0.5
        xdotool key Return
        sleep 3
        xdotool windowactivate --sync "$wid"
    fi
    local before
    before=$(e2e_other_windows)
    xdotool key --window "$wid" F5
    sleep 1.5
    for _ in $(seq 100); do
        [ "$(e2e_other_windows)" -le "$before" ] && break
        sleep 0.2
    done
    sleep 0.5
    import -window root "$work/list.png" 2>/dev/null || true
    xdotool windowactivate --sync "$wid"
    xdotool key ctrl+t
    local cache="$XDG_CACHE_HOME/thumbnails"
    local made=""
    for _ in $(seq 100); do
        sleep 0.2
        if [ "$(find "$cache/normal" -name '*.png' 2>/dev/null | wc -l)" -ge 5 ]; then made=1; break; fi
    done
    [ -n "$made" ] || fail "no thumbnails in $cache: $(find "$cache" 2>/dev/null)"
    sleep 1
    import -window root "$work/thumbs.png" 2>/dev/null || true
    [ "$(ini_value VIGNETTES)" = "1" ] || fail "VIGNETTES is not 1: $(cat "$app/Vosk.Ini")"
    xdotool key ctrl+t
    sleep 0.5
    [ "$(ini_value VIGNETTES)" = "0" ] || fail "VIGNETTES is not 0 after the second Ctrl+T"
    xdotool key ctrl+t
    sleep 0.5
    e2e_close_with_esc_oui
}

e2e_session_entry "$@"

e2e_fresh_program "$1"

fx="$work/fixture"
mkdir -p "$fx/holiday" "$fx/other"
for i in 1 2 3 4; do
    convert -size 300x200 "gradient:rgb($((i * 60)),40,40)-rgb(40,40,$((250 - i * 40)))" "$fx/holiday/beach_$i.jpg"
done
convert -size 200x300 xc:green "$fx/other/tall.png"
head -c 2000 "$fx/holiday/beach_1.jpg" > "$fx/other/cut.jpg"
printf 'notes\n' > "$fx/other/notes.txt"
before_fixture=$(find "$fx" | sort)

mkdir -p "$app/Find"
printf '*.*\r\n' > "$app/Find/Criteres.txt"
printf '[FIND]\r\nCRITERE=*.*\r\nRECURSE=1\r\nPATH=%s/\r\nPOIDS=0\r\n' "$fx" > "$app/Vosk.Ini"

e2e_run_on_screen

[ "$(find "$fx" | sort)" = "$before_fixture" ] || fail "the searched folder changed"
cache="$XDG_CACHE_HOME/thumbnails"
[ "$(find "$cache/normal" -name '*.png' | wc -l)" -eq 5 ] || fail "expected 5 thumbnails: $(ls "$cache/normal")"
[ "$(find "$cache/fail/vosk-find" -name '*.png' | wc -l)" -eq 1 ] || fail "expected one failure note"
perm=$(stat -c %a "$(find "$cache/normal" -name '*.png' | head -1)")
[ "$perm" = "600" ] || fail "thumbnail mode $perm"
[ "$(ini_value VIGNETTES)" = "1" ] || fail "the thumbnails view is not remembered at closing"
[ -n "${VOSK_E2E_KEEP:-}" ] && cp -r "$work" "$VOSK_E2E_KEEP"
echo "ok"
