#!/usr/bin/env bash
# Starts the program from its installation folder in the build tree.
set -euo pipefail
build=${1:-build}
app="$build/VoskFind/VoskFind"
if [ -x "$app" ]; then
  if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set)."
    echo "To run Vosk Find on a virtual screen:  xvfb-run -a -s '-screen 0 1280x1024x24' $app"
    exit 1
  fi
  exec "$app"
fi
echo "The main window is not built yet: running voskgrep on the home folder (*.txt;*.md, first 20 lines)."
"$build/voskgrep" --return dir,filename,size,modified --short-dates "$HOME" '*.txt;*.md' | head -20
