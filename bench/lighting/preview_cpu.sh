#!/usr/bin/env bash
# bench/lighting/preview_cpu.sh ZODEZ [SECONDS]: what the lighting preview
# costs the real program, on the emulated mouse and pad, over SECONDS
# (default 10) in three scenes:
#   wave    the mouse page shown, its lighting tab open, wave mode (the
#           busiest preview: every light changes every step);
#   hidden  the same, then the window closed to the tray (minimised when
#           there is none): the preview must not wake at all;
#   synchidden  as sync, then the window closed: no wake-ups either;
#   sync    the mouse in breathing mode at its fastest speed (a step every
#           15.625 ms), synchronised with the pad: both pages' lights change.
# Prints, per scene, the CPU time of the whole process as a share of one
# core and the context switches of all its threads (from /proc), measured
# after the scene has settled. Runs offscreen in a private XDG sandbox.
set -euo pipefail
zodez=$1
seconds=${2:-10}

scene() {  # scene NAME SCRIPT-STEPS
  local name=$1 steps=$2 sandbox pid
  sandbox=$(mktemp -d)
  mkdir -p "$sandbox/run" && chmod 700 "$sandbox/run"
  # A full-HD offscreen screen: the window gets its own size, every control is on it.
  echo '{"screens":[{"name":"offscreen","x":0,"y":0,"width":1920,"height":1080,"logicalDpi":96}]}' >"$sandbox/screen.json"
  printf 'wait-for mouse/device_key_panel 8000\nwait 800\n%s\nwait %d\nquit\n' "$steps" $(( (seconds + 6) * 1000 )) \
    > "$sandbox/scene.txt"
  env QT_QPA_PLATFORM="offscreen:configfile=$sandbox/screen.json" XDG_RUNTIME_DIR="$sandbox/run" XDG_CONFIG_HOME="$sandbox/config" \
    XDG_DATA_HOME="$sandbox/data" HOME="$sandbox" \
    "$zodez" --emulate mouse,pad --ui-script "$sandbox/scene.txt" >/dev/null 2>&1 &
  pid=$!
  sleep 5  # start-up, first scan, connection reads, the scene's steps
  local t0 v0 t1 v1 hz
  t0=$(awk '{print $14 + $15}' /proc/$pid/stat)
  v0=$(cat /proc/$pid/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}')
  sleep "$seconds"
  t1=$(awk '{print $14 + $15}' /proc/$pid/stat)
  v1=$(cat /proc/$pid/task/*/status | awk '/ctxt_switches/ {n += $2} END {print n}')
  hz=$(getconf CLK_TCK)
  awk -v n="$name" -v t=$((t1 - t0)) -v hz="$hz" -v s="$seconds" -v c=$((v1 - v0)) \
    'BEGIN { printf "%-10s CPU %6.2f %% of a core (%d ms in %d s), %d context switches\n", n, 100 * t / hz / s, 1000 * t / hz, s, c }'
  wait "$pid" || true
  rm -rf "$sandbox"
}

lighting_tab='click mouse/deng_Op_tab'
scene wave "$lighting_tab
select mouse/light_combo_modeSelect 0"
scene hidden "$lighting_tab
select mouse/light_combo_modeSelect 0
click closebtn"
scene sync "$lighting_tab
select mouse/light_combo_modeSelect 6
set mouse/deng_speed_slider 4
click mouse/deng_same_mode"
scene synchidden "$lighting_tab
select mouse/light_combo_modeSelect 6
set mouse/deng_speed_slider 4
click mouse/deng_same_mode
click closebtn"
