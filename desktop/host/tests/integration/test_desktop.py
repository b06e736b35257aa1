"""Tray, animation, close-to-tray, single instance, notifications, links and window state."""
import json
import os
import shutil
import stat
import subprocess
import sys
import tempfile
import time
import unittest

from harness import (APP_ID, Bus, HostTestCase, HOST_BIN, TESTABLE_BIN, find_window, wait_for, window_geometry,
                     xdotool)

HERE = os.path.dirname(os.path.abspath(__file__))


def read_log(path):
    with open(path) as f:
        return [json.loads(line) for line in f if line.strip()]


class DesktopTestCase(HostTestCase):
    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.work = tempfile.mkdtemp()
        cls.log = os.path.join(cls.work, "stubs.jsonl")
        cls.stubs = subprocess.Popen(["/usr/bin/python3", os.path.join(HERE, "desktop_stubs.py"), cls.log])
        wait_for(lambda: os.path.exists(cls.log) and any(e.get("ready") for e in read_log(cls.log)),
                 what="the desktop stubs")
        # A fake opener first on PATH records its arguments.
        cls.opener_dir = os.path.join(cls.work, "bin")
        cls.opened = os.path.join(cls.work, "opened.jsonl")
        os.mkdir(cls.opener_dir)
        fake = os.path.join(cls.opener_dir, "xdg-open")
        with open(fake, "w") as f:
            f.write(f"#!/usr/bin/python3\nimport json, sys\nopen({cls.opened!r}, 'a').write(json.dumps(sys.argv[1:]) + '\\n')\n")
        os.chmod(fake, os.stat(fake).st_mode | stat.S_IEXEC)
        cls.bus = Bus()

    @classmethod
    def tearDownClass(cls):
        cls.stubs.terminate()
        cls.stubs.wait()
        super().tearDownClass()

    def setUp(self):
        self.home = tempfile.mkdtemp()
        self.mark = len(read_log(self.log))

    def new_entries(self, **match):
        return [e for e in read_log(self.log)[self.mark:] if all(e.get(k) == v for k, v in match.items())]

    def start(self, binary=None, args=(), home=None, env=None, preexec=None):
        host = self.start_host(home=home or self.home, binary=binary or TESTABLE_BIN, args=args, preexec=preexec,
                               env={"PATH": self.opener_dir + os.pathsep + os.environ["PATH"], **(env or {})})
        self.wid = wait_for(find_window, what="the Quillnest window")
        return host

    def page_ready(self):
        wait_for(lambda: self.bus.has_owner(f"{APP_ID}.TestHooks"), what="the test hooks")
        wait_for(lambda: self.bus.eval("return document.readyState === 'complete' && !!window.__QUILLNEST__"),
                 what="the page")

    def tray_item(self):
        reg = wait_for(lambda: self.new_entries(call="RegisterStatusNotifierItem"), what="the tray item")[-1]
        return reg["sender"], reg["path"]

    def menu(self):
        sender, path = self.tray_item()
        G = self.bus.GLib
        menu_path = self.bus.call(sender, path, "org.freedesktop.DBus.Properties", "Get",
                                  G.Variant("(ss)", ("org.kde.StatusNotifierItem", "Menu")), "(v)")[0]
        _rev, layout = self.bus.call(sender, menu_path, "com.canonical.dbusmenu", "GetLayout",
                                     G.Variant("(iias)", (0, -1, [])), "(u(ia{sv}av))")
        items = {child[1].get("label"): child[0] for child in layout[2] if child[1].get("visible", True)}
        return sender, menu_path, items

    def click_menu(self, label):
        sender, menu_path, items = self.menu()
        G = self.bus.GLib
        try:
            self.bus.call(sender, menu_path, "com.canonical.dbusmenu", "Event",
                          G.Variant("(isvu)", (items[label], "clicked", G.Variant("i", 0), 0)))
        except G.Error as e:
            # Quitting may end the process before the menu answers the click.
            if label != "Quitter Quillnest" or "NoReply" not in e.message:
                raise

    def visible(self):
        return find_window() is not None


