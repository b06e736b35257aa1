"""Idle CPU of the running host against the bare WebKitGTK window waking every 225 ms.

Each program runs for two phases of QN_BENCH_IDLE_SECONDS (default 30): window shown, then hidden
(closed to the tray; the bare window is unmapped with xdotool). The host runs twice: on the sign-in
page, and signed in as alice on #général (signed_in.mjs, against the local service). CPU is user + system time of the
process and all its descendants. Also counts the files the host writes while idle (the tray frames
must be written once at start-up and never again).
"""
import json
import os
import signal
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from procs import cpu_seconds, descendants, find_window  # noqa: E402

PHASE = float(os.environ.get("QN_BENCH_IDLE_SECONDS", "30"))


def written_since(folder, since):
    count = 0
    for root, _, files in os.walk(folder):
        for name in files:
            try:
                count += os.stat(os.path.join(root, name)).st_mtime > since
            except OSError:
                pass
    return count


def run(cmd, title, hide):
    runtime = tempfile.mkdtemp()
    os.chmod(runtime, 0o700)
    env = dict(os.environ, HOME=tempfile.mkdtemp(), XDG_RUNTIME_DIR=runtime)
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        deadline = time.monotonic() + 30
        while not find_window(title):
            if time.monotonic() > deadline:
                raise RuntimeError(f"{title}: no window")
            time.sleep(0.1)
        time.sleep(5)  # let the page load and settle
        since = time.time()
        phases = []
        for shown in (True, False):
            if not shown:
                hide(find_window(title))
                time.sleep(1)
            before = cpu_seconds(descendants(proc.pid))
            time.sleep(PHASE)
            phases.append((cpu_seconds(descendants(proc.pid)) - before) / PHASE * 100)
        writes_per_minute = written_since(runtime, since) / (2 * PHASE) * 60
        return phases, writes_per_minute
    finally:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait()


def signed_in(testable):
    out = subprocess.run(["node", os.path.join(os.path.dirname(os.path.abspath(__file__)), "signed_in.mjs")],
                         env=dict(os.environ, QN_TESTABLE_BIN=testable), capture_output=True, text=True, check=True)
    figures = json.loads(out.stdout.strip().splitlines()[-1])
    return figures["shown"], figures["hidden"]


def main():
    host, bare = sys.argv[1], sys.argv[2]
    testable = sys.argv[3] if len(sys.argv) > 3 else None
    (host_shown, host_hidden), host_writes = run([host], "Quillnest",
                                                 lambda wid: subprocess.run(["wmctrl", "-c", "Quillnest"]))
    (bare_shown, bare_hidden), _ = run([bare, "--timer"], "Bare",
                                       lambda wid: subprocess.run(["xdotool", "windowunmap", wid]))
    print(f"host-idle: {PHASE:.0f} s per phase, CPU % of one core")
    print(f"  sign-in page, shown    host {host_shown:6.2f} %   (goal <= 5 %)   bare+timer {bare_shown:6.2f} %")
    print(f"  sign-in page, hidden   host {host_hidden:6.2f} %   bare+timer {bare_hidden:6.2f} %   "
          f"ratio {host_hidden / max(bare_hidden, 0.01):.2f} (goal <= 1.50)")
    if testable and os.access(testable, os.X_OK):
        in_shown, in_hidden = signed_in(testable)
        print(f"  #général, shown        host {in_shown:6.2f} %   bare+timer {bare_shown:6.2f} %   "
              f"ratio {in_shown / max(bare_shown, 0.01):.2f} (goal <= 1.50)")
        print(f"  #général, hidden       host {in_hidden:6.2f} %   bare+timer {bare_hidden:6.2f} %   "
              f"ratio {in_hidden / max(bare_hidden, 0.01):.2f} (goal <= 1.50)")
    else:
        print("  signed in: skipped (no test build; make test-host builds quillnest-testable)")
    print(f"  files written by the tray animation while idle: {host_writes:.1f} per minute (goal 0)")


if __name__ == "__main__":
    main()
