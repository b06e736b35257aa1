"""Stand-ins for the desktop's notification server and status-notifier watcher on the private bus.

Every call and every tray icon change is logged as a JSON line to the file given as argument.
The test talks to app.quillnest.TestStubs to make the notification server emit ActionInvoked.
"""
import json
import sys
import time

import gi

gi.require_version("Gio", "2.0")
from gi.repository import Gio, GLib  # noqa: E402

LOG = open(sys.argv[1], "a", buffering=1)

XML = """<node>
  <interface name="org.freedesktop.Notifications">
    <method name="Notify">
      <arg type="s" direction="in"/><arg type="u" direction="in"/><arg type="s" direction="in"/>
      <arg type="s" direction="in"/><arg type="s" direction="in"/><arg type="as" direction="in"/>
      <arg type="a{sv}" direction="in"/><arg type="i" direction="in"/><arg type="u" direction="out"/>
    </method>
    <method name="CloseNotification"><arg type="u" direction="in"/></method>
    <method name="GetCapabilities"><arg type="as" direction="out"/></method>
    <method name="GetServerInformation">
      <arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/><arg type="s" direction="out"/>
    </method>
    <signal name="ActionInvoked"><arg type="u"/><arg type="s"/></signal>
    <signal name="NotificationClosed"><arg type="u"/><arg type="u"/></signal>
  </interface>
  <interface name="org.kde.StatusNotifierWatcher">
    <method name="RegisterStatusNotifierItem"><arg type="s" direction="in"/></method>
    <method name="RegisterStatusNotifierHost"><arg type="s" direction="in"/></method>
    <property name="RegisteredStatusNotifierItems" type="as" access="read"/>
    <property name="IsStatusNotifierHostRegistered" type="b" access="read"/>
    <property name="ProtocolVersion" type="i" access="read"/>
    <signal name="StatusNotifierItemRegistered"><arg type="s"/></signal>
    <signal name="StatusNotifierHostRegistered"/>
  </interface>
  <interface name="app.quillnest.TestStubs">
    <method name="EmitAction"><arg type="u" direction="in"/><arg type="s" direction="in"/></method>
  </interface>
</node>"""

node = Gio.DBusNodeInfo.new_for_xml(XML)
bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
items = []
next_id = [1]


def log(**entry):
    entry["t"] = time.monotonic()
    LOG.write(json.dumps(entry) + "\n")


def on_call(conn, sender, path, iface, method, params, invocation):
    args = params.unpack()
    if method == "Notify":
        nid = next_id[0]
        next_id[0] += 1
        app, _replaces, icon, summary, body, actions, hints, timeout = args
        log(call="Notify", id=nid, app=app, icon=icon, summary=summary, body=body, actions=list(actions),
            hints={k: str(v) for k, v in hints.items()}, timeout=timeout, sender=sender)
        invocation.return_value(GLib.Variant("(u)", (nid,)))
    elif method == "GetCapabilities":
        invocation.return_value(GLib.Variant("(as)", (["body", "actions", "body-markup"],)))
    elif method == "GetServerInformation":
        invocation.return_value(GLib.Variant("(ssss)", ("stub", "quillnest", "1", "1.2")))
    elif method == "CloseNotification":
        invocation.return_value(None)
    elif method == "RegisterStatusNotifierItem":
        service = args[0]
        item_path = service if service.startswith("/") else "/StatusNotifierItem"
        items.append(f"{sender}{item_path}")
        log(call="RegisterStatusNotifierItem", sender=sender, path=item_path)
        invocation.return_value(None)
        conn.emit_signal(None, "/StatusNotifierWatcher", "org.kde.StatusNotifierWatcher",
                         "StatusNotifierItemRegistered", GLib.Variant("(s)", (items[-1],)))
    elif method == "RegisterStatusNotifierHost":
        invocation.return_value(None)
    elif method == "EmitAction":
        conn.emit_signal(None, "/org/freedesktop/Notifications", "org.freedesktop.Notifications", "ActionInvoked",
                         GLib.Variant("(us)", args))
        invocation.return_value(None)


def on_get(conn, sender, path, iface, prop):
    return {"RegisteredStatusNotifierItems": GLib.Variant("as", items),
            "IsStatusNotifierHostRegistered": GLib.Variant("b", True),
            "ProtocolVersion": GLib.Variant("i", 0)}[prop]


for iface, path in ((node.interfaces[0], "/org/freedesktop/Notifications"),
                    (node.interfaces[1], "/StatusNotifierWatcher"),
                    (node.interfaces[2], "/app/quillnest/TestStubs")):
    bus.register_object(path, iface, on_call, on_get, None)


def on_new_icon(conn, sender, path, iface, signal, params):
    try:
        reply = conn.call_sync(sender, path, "org.freedesktop.DBus.Properties", "Get",
                               GLib.Variant("(ss)", ("org.kde.StatusNotifierItem", "IconName")),
                               GLib.VariantType("(v)"), Gio.DBusCallFlags.NONE, 2000, None)
        icon = reply.unpack()[0]
    except GLib.Error as e:
        icon = f"error: {e.message}"
    log(signal="NewIcon", sender=sender, path=path, icon=icon)


bus.signal_subscribe(None, "org.kde.StatusNotifierItem", "NewIcon", None, None, Gio.DBusSignalFlags.NONE,
                     on_new_icon)

pending = {"n": 3}


def acquired(*_):
    pending["n"] -= 1
    if pending["n"] == 0:
        log(ready=True)


for name in ("org.freedesktop.Notifications", "org.kde.StatusNotifierWatcher", "app.quillnest.TestStubs"):
    Gio.bus_own_name_on_connection(bus, name, Gio.BusNameOwnerFlags.NONE, acquired, None)

GLib.MainLoop().run()