class Tray(DesktopTestCase):
    def test_menu_quit_ends_with_status_0_and_writes_the_window_state(self):
        host = self.start(binary=HOST_BIN)
        _, _, items = self.menu()
        self.assertEqual(list(items), ["Afficher", "Quitter Quillnest"])
        x, y, w, h = window_geometry(self.wid)
        self.click_menu("Quitter Quillnest")
        self.assertEqual(host.proc.wait(10), 0)
        with open(os.path.join(self.home, ".config", APP_ID, ".window-state.json")) as f:
            text = f.read()
        record = json.loads(text)["main"]
        self.assertIn('\n  "main": {\n    "', text)  # two-space indentation
        self.assertEqual((record["width"], record["height"]), (w, h))
        self.assertLessEqual(abs(record["x"] - x), 40)
        self.assertLessEqual(abs(record["y"] - y), 60)
        self.assertEqual((record["maximized"], record["visible"], record["decorated"], record["fullscreen"]),
                         (False, True, True, False))

    def test_icon_cycles_the_eight_frames_about_four_times_a_second(self):
        self.start()
        self.tray_item()
        time.sleep(0.5)
        start = len(self.new_entries(signal="NewIcon"))
        time.sleep(3.0)
        changes = self.new_entries(signal="NewIcon")[start:]
        self.assertGreaterEqual(len(changes), 10)
        self.assertLessEqual(len(changes), 16)
        names = [os.path.basename(c["icon"]) for c in changes]
        frames = [int(n.rsplit("-", 1)[1].split(".")[0]) for n in names]
        for a, b in zip(frames, frames[1:]):
            self.assertEqual(b, (a + 1) % 8, frames)
        # The frame files are written once at start-up and never again.
        folder = os.path.dirname(changes[0]["icon"])
        mtimes = {n: os.stat(os.path.join(folder, n)).st_mtime for n in set(names)}
        time.sleep(0.6)
        self.assertEqual(mtimes, {n: os.stat(os.path.join(folder, n)).st_mtime for n in set(names)})

    def test_a_missing_frame_disables_the_animation_with_one_message(self):
        install = tempfile.mkdtemp()
        binary = os.path.join(install, "quillnest")
        shutil.copy(HOST_BIN, binary)
        frames_dir = os.path.join(os.path.dirname(HOST_BIN), "icons", "tray-frames")
        shutil.copytree(frames_dir, os.path.join(install, "icons", "tray-frames"))
        os.remove(os.path.join(install, "icons", "tray-frames", "f3.png"))
        shutil.copy(os.path.join(frames_dir, "f0.png"), os.path.join(install, "icons", "tray-frames", "f8.png"))
        host = self.start(binary=binary)
        self.tray_item()
        time.sleep(1.5)
        self.assertEqual(self.new_entries(signal="NewIcon"), [])
        host.stop()
        err = host.output_text()
        lines = [l for l in err.splitlines() if "Animation icône tray désactivée (chargement frames échoué) : " in l]
        self.assertEqual(len(lines), 1, err)
        self.assertTrue(lines[0].startswith("[Quillnest] Animation icône tray désactivée"))


