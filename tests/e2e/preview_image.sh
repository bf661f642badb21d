#!/usr/bin/env bash
# End to end: the real program on a virtual screen finds two generated images (left half red, right
# half blue; left half green, right half yellow) and a text file between them with F5, opens the first
# image's full-screen preview from the "Outils" menu: the window manager holds it full screen and the
# screen shows the image fitted; Right shows the second image (the text file passed over), Left the first
# again; a key closes the preview, and the program is closed.
# Argument 1: the build folder. Runs inside tests/isolated.sh (fresh HOME and temporary folder).
set -euo pipefail

E2E_SCRIPT=$0
source "$(dirname "$0")/lib/session.bash"

# The colour of the screen at x, y as "r,g,b".
screen_colour() {
    convert "$1" -crop "1x1+$2+$3" -format '%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]' info:
}

near() { # near "r,g,b" "r,g,b": each channel within 40
    local IFS=,
    read -r a b c <<< "$1"
    read -r x y z <<< "$2"
    [ $(((a - x) * (a - x) < 1600 && (b - y) * (b - y) < 1600 && (c - z) * (c - z) < 1600)) = 1 ]
}

wait_windows() { # wait_windows -ge|-le N: until the program's windows besides its main one compare so
    for _ in $(seq 100); do
        [ "$(e2e_other_windows)" "$1" "$2" ] && return 0
        sleep 0.1
    done
    return 1
}

run_session() {
    e2e_start_program
    sleep 1.5
    xdotool windowactivate --sync "$wid"
    sleep 0.5
    local base
    base=$(e2e_other_windows)
    xdotool key --window "$wid" F5
    sleep 1.3
    wait_windows -le "$base" || fail "the search did not end"
    sleep 0.5
    import -window root "$work/found.png" 2>/dev/null || true

    # Outils, then up from the first item, wrapping past "Quitter", the two folder and path commands
    # and the thumbnails switch: the preview item.
    xdotool key --window "$wid" alt+o
    sleep 0.5
    xdotool key Up Up Up Up Up
    sleep 0.3
    import -window root "$work/menu.png" 2>/dev/null || true
    xdotool key Return
    wait_windows -gt "$base" || fail "no preview window"
    sleep 2
    import -window root "$work/preview.png"
    # A full-screen window in the window manager's sense.
    local preview state
    preview=$(xdotool search --onlyvisible --name "Prévisualisation de l'image" 2>/dev/null | head -1)
    [ -n "$preview" ] || fail "no window named as the preview"
    state=$(xprop -id "$preview" _NET_WM_STATE)
    case $state in
    *_NET_WM_STATE_FULLSCREEN*) ;;
    *) fail "the preview is not full screen: $state" ;;
    esac
    # 900 x 600 fitted on 1280 x 1024: 1270 x 846 in the middle of the screen.
    local left right top
    left=$(screen_colour "$work/preview.png" 300 512)
    right=$(screen_colour "$work/preview.png" 980 512)
    top=$(screen_colour "$work/preview.png" 640 60)
    near "$left" "255,0,0" || fail "the left of the screen is $left, not the image's red"
    near "$right" "0,0,255" || fail "the right of the screen is $right, not the image's blue"
    near "$top" "255,0,0" && fail "the image is not fitted with its margin (red at the top)"
    near "$top" "0,0,255" && fail "the image is not fitted with its margin (blue at the top)"

    # Right: the next image of the list, fitted in turn; Left: back to the first one.
    xdotool key Right
    sleep 1.5
    import -window root "$work/next.png"
    left=$(screen_colour "$work/next.png" 300 512)
    right=$(screen_colour "$work/next.png" 980 512)
    near "$left" "0,255,0" || fail "after Right the left of the screen is $left, not the next image's green"
    near "$right" "255,255,0" || fail "after Right the right of the screen is $right, not the next image's yellow"
    xdotool key Left
    sleep 1.5
    import -window root "$work/back.png"
    left=$(screen_colour "$work/back.png" 300 512)
    near "$left" "255,0,0" || fail "after Left the left of the screen is $left, not the first image's red"

    # Any other key closes the preview.
    xdotool key x
    wait_windows -le "$base" || fail "the key did not close the preview"
    sleep 0.5
    import -window root "$work/after.png" 2>/dev/null || true
    e2e_close_with_esc_oui
}

e2e_session_entry "$@"

e2e_fresh_program "$1"

fx="$work/fixture"
mkdir -p "$fx/pictures"
convert -size 450x600 xc:red -size 450x600 xc:blue +append "$fx/pictures/photo.png"
printf 'not an image\n' > "$fx/pictures/photo_b.txt"
convert -size 450x600 xc:lime -size 450x600 xc:yellow +append "$fx/pictures/photo_c.png"
mkdir -p "$app/Find"
printf 'photo*\r\n' > "$app/Find/Criteres.txt"
printf '[FIND]\r\nCRITERE=photo*\r\nRECURSE=1\r\nPATH=%s/\r\nPOIDS=0\r\n' "$fx" > "$app/Vosk.Ini"

e2e_run_on_screen || fail "session failed"
echo "PASS"
rm -rf "$work"
