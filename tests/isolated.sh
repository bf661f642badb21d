#!/usr/bin/env bash
# Runs one test with a throw-away home: HOME, the XDG folders (user folders included), the trash and
# the temporary folder all point into a fresh folder that is removed afterwards. Nothing touches the
# real home, desktop or trash.
set -u
root=$(mktemp -d "${TMPDIR:-/tmp}/vosk-test.XXXXXX")
trap 'chmod -R u+rwX "$root" 2>/dev/null; rm -rf "$root"' EXIT
export HOME="$root/home"
export XDG_DATA_HOME="$HOME/.local/share"
export XDG_CONFIG_HOME="$HOME/.config"
export XDG_CACHE_HOME="$HOME/.cache"
export XDG_RUNTIME_DIR="$root/run"
export TMPDIR="$root/tmp"
mkdir -p "$XDG_DATA_HOME" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME" "$XDG_RUNTIME_DIR" "$TMPDIR" \
         "$HOME/Desktop" "$HOME/Documents" "$HOME/Pictures" "$HOME/Music" "$HOME/Videos" "$HOME/Downloads"
chmod 700 "$XDG_RUNTIME_DIR"
cat > "$XDG_CONFIG_HOME/user-dirs.dirs" <<DIRS
XDG_DESKTOP_DIR="\$HOME/Desktop"
XDG_DOCUMENTS_DIR="\$HOME/Documents"
XDG_PICTURES_DIR="\$HOME/Pictures"
XDG_MUSIC_DIR="\$HOME/Music"
XDG_VIDEOS_DIR="\$HOME/Videos"
XDG_DOWNLOAD_DIR="\$HOME/Downloads"
DIRS
export QT_QPA_PLATFORM="${QT_QPA_PLATFORM:-offscreen}"
export LC_ALL="${VOSK_TEST_LOCALE:-C.UTF-8}"
export TZ="${TZ:-UTC}"
"$@"