class TrayFolder(DesktopTestCase):
    FRAME_FILES = ["main-tray.png", "main-tray.png.tmp"] + [f"main-tray-{i}.png{tmp}" for i in range(8) for tmp in ("", ".tmp")]

    def test_icon_files_go_to_a_fresh_private_folder_never_to_one_already_there(self):
        victim = os.path.join(tempfile.mkdtemp(), "victim.txt")
        with open(victim, "w") as f:
            f.write("à garder")
        tmp = tempfile.mkdtemp()
        os.chmod(tmp, 0o1777)
        # Another user's runtime directory, open to all: not a private place for our files.
        runtime = tempfile.mkdtemp()
        os.chmod(runtime, 0o777)
        foreign = os.geteuid() == 0
        if foreign:
            os.chown(runtime, 65534, 65534)
        planted = []

        def plant():
            # In the child, whose pid the host keeps: the folders the host would once have taken as its own,
            # owned by someone else, holding links to the victim's file under every name the host writes.
            for base in (tmp, runtime):
                folder = os.path.join(base, f"quillnest-tray-{os.getpid()}")
                os.mkdir(folder)
                os.chmod(folder, 0o777)
                for name in self.FRAME_FILES:
                    os.symlink(victim, os.path.join(folder, name))
                    if foreign:
                        os.lchown(os.path.join(folder, name), 65534, 65534)
                if foreign:
                    os.chown(folder, 65534, 65534)

        host = self.start(binary=HOST_BIN, env={"TMPDIR": tmp, "XDG_RUNTIME_DIR": runtime}, preexec=plant)
        change = wait_for(lambda: self.new_entries(signal="NewIcon"), what="a tray icon change")[-1]
        folder = os.path.dirname(change["icon"])
        planted = [os.path.join(base, f"quillnest-tray-{host.proc.pid}") for base in (tmp, runtime)]
        self.assertNotIn(folder, planted)
        self.assertEqual(os.path.dirname(folder), tmp)
        st = os.lstat(folder)
        self.assertTrue(stat.S_ISDIR(st.st_mode))
        self.assertEqual((stat.S_IMODE(st.st_mode), st.st_uid), (0o700, os.geteuid()))
        self.assertEqual(sorted(os.listdir(folder)), sorted(["main-tray.png"] + [f"main-tray-{i}.png" for i in range(8)]))
        for name in os.listdir(folder):
            self.assertTrue(stat.S_ISREG(os.lstat(os.path.join(folder, name)).st_mode), name)
        with open(victim) as f:
            self.assertEqual(f.read(), "à garder")
        for p in planted:
            self.assertEqual(sorted(os.listdir(p)), sorted(self.FRAME_FILES))
            self.assertTrue(all(os.path.islink(os.path.join(p, n)) for n in os.listdir(p)))
        self.assertEqual(sorted(os.listdir(runtime)), [os.path.basename(planted[1])])

        # An orderly exit takes the folder away.
        self.click_menu("Quitter Quillnest")
        self.assertEqual(host.proc.wait(10), 0)
        self.assertFalse(os.path.exists(folder))


class Visibility(DesktopTestCase):
    def test_close_hides_and_show_brings_back_the_same_page(self):
        host = self.start()
        self.page_ready()
        self.bus.eval("window.__marker = 42; return true;")
        for _ in range(2):  # closing twice leaves it hidden and running
            subprocess.run(["wmctrl", "-c", "Quillnest"])
            wait_for(lambda: not self.visible(), what="the window to hide")
        time.sleep(0.5)
        self.assertIsNone(host.proc.poll())
        self.click_menu("Afficher")
        wait_for(self.visible, what="the window to come back")
        self.assertEqual(self.bus.eval("return window.__marker;"), 42)

    def test_second_start_hands_over_and_shows_the_first_window(self):
        first = self.start()
        subprocess.run(["wmctrl", "-c", "Quillnest"])
        wait_for(lambda: not self.visible(), what="the window to hide")
        second = subprocess.run([HOST_BIN, "--unknown", "extra", "args"], env=first.env, capture_output=True,
                                timeout=15)
        self.assertEqual(second.returncode, 0, second.stderr)
        wait_for(self.visible, what="the first window to come back")
        self.assertIsNone(first.proc.poll())


