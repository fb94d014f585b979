#!/usr/bin/env bash
# Builds the HID diagnostic front end and runs it on emulated devices (the
# mouse, the mouse pad and the headset/hub), so it works on any machine.
set -euo pipefail
cd "$(dirname "$0")/.."
# An existing build folder may predate a front end's folder: configure again
# so it is found (cheap when nothing changed).
[ -f build/release/build.ninja ] && cmake -S . -B build/release >/dev/null
ZODEZ_BUILD_TARGET=zodez-hid scripts/build.sh build/release
exec build/release/bin/zodez-hid list --emulate mouse,pad,headset "$@"
