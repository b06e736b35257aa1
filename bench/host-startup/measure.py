"""Launch-to-first-paint and memory of the host against a bare WebKitGTK window.

Runs under an X display and a session bus (see run.sh). Both programs are started alternately;
first paint is the first moment the window shows a dark page with light content on it, seen
from outside, so neither program carries any measuring code. Memory is the PSS of the process
and all its descendants (the WebKit web and network processes) once the page has settled.
"""
import os
import signal
import statistics
import subprocess
import sys
import tempfile
import time

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "lib"))
from procs import descendants, find_window, pss_kib  # noqa: E402

RUNS = int(os.environ.get("QN_BENCH_RUNS", "15"))


def geometry(wid):
    out = subprocess.run(["xdotool", "getwindowgeometry", "--shell", wid], capture_output=True, text=True).stdout
    v = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(v["X"]), int(v["Y"]), int(v["WIDTH"]), int(v["HEIGHT"])


def painted(wid):
    try:
        x, y, w, h = geometry(wid)
    except (KeyError, ValueError):
        return False
    pb = Gdk.pixbuf_get_from_window(Gdk.get_default_root_window(), x, y, w, h)
    if pb is None:
        return False
    px, stride, ch = pb.get_pixels(), pb.get_rowstride(), pb.get_n_channels()
    dark = light = total = 0
    for row in range(0, h, 8):
        base = row * stride
        for col in range(0, w, 8):
            i = base + col * ch
            lum = (px[i] * 3 + px[i + 1] * 6 + px[i + 2]) // 10
            total += 1
            dark += lum < 60
            light += lum > 150
    return dark > total * 0.6 and light > 3


def one_run(cmd, title):
    env = dict(os.environ, HOME=tempfile.mkdtemp(), XDG_CONFIG_HOME=tempfile.mkdtemp())
    t0 = time.monotonic()
    proc = subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    try:
        deadline = t0 + 30
        wid = None
        while time.monotonic() < deadline:
            wid = wid or find_window(title)
            if wid and painted(wid):
                break
            time.sleep(0.02)
        else:
            raise RuntimeError(f"{title}: no first paint within 30 s")
        first_paint = time.monotonic() - t0
        time.sleep(2.0)
        return first_paint, pss_kib(descendants(proc.pid))
    finally:
        os.killpg(proc.pid, signal.SIGTERM)
        proc.wait()


def main():
    host, bare = sys.argv[1], sys.argv[2]
    results = {"host": [], "bare": []}
    one_run([bare], "Bare")  # warm the page cache for both
    for i in range(RUNS):
        for name, cmd, title in (("host", [host], "Quillnest"), ("bare", [bare], "Bare")):
            results[name].append(one_run(cmd, title))
    med = {k: (statistics.median(r[0] for r in v), statistics.median(r[1] for r in v)) for k, v in results.items()}
    print(f"host-startup: {RUNS} runs each, medians")
    print(f"  first paint  host {med['host'][0] * 1000:7.0f} ms   bare {med['bare'][0] * 1000:7.0f} ms   "
          f"ratio {med['host'][0] / med['bare'][0]:.2f} (goal <= 1.10)")
    print(f"  PSS          host {med['host'][1] / 1024:7.1f} MiB  bare {med['bare'][1] / 1024:7.1f} MiB  "
          f"ratio {med['host'][1] / med['bare'][1]:.2f} (goal <= 1.10)")


if __name__ == "__main__":
    main()