class Notifications(DesktopTestCase):
    def test_page_notification_reaches_the_server_and_its_click_comes_back(self):
        self.start()
        self.page_ready()
        self.assertEqual(self.bus.eval("return Notification.permission;"), "granted")
        self.assertEqual(self.bus.eval("return await Notification.requestPermission();"), "granted")
        self.assertEqual(self.bus.eval(
            "try { Notification.permission = 'denied'; return 'assigned'; } catch (e) { return e.message; }"),
            "Readonly property")
        self.bus.eval("""
            window.__clicks = [];
            const a = new Notification('A', { body: 'B <b>&</b>', tag: 'x', icon: '/icon.svg' });
            a.onclick = () => window.__clicks.push('a');
            const b = new Notification('A', { body: 'B', tag: 'x' });
            b.onclick = () => window.__clicks.push('b');
            new Notification('C', { icon: 'https://chat.example.org/avatar.png' });
            return true;""")
        calls = wait_for(lambda: len(self.new_entries(call="Notify")) >= 3 and self.new_entries(call="Notify"),
                         what="three Notify calls")
        first, second, third = calls[:3]
        # The page's path is not a file of this machine: the server gets the icon the package installs.
        self.assertEqual((first["summary"], first["body"], first["icon"]), ("A", "B &lt;b&gt;&amp;&lt;/b&gt;", APP_ID))
        self.assertEqual((second["summary"], second["body"], second["icon"]), ("A", "B", APP_ID))
        self.assertEqual(third["icon"], "https://chat.example.org/avatar.png")
        self.assertEqual(first["app"], "quillnest-testable")
        self.assertEqual(first["actions"], ["default", "Ouvrir"])

        subprocess.run(["wmctrl", "-c", "Quillnest"])
        wait_for(lambda: not self.visible(), what="the window to hide")
        # The same signal from anyone but the notification server is ignored.
        self.bus.conn.emit_signal(None, "/org/freedesktop/Notifications", "org.freedesktop.Notifications",
                                  "ActionInvoked", self.bus.GLib.Variant("(us)", (first["id"], "default")))
        time.sleep(0.7)
        self.assertFalse(self.visible())
        self.bus.call("app.quillnest.TestStubs", "/app/quillnest/TestStubs", "app.quillnest.TestStubs", "EmitAction",
                      self.bus.GLib.Variant("(us)", (first["id"], "default")))
        wait_for(self.visible, what="the window to come back")
        wait_for(lambda: self.bus.eval("return window.__clicks;") == ["a"], what="the page's onclick")


class Links(DesktopTestCase):
    def opened_calls(self):
        if not os.path.exists(self.opened):
            return []
        with open(self.opened) as f:
            return [json.loads(l) for l in f if l.strip()]

    def test_only_valid_blank_links_reach_the_opener(self):
        self.start()
        self.page_ready()
        clicks = [
            ("https://example.org/a?b=1#c", "_blank", True),
            ("http://example.org/x", "_blank", True),
            ("mailto:someone@example.org", "_blank", True),
            ("tel:0123456789", "_blank", True),
            ("ftp://example.org/file", "_blank", False),
            ("javascript:void(0)", "_blank", False),
            ("file:///etc/passwd", "_blank", False),
        ]
        for href, target, _ in clicks:
            self.bus.eval(f"""
                const a = document.createElement('a');
                a.href = {json.dumps(href)}; a.target = {json.dumps(target)};
                const inner = document.createElement('span'); inner.textContent = 'x'; a.appendChild(inner);
                document.body.appendChild(a); inner.click(); a.remove(); return true;""")
        # Addresses a page script could hand to the bridge directly are checked again by the host.
        raw = ["https://example.org/a b", "https://example.org/a\nb", "https://example.org/\u0007", "file:///etc/passwd",
               "javascript:alert(1)", "https://", "https://a", "HTTPS://example.org", " https://example.org"]
        results = [self.bus.eval(f"return await window.__QUILLNEST__.invoke('opener.open_url', {{url: {json.dumps(u)}}});")
                   for u in raw]
        self.assertEqual(results, [False] * len(raw))
        expected = [[href] for href, _, ok in clicks if ok]
        wait_for(lambda: len(self.opened_calls()) >= len(expected), what="the opener")
        time.sleep(0.5)
        # Each open is its own process, so they may land in any order.
        self.assertEqual(sorted(self.opened_calls()), sorted(expected))
        self.assertEqual(self.bus.eval("return location.protocol;"), "quillnest:")


class Bridge(DesktopTestCase):
    def test_operations_outside_the_capability_list_are_refused(self):
        self.start()
        self.page_ready()
        self.assertEqual(self.bus.eval("return await window.__QUILLNEST__.invoke('app.version');"), "3.18.0")
        self.assertEqual(self.bus.eval("return await window.__QUILLNEST__.invoke('deep_link.get_current');"), None)
        # Names with no handler are not on the list either.
        for op in ("shell.execute", "fs.read_text_file", "window.set_size", "tray.set_icon", "window_state.save"):
            self.assertEqual(self.bus.eval(
                f"try {{ await window.__QUILLNEST__.invoke('{op}', {{}}); return 'ok'; }} catch (e) {{ return e.message; }}"),
                "refused")
        self.assertEqual(self.bus.eval("return typeof window.webkit?.messageHandlers?.quillnest;"), "undefined")


