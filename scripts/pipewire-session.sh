#!/usr/bin/env bash
# Runs a command inside a private PipeWire session: its own runtime and
# configuration folders in a temporary directory, a PipeWire server with a
# null sink and a null source standing in for the emulated headset's sound
# card (they carry the headset's USB ids, as the card's nodes would), and
# WirePlumber to link streams to their targets. Everything is stopped when the
# command ends; the command's exit status is the script's.
#
# The command sees PIPEWIRE_RUNTIME_DIR, XDG_RUNTIME_DIR, XDG_CONFIG_HOME and
# ZODEZ_PIPEWIRE_SESSION=1 (tests that need the server check it), and
# ZODEZ_PIPEWIRE_PID, the server's process id.
# Usage: scripts/pipewire-session.sh COMMAND [ARGS...]
set -euo pipefail
if [ $# -eq 0 ]; then
  echo "usage: $0 COMMAND [ARGS...]" >&2
  exit 2
fi
for tool in pipewire wireplumber pw-cli; do
  if ! command -v "$tool" >/dev/null; then
    echo "pipewire session skipped: $tool is not installed (packages pipewire, pipewire-bin, wireplumber)"
    exit 0
  fi
done

# The emulated headset's USB ids (src/emulator/headset_model.cpp).
vendor_id=${ZODEZ_HEADSET_VENDOR_ID:-0x0d8c}
product_id=${ZODEZ_HEADSET_PRODUCT_ID:-0x01da}

session=$(mktemp -d "${TMPDIR:-/tmp}/zodez-pipewire.XXXXXX")
cleanup() {
  for pid in ${wireplumber_pid:-} ${bus_pid:-} ${server_pid:-}; do
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  [ -n "${ZODEZ_PIPEWIRE_KEEP:-}" ] || rm -rf "$session"
}
trap cleanup EXIT

mkdir -p "$session/run" "$session/config/pipewire" "$session/data" "$session/state"
chmod 700 "$session/run"
export XDG_RUNTIME_DIR=$session/run PIPEWIRE_RUNTIME_DIR=$session/run
export XDG_CONFIG_HOME=$session/config XDG_DATA_HOME=$session/data XDG_STATE_HOME=$session/state
unset PIPEWIRE_REMOTE PIPEWIRE_CONFIG_DIR DBUS_SESSION_BUS_ADDRESS

# The server's own configuration, read from a private file so the user's
# drop-ins (and the ones the tests write) are not loaded at its start.
sed -e "s/@VENDOR@/$vendor_id/g" -e "s/@PRODUCT@/$product_id/g" >"$session/server.conf" <<'CONF'
context.properties = {
    core.daemon = true
    core.name   = pipewire-0
    default.clock.min-quantum = 16
    support.dbus = false
}
context.spa-libs = {
    audio.convert.* = audioconvert/libspa-audioconvert
    support.*       = support/libspa-support
}
context.modules = [
    { name = libpipewire-module-protocol-native }
    { name = libpipewire-module-metadata }
    { name = libpipewire-module-spa-device-factory }
    { name = libpipewire-module-spa-node-factory }
    { name = libpipewire-module-client-node }
    { name = libpipewire-module-client-device }
    { name = libpipewire-module-access args = { } }
    { name = libpipewire-module-adapter }
    { name = libpipewire-module-link-factory }
    { name = libpipewire-module-session-manager }
]
context.objects = [
    { factory = spa-node-factory
        args = {
            factory.name    = support.node.driver
            node.name       = Dummy-Driver
            node.group      = pipewire.dummy
            priority.driver = 20000
        }
    }
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = zodez-test.headset-sink
            node.description = "Stand-in headset (playback)"
            media.class      = Audio/Sink
            audio.position   = [ FL FR ]
            device.vendor.id  = "@VENDOR@"
            device.product.id = "@PRODUCT@"
            priority.session = 2000
        }
    }
    { factory = adapter
        args = {
            factory.name     = support.null-audio-sink
            node.name        = zodez-test.headset-source
            node.description = "Stand-in headset (microphone)"
            media.class      = Audio/Source
            audio.position   = [ FL FR ]
            device.vendor.id  = "@VENDOR@"
            device.product.id = "@PRODUCT@"
            priority.session = 2000
        }
    }
]
CONF

# WirePlumber without D-Bus (no session bus here): no device reservation,
# no Bluetooth, no portal access, no ALSA/V4L2 monitors.
# ZODEZ_WIREPLUMBER_DEBUG sets its WIREPLUMBER_DEBUG; its log and the
# server's are printed when the command fails and ZODEZ_PIPEWIRE_LOGS is set.
mkdir -p "$session/config/wireplumber/main.lua.d" "$session/config/wireplumber/bluetooth.lua.d"
cat >"$session/config/wireplumber/main.lua.d/90-zodez-test.lua" <<'LUA'
alsa_monitor.enabled = false
v4l2_monitor = v4l2_monitor or {}
v4l2_monitor.enabled = false
libcamera_monitor = libcamera_monitor or {}
libcamera_monitor.enabled = false
default_access.enable_flatpak_portal = false
LUA
cat >"$session/config/wireplumber/bluetooth.lua.d/90-zodez-test.lua" <<'LUA'
bluez_monitor.enabled = false
LUA

log=$session/log
pipewire -c "$session/server.conf" >"$log.pipewire" 2>&1 &
server_pid=$!
export ZODEZ_PIPEWIRE_PID=$server_pid
for _ in $(seq 50); do
  [ -S "$session/run/pipewire-0" ] && break
  sleep 0.1
done
if [ ! -S "$session/run/pipewire-0" ]; then
  echo "the private PipeWire server did not start:" >&2
  cat "$log.pipewire" >&2
  exit 1
fi
# WirePlumber 0.4 wants a session bus even with its D-Bus users disabled:
# a private one, stopped with it.
if command -v dbus-daemon >/dev/null; then
  dbus-daemon --session --nofork --nopidfile --print-address=3 3>"$session/bus" 2>"$log.dbus" &
  bus_pid=$!
  for _ in $(seq 50); do
    [ -s "$session/bus" ] && break
    sleep 0.1
  done
fi
env DBUS_SESSION_BUS_ADDRESS="$(head -1 "$session/bus" 2>/dev/null || true)" \
  ${ZODEZ_WIREPLUMBER_DEBUG:+WIREPLUMBER_DEBUG=$ZODEZ_WIREPLUMBER_DEBUG} wireplumber >"$log.wireplumber" 2>&1 &
wireplumber_pid=$!
# WirePlumber is ready once it shows up as a client with its metadata.
for _ in $(seq 50); do
  pw-cli ls Metadata 2>/dev/null | grep -q '"default"' && break
  sleep 0.1
done

export ZODEZ_PIPEWIRE_SESSION=1
status=0
"$@" || status=$?
if [ $status -ne 0 ] && [ -n "${ZODEZ_PIPEWIRE_LOGS:-}" ]; then
  cat "$log.pipewire" "$log.wireplumber" >&2
fi
exit $status
