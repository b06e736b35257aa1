"""WebDriver reaches the test build of the host and never the shipped program."""
import json
import os
import signal
import socket
import subprocess
import time
import unittest
import urllib.error
import urllib.request

from harness import HOST_BIN, TESTABLE_BIN, wait_for


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Driver:
    def __init__(self):
        self.port = free_port()
        self.proc = subprocess.Popen(["WebKitWebDriver", f"--port={self.port}"], stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL, start_new_session=True)
        wait_for(self.ready, what="WebKitWebDriver")

    def ready(self):
        try:
            with socket.create_connection(("127.0.0.1", self.port), timeout=0.2):
                return True
        except OSError:
            return False

    def call(self, method, path, body=None, timeout=30):
        req = urllib.request.Request(f"http://127.0.0.1:{self.port}{path}", method=method,
                                     data=None if body is None else json.dumps(body).encode(),
                                     headers={"Content-Type": "application/json"})
        with urllib.request.urlopen(req, timeout=timeout) as r:
            return json.load(r)["value"]

    def new_session(self, binary, timeout):
        caps = {"capabilities": {"alwaysMatch": {"webkitgtk:browserOptions": {"binary": binary, "args": []}}}}
        return self.call("POST", "/session", caps, timeout)["sessionId"]

    def stop(self):
        # The programs the driver started share its process group.
        os.killpg(self.proc.pid, signal.SIGTERM)
        self.proc.wait()


class Automation(unittest.TestCase):
    def setUp(self):
        self.driver = Driver()
        self.addCleanup(self.driver.stop)

    def test_the_test_build_is_driven_on_the_app_origin(self):
        sid = self.driver.new_session(TESTABLE_BIN, timeout=60)
        script = {"script": "return [location.origin, typeof window.__QUILLNEST__];", "args": []}
        origin, bridge = wait_for(lambda: (v := self.driver.call("POST", f"/session/{sid}/execute/sync", script))
                                  and v[0] == "quillnest://localhost" and v, what="the page")
        self.assertEqual(bridge, "object")

    def test_the_shipped_program_cannot_be_driven(self):
        with self.assertRaises((urllib.error.URLError, TimeoutError, socket.timeout)):
            self.driver.new_session(HOST_BIN, timeout=8)


if __name__ == "__main__":
    unittest.main(verbosity=2)