class Microphone(DesktopTestCase):
    """Without an answer from the host WebKit refuses every device request, so voice messages need this one."""

    def test_the_apps_page_gets_the_microphone_outside_automation(self):
        pulse = tempfile.mkdtemp()
        socket = os.path.join(pulse, "native")
        with open(os.path.join(pulse, "default.pa"), "w") as f:
            f.write(f"load-module module-native-protocol-unix auth-anonymous=1 socket={socket}\n"
                    "load-module module-null-sink sink_name=silence\n"
                    "load-module module-sine-source source_name=sine frequency=440\n"
                    "set-default-sink silence\nset-default-source sine\n")
        server = subprocess.Popen(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1", "--use-pid-file=no",
                                   "-F", os.path.join(pulse, "default.pa")],
                                  env={**os.environ, "HOME": pulse, "XDG_RUNTIME_DIR": pulse},
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.addCleanup(shutil.rmtree, pulse, True)
        self.addCleanup(server.wait)
        self.addCleanup(server.terminate)
        wait_for(lambda: os.path.exists(socket), what="the sound server")
        self.start(env={"PULSE_SERVER": f"unix:{socket}"})
        self.page_ready()
        self.assertEqual(self.bus.eval("""
            try {
              const s = await navigator.mediaDevices.getUserMedia({ audio: true });
              const kinds = s.getTracks().map((t) => t.kind);
              s.getTracks().forEach((t) => t.stop());
              return kinds;
            } catch (e) { return e.name; }"""), ["audio"])


class Voice(DesktopTestCase):
    """Native peers through the page's bridge: two peers of one page connect to each other."""

    CONNECT = """
        const invoke = window.__QUILLNEST__.invoke;
        const events = window.__voiceEvents = [];
        const peers = {};
        window.addEventListener('message', (e) => {
          const d = e.data;
          if (!d || d.tag !== 'quillnest-bridge' || d.dir !== 'event') return;
          events.push(d.event);
          const ev = d.event;
          if (ev.kind === 'voice.ice_candidate' && peers[ev.id]) {
            invoke('voice.add_ice_candidate', { id: peers[ev.id], candidate: ev.candidate, sdp_mid: ev.sdp_mid,
                                                sdp_mline_index: ev.sdp_mline_index }).catch(() => {});
          }
        });
        const a = (await invoke('voice.peer_create', { ice_servers: [{ urls: 'stun:127.0.0.1:3478' }], audio: 'sendrecv' })).id;
        const b = (await invoke('voice.peer_create', { ice_servers: [], audio: 'recvonly' })).id;
        const offer = await invoke('voice.create_offer', { id: a });
        await invoke('voice.set_local_description', { id: a, type: 'offer', sdp: offer.sdp });
        await invoke('voice.set_remote_description', { id: b, type: 'offer', sdp: offer.sdp });
        const answer = await invoke('voice.create_answer', { id: b });
        await invoke('voice.set_local_description', { id: b, type: 'answer', sdp: answer.sdp });
        await invoke('voice.set_remote_description', { id: a, type: 'answer', sdp: answer.sdp });
        peers[a] = b; peers[b] = a;
        for (const ev of events.filter((e) => e.kind === 'voice.ice_candidate'))
          await invoke('voice.add_ice_candidate', { id: peers[ev.id], candidate: ev.candidate, sdp_mid: ev.sdp_mid,
                                                    sdp_mline_index: ev.sdp_mline_index }).catch(() => {});
        return [a, b];"""

    def connected(self):
        return self.bus.eval("""return new Set(window.__voiceEvents.filter((e) => e.kind === 'voice.state' &&
                                  e.connection_state === 'connected').map((e) => e.id)).size;""")

    def test_peers_connect_refuse_bad_input_and_end_with_the_page(self):
        self.start()
        self.page_ready()
        a, b = self.bus.eval(self.CONNECT)
        wait_for(lambda: self.connected() == 2, what="both peers connected")
        refused = self.bus.eval(f"""
            const tries = [
              ['voice.set_remote_description', {{ id: '{a}', type: 'offer', sdp: 'v=0\\r\\n' + 'a'.repeat(70000) }}],
              ['voice.add_ice_candidate', {{ id: '{a}', candidate: 'candidate:1 1 udp 1 1.2.3.4 9 typ host\\r\\nm=x',
                                             sdp_mline_index: 0 }}],
              ['voice.peer_create', {{ ice_servers: [{{ urls: 'http://example.org' }}] }}],
              ['voice.create_answer', {{ id: 'p999' }}],
            ];
            const out = [];
            for (const [op, args] of tries) {{
              try {{ await window.__QUILLNEST__.invoke(op, args); out.push('ok'); }} catch (e) {{ out.push(e.message); }}
            }}
            return out;""")
        self.assertEqual(len(refused), 4)
        for message in refused:
            self.assertNotIn(message, ("ok", "refused", "host error"))
        stats = self.bus.eval("return await window.__QUILLNEST__.invoke('voice.get_stats', {});")
        self.assertEqual(stats["peers"], 2)
        self.assertEqual(self.bus.eval(f"return (await window.__QUILLNEST__.invoke('voice.get_stats', {{ id: '{a}' }})).signaling_state;"),
                         "stable")
        # A new document: the old page's peers are gone, ids are not reused.
        self.bus.eval("window.setTimeout(() => location.reload(), 0); return true;")

        def reloaded():
            try:
                return self.bus.eval("return document.readyState === 'complete' && !!window.__QUILLNEST__ && "
                                     "window.__voiceEvents === undefined;")
            except Exception:  # the page may be between documents
                return False
        wait_for(reloaded, what="the reloaded page")
        self.assertEqual(self.bus.eval("return (await window.__QUILLNEST__.invoke('voice.get_stats', {})).peers;"), 0)
        new_id = self.bus.eval("return (await window.__QUILLNEST__.invoke('voice.peer_create', { audio: 'recvonly' })).id;")
        self.assertNotIn(new_id, (a, b))
        self.bus.eval("return await window.__QUILLNEST__.invoke('voice.reset', {});")
        self.assertEqual(self.bus.eval("return (await window.__QUILLNEST__.invoke('voice.get_stats', {})).peers;"), 0)


