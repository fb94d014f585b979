#!/usr/bin/env bash
# bench/app/idle_cost.sh ZODEZ [SECONDS] [DEVICES] [STEPS]: the idle cost of
# the application with emulated DEVICES (default mouse,pad) connected and its
# window hidden, after the ui-script STEPS (e.g. picking a lighting mode;
# one step a line) have run on the shown window: context
# switches (voluntary and involuntary, summed over every thread) and CPU
# time over SECONDS (default 10), measured from /proc after the devices
# have been handled. Runs offscreen in a private XDG sandbox.
set -euo pipefail
zodez=$1
seconds=${2:-10}
devices=${3:-mouse,pad}
steps=${4:-}
sandbox=$(mktemp -d)
trap 'rm -rf "$sandbox"' EXIT
mkdir -p "$sandbox/run" && chmod 700 "$sandbox/run"
cat > "$sandbox/idle.txt" <<SCRIPT
wait-for ${devices%%,*}/device_key_panel 5000
wait 800
$steps
click closebtn
wait $(( (seconds + 8) * 1000 ))
quit
SCRIPT
env QT_QPA_PLATFORM=offscreen XDG_RUNTIME_DIR="$sandbox/run" XDG_CONFIG_HOME="$sandbox/config" \
  XDG_DATA_HOME="$sandbox/data" HOME="$sandbox" \
  "$zodez" --emulate "$devices" --ui-script "$sandbox/idle.txt" >/dev/null 2>&1 &
pid=$!
sleep 5  # start-up, first scan, the 500 ms connection reads, the steps

sample() {  # prints: voluntary involuntary cpu_ticks threads
  local vol=0 invol=0 n=0
  for status in /proc/$pid/task/*/status; do
    vol=$((vol + $(awk '/^voluntary_ctxt_switches/ {print $2}' "$status")))
    invol=$((invol + $(awk '/^nonvoluntary_ctxt_switches/ {print $2}' "$status")))
    n=$((n + 1))
  done
  local ticks
  ticks=$(awk '{print $14 + $15}' /proc/$pid/stat)
  echo "$vol $invol $ticks $n"
}

read -r v0 i0 t0 n0 < <(sample)
sleep "$seconds"
read -r v1 i1 t1 n1 < <(sample)
hz=$(getconf CLK_TCK)
echo "threads: $n1"
echo "voluntary context switches in ${seconds}s: $((v1 - v0))"
echo "involuntary context switches in ${seconds}s: $((i1 - i0))"
echo "CPU time in ${seconds}s: $(( (t1 - t0) * 1000 / hz )) ms"
for task in /proc/$pid/task/*; do
  echo "  $(cat "$task/comm"): $(awk '/^voluntary_ctxt_switches/ {print $2}' "$task/status") voluntary since start"
done
wait "$pid" || true
