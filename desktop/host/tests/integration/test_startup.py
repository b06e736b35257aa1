import os
import subprocess
import tempfile
import time
import unittest

from harness import HostTestCase, Host, capture, children_of, environ_of, find_window, wait_for, window_geometry, xdotool


def rendered_app(wid):
    """The app's dark page with some lighter content on it, not a blank or error page."""
    x, y, w, h = window_geometry(wid)
    pixels, stride, channels = capture(x, y, w, h)
    dark = light = total = 0
    for row in range(0, h, 4):
        base = row * stride
        for col in range(0, w, 4):
            i = base + col * channels
            lum = (pixels[i] * 3 + pixels[i + 1] * 6 + pixels[i + 2]) // 10
            total += 1
            dark += lum < 60
            light += lum > 150
    return dark > total * 0.6 and light > 20


class Startup(HostTestCase):
    def test_window_shows_the_embedded_page_and_keeps_its_minimum_size(self):
        home = tempfile.mkdtemp()
        host = self.start_host(home=home, env={"WEBKIT_DISABLE_DMABUF_RENDERER": None})
        wid = wait_for(find_window, what="the Quillnest window")
        _, _, width, height = window_geometry(wid)
        self.assertEqual((width, height), (1280, 800))
        wait_for(lambda: rendered_app(wid), timeout=30, what="the page to render")

        xdotool("windowsize", wid, "500", "300")
        time.sleep(1.0)
        _, _, width, height = window_geometry(wid)
        self.assertGreaterEqual(width, 940)
        self.assertGreaterEqual(height, 600)

        # The web processes inherit the variable the host set before WebKit started.
        web = wait_for(lambda: [p for p in children_of(host.proc.pid) if "WEBKIT_DISABLE_DMABUF_RENDERER" in environ_of(p)],
                       what="a web process")
        self.assertEqual(environ_of(web[0])["WEBKIT_DISABLE_DMABUF_RENDERER"], "1")
        self.assertIsNone(host.proc.poll())

    def test_an_existing_dmabuf_setting_is_left_alone(self):
        host = self.start_host(home=tempfile.mkdtemp(), env={"WEBKIT_DISABLE_DMABUF_RENDERER": "0"})
        wait_for(find_window, what="the Quillnest window")
        web = wait_for(lambda: [p for p in children_of(host.proc.pid) if "WEBKIT_DISABLE_DMABUF_RENDERER" in environ_of(p)],
                       what="a web process")
        self.assertEqual(environ_of(web[0])["WEBKIT_DISABLE_DMABUF_RENDERER"], "0")

    def test_without_a_session_bus_the_program_runs_unguarded(self):
        host = self.start_host(home=tempfile.mkdtemp(),
                               env={"DBUS_SESSION_BUS_ADDRESS": "unix:path=/nonexistent/bus"})
        wait_for(find_window, what="the Quillnest window")
        time.sleep(0.5)
        self.assertIsNone(host.proc.poll())


class StartupFailure(unittest.TestCase):
    def test_no_display_ends_with_status_101_and_the_message(self):
        env = {k: v for k, v in os.environ.items() if k not in ("DISPLAY", "WAYLAND_DISPLAY")}
        env["HOME"] = tempfile.mkdtemp()
        r = subprocess.run([os.environ["QN_HOST_BIN"]], env=env, capture_output=True, text=True, timeout=30)
        self.assertEqual(r.returncode, 101)
        self.assertTrue(r.stderr.strip().startswith("Erreur lors du lancement de Quillnest Desktop: "), r.stderr)


if __name__ == "__main__":
    unittest.main(verbosity=2)
