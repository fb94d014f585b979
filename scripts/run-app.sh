#!/usr/bin/env bash
# Builds zodez and starts it: on the plugged devices when a supported one is
# found, else on emulated ones (the mouse, the mouse pad and the
# headset/hub), so it works on any machine. Without a display it renders the
# main window to a PNG instead and prints where. Extra arguments go to zodez.
set -euo pipefail
cd "$(dirname "$0")/.."
# An existing build folder may predate a front end's folder: configure again
# so it is found (cheap when nothing changed).
[ -f build/release/build.ninja ] && cmake -S . -B build/release >/dev/null
ZODEZ_BUILD_TARGET="zodez zodez-hid" scripts/build.sh build/release
bin=build/release/bin

devices=(--emulate mouse,pad,headset)
if "$bin/zodez-hid" list 2>/dev/null | grep -q ': claimed$'; then
  devices=()
  echo "run-app: using the plugged devices"
else
  echo "run-app: no supported device plugged; using emulated mouse, pad and headset"
fi

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  shot=${ZODEZ_SCREENSHOT:-$PWD/build/release/zodez-window.png}
  echo "run-app: no display; rendering the main window offscreen to $shot"
  # A full-HD screen for the offscreen platform, so the window gets its own size.
  screens=build/release/offscreen-screen.json
  echo '{"screens":[{"name":"offscreen","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]}' >"$screens"
  QT_QPA_PLATFORM="offscreen:configfile=$PWD/$screens" "$bin/zodez" "${devices[@]}" --screenshot "$shot" "$@"
  echo "run-app: screenshot written to $shot"
  exit 0
fi
exec "$bin/zodez" "${devices[@]}" "$@"
