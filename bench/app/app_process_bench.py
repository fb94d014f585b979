#!/usr/bin/env python3
"""Whole-process figures of the zodez program, measured by running it.

  bench/app/app_process_bench.py [--program build/dev/bin/zodez] [--runs 15]

- cold start: from spawning the process to its trace "first frame painted"
  (the main window's first paint), median and spread over RUNS starts;
- RSS: VmRSS of the process one second after its first frame;
- idle wake-ups: the voluntary context switches of all its threads over 10 s
  while the window is closed (hidden to the tray, or minimised without one)
  and nothing is plugged, read from /proc/PID/task/*/status.

Each run gets private XDG folders, the offscreen platform (unless
QT_QPA_PLATFORM is set) and an empty emulated bus.
"""
import argparse
import os
import signal
import statistics
import subprocess
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_PROGRAM = os.path.join(HERE, "..", "..", "build", "dev", "bin", "zodez")


def environment(root):
    env = dict(os.environ)
    for name in ("DISPLAY", "WAYLAND_DISPLAY", "DBUS_SESSION_BUS_ADDRESS"):
        env.pop(name, None)
    env.setdefault("QT_QPA_PLATFORM", "offscreen")
    env.update(XDG_RUNTIME_DIR=os.path.join(root, "run"), XDG_CONFIG_HOME=os.path.join(root, "config"),
               XDG_DATA_HOME=os.path.join(root, "data"), HOME=root, ZODEZ_LOG="1")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700, exist_ok=True)
    return env


def cpu_ms(pid):
    """User + system CPU time of the process so far, in ms."""
    with open("/proc/%d/stat" % pid) as f:
        fields = f.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) * 1000 / os.sysconf("SC_CLK_TCK")


def start(program, root, extra):
    """Starts zodez and returns (process, seconds to the first frame, CPU ms by then)."""
    began = time.monotonic()
    proc = subprocess.Popen([program, "--emulate", ""] + extra, env=environment(root), cwd=root,
                            stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True)
    for line in proc.stderr:
        if "first frame painted" in line:
            return proc, time.monotonic() - began, cpu_ms(proc.pid)
    raise RuntimeError("zodez ended before its first frame (exit %s)" % proc.wait())


def stop(proc):
    proc.send_signal(signal.SIGTERM)
    proc.stderr.close()
    return proc.wait(timeout=5)


def status_value(path, key):
    with open(path) as f:
        for line in f:
            if line.startswith(key + ":"):
                return int(line.split()[1])
    return 0


def context_switches(pid):
    total = 0
    for task in os.listdir("/proc/%d/task" % pid):
        try:
            total += status_value("/proc/%d/task/%s/status" % (pid, task), "voluntary_ctxt_switches")
        except FileNotFoundError:
            pass  # a thread that ended meanwhile
    return total


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--program", default=DEFAULT_PROGRAM)
    parser.add_argument("--runs", type=int, default=15)
    parser.add_argument("--idle-seconds", type=float, default=10.0)
    args = parser.parse_args()

    starts = []
    cpu = []
    rss = []
    for _ in range(args.runs):
        with tempfile.TemporaryDirectory() as root:
            proc, seconds, used = start(args.program, root, [])
            starts.append(seconds * 1000)
            cpu.append(used)
            time.sleep(1)
            rss.append(status_value("/proc/%d/status" % proc.pid, "VmRSS") / 1024)
            stop(proc)

    with tempfile.TemporaryDirectory() as root:
        script = os.path.join(root, "idle.txt")
        with open(script, "w") as f:
            f.write("click closebtn\nwait %d\n" % int((args.idle_seconds + 30) * 1000))
        proc, _, _ = start(args.program, root, ["--ui-script", script])
        time.sleep(1)  # the close and whatever it started settle
        before = context_switches(proc.pid)
        time.sleep(args.idle_seconds)
        wakeups = context_switches(proc.pid) - before
        stop(proc)

    print("cold start to first frame: median %.0f ms, min %.0f, max %.0f (%d runs)"
          % (statistics.median(starts), min(starts), max(starts), len(starts)))
    print("CPU time to first frame: median %.0f ms, min %.0f, max %.0f" % (statistics.median(cpu), min(cpu), max(cpu)))
    print("load average at the end: %s" % open("/proc/loadavg").read().split()[0])
    print("RSS 1 s after the first frame: median %.1f MB, max %.1f" % (statistics.median(rss), max(rss)))
    print("idle closed window: %d voluntary context switches in %.0f s" % (wakeups, args.idle_seconds))


if __name__ == "__main__":
    main()
