#!/usr/bin/env bash
# headset_audio_end_to_end.sh ZODEZ ZODEZCTL SCREENSHOT_DIR: the real program
# on the emulated headset moves the microphone slider to 37 and turns
# monitoring on and picks equaliser preset 11; zodezctl then reads the
# headset's microphone level and the curve it plays back from the same
# emulator state. The screenshots keep both audio tabs.
set -euo pipefail
zodez=$1 zodezctl=$2 shots=$3
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/run" "$shots" && chmod 700 "$sandbox/run"
echo '{"screens":[{"name":"offscreen","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]}' >"$sandbox/screen.json"
export QT_QPA_PLATFORM="offscreen:configfile=$sandbox/screen.json" XDG_RUNTIME_DIR="$sandbox/run" XDG_CONFIG_HOME="$sandbox/config" \
  XDG_DATA_HOME="$sandbox/data" HOME="$sandbox"
state="$sandbox/devices.state"
cat > "$sandbox/audio.txt" <<SCRIPT
wait-for headset/device_key_panel 8000
wait 800
click headset/6533_voice_Op_tab
expect headset/6533_MicIn_slider enabled true
set headset/6533_MicIn_slider 37
expect headset/6533_MicIn_value text 37
click headset/6533_MicMoniter_option
expect headset/6533_MicMoniter_option checked true
click headset/6533_eq_option_11
expect headset/6533_eq_option_11 selected true
wait 200
screenshot $shots/headset_voice_tab.png
click headset/magic_Op_tab
wait 200
screenshot $shots/headset_voice_changer_tab.png
quit
SCRIPT
"$zodez" --emulate headset --emulator-state "$state" --ui-script "$sandbox/audio.txt"
shown=$("$zodezctl" --emulate headset --emulator-state "$state" --json headset audio show)
python3 - "$shown" <<'PY'
import json, sys
shown = json.loads(sys.argv[1])
failures = []
def want(what, got, expected):
    if got != expected:
        failures.append("%s: %r, not %r" % (what, got, expected))
want("headset microphone level", shown["mic"]["level"], 37)
want("profile microphone level", shown["profileMic"]["level"], 37)
want("headset monitoring muted", shown["monitor"]["muted"], False)
want("profile equaliser", shown["profileEqualizer"]["type"], 11)
want("headset equaliser", (shown["equalizer"] or {}).get("bands"), shown["profileEqualizer"]["bands"])
if failures:
    sys.exit("\n".join(failures))
print("the headset reports microphone level 37 and plays the preset's curve")
PY
