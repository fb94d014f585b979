#!/usr/bin/env bash
# Builds the programs and runs the diagnostic front end on emulated devices
# (the mouse, the mouse pad and the headset/hub) where no supported device is plugged.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/build.sh build/release
exec build/release/bin/zodez-hid list --emulate mouse,pad,headset "$@"
