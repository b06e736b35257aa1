"""Runs the real host under the Xvfb display and private session bus that ctest set up."""
import os
import signal
import subprocess
import tempfile
import time
import unittest

import gi

gi.require_version("Gdk", "3.0")
from gi.repository import Gdk  # noqa: E402

HOST_BIN = os.environ["QN_HOST_BIN"]
TESTABLE_BIN = os.environ.get("QN_TESTABLE_BIN", HOST_BIN)
APP_ID = os.environ.get("QN_APP_ID", "app.quillnest.Desktop")


def wait_for(predicate, timeout=20.0, interval=0.1, what="condition"):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = predicate()
        if value:
            return value
        time.sleep(interval)
    raise AssertionError(f"timed out waiting for {what}")


def xdotool(*args):
    r = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return r.stdout.strip() if r.returncode == 0 else ""


def find_window(title="Quillnest"):
    ids = xdotool("search", "--onlyvisible", "--name", f"^{title}$").split()
    return ids[0] if ids else None


def window_geometry(wid):
    out = xdotool("getwindowgeometry", "--shell", wid)
    values = dict(line.split("=", 1) for line in out.splitlines() if "=" in line)
    return int(values["X"]), int(values["Y"]), int(values["WIDTH"]), int(values["HEIGHT"])


def capture(x, y, w, h):
    """RGB bytes of a screen rectangle, with its row stride and channel count."""
    root = Gdk.get_default_root_window()
    pb = Gdk.pixbuf_get_from_window(root, x, y, w, h)
    return pb.get_pixels(), pb.get_rowstride(), pb.get_n_channels()


def children_of(pid):
    kids = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat") as f:
                fields = f.read().rsplit(")", 1)[1].split()
        except OSError:
            continue
        if int(fields[1]) == pid:
            kids.append(int(entry))
    return kids


def environ_of(pid):
    with open(f"/proc/{pid}/environ", "rb") as f:
        pairs = [item.split(b"=", 1) for item in f.read().split(b"\0") if b"=" in item]
    return {k.decode(): v.decode(errors="replace") for k, v in pairs}


class Host:
    """One running host process with its own configuration directory."""

    def __init__(self, env=None, home=None, binary=None, args=(), preexec=None):
        self.env = dict(os.environ)
        if home:
            self.env["HOME"] = home
            self.env["XDG_CONFIG_HOME"] = os.path.join(home, ".config")
        self.env.update(env or {})
        self.env = {k: v for k, v in self.env.items() if v is not None}
        # Output goes to a file: a pipe nobody reads could fill up and stall the host.
        self.output = tempfile.TemporaryFile()
        # `preexec` runs in the child just before the host replaces it, with the host's pid.
        self.proc = subprocess.Popen([binary or HOST_BIN, *args], env=self.env, stdout=self.output,
                                     stderr=subprocess.STDOUT, start_new_session=True, preexec_fn=preexec)

    def stop(self):
        if self.proc.poll() is None:
            os.killpg(self.proc.pid, signal.SIGTERM)
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                os.killpg(self.proc.pid, signal.SIGKILL)
                self.proc.wait()

    def output_text(self):
        self.output.seek(0)
        return self.output.read().decode(errors="replace")


class HostTestCase(unittest.TestCase):
    window_manager = None

    @classmethod
    def setUpClass(cls):
        # A window manager enforces size hints and honours close requests, as on a desktop.
        cls.window_manager = subprocess.Popen(["openbox", "--sm-disable"], stdout=subprocess.DEVNULL,
                                              stderr=subprocess.DEVNULL)
        time.sleep(0.5)

    @classmethod
    def tearDownClass(cls):
        cls.window_manager.terminate()
        cls.window_manager.wait()

    def start_host(self, **kwargs):
        host = Host(**kwargs)
        self.addCleanup(host.output.close)
        self.addCleanup(host.stop)
        return host


class Bus:
    """Synchronous calls on the private session bus."""

    def __init__(self):
        gi.require_version("Gio", "2.0")
        from gi.repository import Gio, GLib
        self.Gio, self.GLib = Gio, GLib
        self.conn = Gio.bus_get_sync(Gio.BusType.SESSION, None)

    def call(self, dest, path, iface, method, args=None, reply=None, timeout=10000):
        r = self.conn.call_sync(dest, path, iface, method, args, self.GLib.VariantType(reply) if reply else None,
                                self.Gio.DBusCallFlags.NONE, timeout, None)
        return r.unpack() if r is not None else None

    def has_owner(self, name):
        return self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus", "NameHasOwner",
                         self.GLib.Variant("(s)", (name,)), "(b)")[0]

    def eval(self, body):
        """Runs the body of an async function in the page of the testable host; returns its JSON result."""
        import json
        out = self.call(f"{APP_ID}.TestHooks", "/app/quillnest/TestHooks", "app.quillnest.TestHooks", "Eval",
                        self.GLib.Variant("(s)", (body,)), "(s)")[0]
        return json.loads(out)
