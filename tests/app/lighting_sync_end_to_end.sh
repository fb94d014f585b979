#!/usr/bin/env bash
# lighting_sync_end_to_end.sh ZODEZ ZODEZCTL SCREENSHOT: the real program on
# the emulated mouse and pad picks static mode and a colour on the mouse's
# lighting tab and lights every device alike; zodezctl then reads back the
# chosen colour on the mouse and the pad's own static mode (3) in that
# colour. SCREENSHOT keeps the window as it looked.
set -euo pipefail
zodez=$1 zodezctl=$2 screenshot=$3
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/run" && chmod 700 "$sandbox/run"
# A full-HD offscreen screen, so the window has its own size and every control is on it.
echo '{"screens":[{"name":"offscreen","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]}' >"$sandbox/screen.json"
export QT_QPA_PLATFORM="offscreen:configfile=$sandbox/screen.json" XDG_RUNTIME_DIR="$sandbox/run" XDG_CONFIG_HOME="$sandbox/config" \
  XDG_DATA_HOME="$sandbox/data" HOME="$sandbox"
state="$sandbox/devices.state"
cat > "$sandbox/sync.txt" <<SCRIPT
wait-for mouse/device_key_panel 8000
wait 800
click mouse/deng_Op_tab
select mouse/light_combo_modeSelect 3
type mouse/deng_edit_R 200
type mouse/deng_edit_G 10
type mouse/deng_edit_B 90
select mouse/light_combo_modeSelect 4
set mouse/deng_light_slider 4
expect mouse/deng_same_mode visible true
click mouse/deng_same_mode
wait 300
screenshot $screenshot
quit
SCRIPT
"$zodez" --emulate mouse,pad --emulator-state "$state" --ui-script "$sandbox/sync.txt"
mouse=$("$zodezctl" --emulate mouse,pad --emulator-state "$state" --json mouse show)
pad=$("$zodezctl" --emulate mouse,pad --emulator-state "$state" --json pad show)
python3 - "$mouse" "$pad" <<'PY'
import json, sys
mouse, pad = json.loads(sys.argv[1]), json.loads(sys.argv[2])
failures = []
def want(what, got, expected):
    if got != expected:
        failures.append("%s: %r, not %r" % (what, got, expected))
want("mouse mode", mouse["lighting"]["mode"], 4)
want("mouse colour", mouse["lighting"]["color"].upper(), "C80A5A")
want("pad mode", pad["lighting"]["mode"], 3)
want("pad colour", pad["lighting"]["color"].upper(), "C80A5A")
want("pad brightness", pad["lighting"]["brightness"], 4)
if failures:
    sys.exit("\n".join(failures))
print("mouse and pad show C80A5A")
PY
