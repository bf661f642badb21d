#!/usr/bin/env bash
# Starts Vosk Find from its installation folder in the build tree (build/VoskFind/).
set -euo pipefail
build=${1:-build}
app="$(cd "$build" && pwd)/VoskFind/VoskFind"
if [ ! -x "$app" ]; then
    echo "Vosk Find is not built: $app is missing (run 'make build' first)." >&2
    exit 1
fi
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    echo "No display found (neither DISPLAY nor WAYLAND_DISPLAY is set): Vosk Find needs a desktop session."
    echo "To run it on a virtual screen and look at it:"
    echo "  xvfb-run -a -s '-screen 0 1280x1024x24' bash -c '$app & sleep 3; import -window root vosk.png; kill %1'"
    echo "or start a virtual screen and point DISPLAY at it:"
    echo "  Xvfb :99 -screen 0 1280x1024x24 &  DISPLAY=:99 $app"
    exit 1
fi
exec "$app"