class WindowState(DesktopTestCase):
    def state_file(self):
        return os.path.join(self.home, ".config", APP_ID, ".window-state.json")

    def write_state(self, text):
        os.makedirs(os.path.dirname(self.state_file()), exist_ok=True)
        with open(self.state_file(), "w") as f:
            f.write(text)

    def test_saved_geometry_and_maximised_state_come_back(self):
        self.write_state(json.dumps({"main": {"width": 1000, "height": 700, "x": 120, "y": 90, "prev_x": 120,
                                              "prev_y": 90, "maximized": True, "visible": True, "decorated": True,
                                              "fullscreen": False}}, indent=2))
        host = self.start(binary=HOST_BIN)
        wait_for(lambda: "_NET_WM_STATE_MAXIMIZED_VERT" in subprocess.run(
            ["xprop", "-id", self.wid, "_NET_WM_STATE"], capture_output=True, text=True).stdout, what="maximised")
        self.click_menu("Quitter Quillnest")
        self.assertEqual(host.proc.wait(10), 0)
        with open(self.state_file()) as f:
            record = json.load(f)["main"]
        self.assertTrue(record["maximized"])
        self.assertEqual((record["width"], record["height"]), (1000, 700))

    def test_a_corrupt_file_is_not_fatal_and_is_replaced_at_exit(self):
        self.write_state('{"main": {"width": 12')
        host = self.start(binary=HOST_BIN)
        _, _, w, h = window_geometry(self.wid)
        self.assertEqual((w, h), (1280, 800))
        self.click_menu("Quitter Quillnest")
        self.assertEqual(host.proc.wait(10), 0)
        with open(self.state_file()) as f:
            self.assertEqual(json.load(f)["main"]["width"], 1280)
        self.assertEqual([n for n in os.listdir(os.path.dirname(self.state_file())) if n.endswith(".tmp")], [])


if __name__ == "__main__":
    unittest.main(verbosity=2)
